// A folder's count of items (Column::kItems) read apart from the walk, for a folder
// the walk lists but does not read itself (below the depth it walks, met again
// through a link, on another file system).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lister/fs/EntryEnumeration.h"
#include "lister/walk/WalkRules.h"

namespace tavrin::detail {

// The entries of the folder at the full path `path` ("" the root) that its count
// of items has (hidden ones as `rules` read them, excluded names not counted): one
// read of names alone through `enumeration`, which must have no read running.
// None where it cannot be opened or read whole, or `stopped` (asked between
// entries) says so.
std::optional<std::uint64_t> CountItemsApart(EntryEnumeration& enumeration, const WalkRules& rules,
                                             const std::string& path,
                                             const std::function<bool()>& stopped);

}  // namespace tavrin::detail
