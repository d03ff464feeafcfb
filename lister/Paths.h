// Textual path helpers of the lister ("/" is the only separator).
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Collapses every run of "/" to one, then drops one trailing "/".
// "/" and "//" give "" (which the walker takes as the root). Idempotent.
std::string NormalizeFolderPath(std::string_view path);

// Makes `path` absolute by text alone; touches the file system only to read the
// current folder (getcwd; "/" when even that fails). A relative path is joined to
// the current folder; "." segments are removed; ".." removes the name before it
// (".." above the root is dropped). Repeated separators are kept, and a trailing "/"
// stays only when the input ended with one. The result always starts with "/".
std::string FullPathOf(std::string_view path);

// Whether an existing folder (following links) is at `path`: a relative path is
// taken from the current folder, one trailing "/" is ignored. False for a file,
// for an empty text, a text holding a NUL and anything that cannot be examined.
bool FolderExists(std::string_view path);

}  // namespace tavrin
