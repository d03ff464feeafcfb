// The extension of a name, as the extension column, its order and --extension
// take it.
#pragma once

#include <string_view>

namespace tavrin {

// The text after the last "." of `name`, a leading "." not counting: "gz" of
// "archive.tar.gz", "" of ".bashrc", "a." and "README". A view into `name`.
std::string_view ExtensionOf(std::string_view name);

}  // namespace tavrin
