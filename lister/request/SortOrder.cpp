#include "lister/request/SortOrder.h"

#include <array>

namespace tavrin {
namespace {

// By the value of each key.
constexpr std::array<std::string_view, 5> kKeyNames{"none", "name", "size", "time", "extension"};

}  // namespace

std::string_view SortKeyName(SortKey key) {
    const auto at = static_cast<std::size_t>(key);
    return at < kKeyNames.size() ? kKeyNames[at] : std::string_view();
}

std::optional<SortKey> SortKeyByName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        if (kKeyNames[i] == name) return static_cast<SortKey>(i);
    }
    return std::nullopt;
}

std::span<const std::string_view> SortKeyNames() { return kKeyNames; }

}  // namespace tavrin
