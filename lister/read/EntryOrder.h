// Putting one folder's entries in the order a listing asks for (SortOrder): the
// one place where the keys are compared, for the writer and every read-ahead worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "lister/fs/FolderEntry.h"
#include "lister/names/NameOrder.h"
#include "lister/request/SortOrder.h"

namespace tavrin::detail {

// What an order looks at of one entry.
struct OrderKeys {
    std::string_view name;
    bool folder = false;
    bool examined = false;  // size and modified hold: the entry was examined
    std::int64_t size = 0;
    FileTime modified;
};

// Fills `order` with the indices below `count` of the entries `keysOf` gives, in
// `sort`'s order, ties by name in `names`' order (with SortKey::kNone, by index):
// the order is total. Without sort.sorts() it is 0, 1, 2, ... May throw
// std::bad_alloc.
void OrderEntries(const SortOrder& sort, const NameOrder& names, std::size_t count,
                  const std::function<OrderKeys(std::uint32_t)>& keysOf,
                  std::vector<std::uint32_t>& order);

}  // namespace tavrin::detail
