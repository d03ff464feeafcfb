/*
 * Cuts a name after its last dot; for "a." substr(2) is validly empty.
 */
#include "lister/names/Extension.h"

namespace tavrin {

std::string_view ExtensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace tavrin
