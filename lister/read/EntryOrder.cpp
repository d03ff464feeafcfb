#include "lister/read/EntryOrder.h"

#include <algorithm>
#include <numeric>

#include "lister/format/ColumnValues.h"

namespace tavrin::detail {
namespace {

// The extension a folder's order goes by: none.
std::string_view ExtensionKey(const OrderKeys& keys) {
    return keys.folder ? std::string_view() : ExtensionOf(keys.name);
}

// Each entry's place in the order `names` gives of `textOf`; equal texts share one.
std::vector<std::uint32_t> Ranks(const NameOrder& names, std::size_t count,
                                 const std::function<std::string_view(std::uint32_t)>& textOf,
                                 bool shareEqual) {
    std::vector<std::uint32_t> sorted(count);
    std::iota(sorted.begin(), sorted.end(), 0u);
    names.sort(sorted, textOf);
    std::vector<std::uint32_t> rank(count);
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && !(shareEqual && textOf(sorted[i]) == textOf(sorted[i - 1]))) ++at;
        rank[sorted[i]] = at;
    }
    return rank;
}

int Compare(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

void OrderEntries(const SortOrder& sort, const NameOrder& names, std::size_t count,
                  const std::function<OrderKeys(std::uint32_t)>& keysOf,
                  std::vector<std::uint32_t>& order) {
    order.resize(count);
    std::iota(order.begin(), order.end(), 0u);
    if (!sort.sorts() || count < 2) return;

    std::vector<OrderKeys> keys(count);
    for (std::uint32_t i = 0; i < count; ++i) keys[i] = keysOf(i);
    // Names are compared once, by the collation, into ranks; the sort itself then
    // compares numbers.
    const std::vector<std::uint32_t> byName =
        sort.key == SortKey::kNone
            ? order
            : Ranks(
                  names, count, [&](std::uint32_t i) { return keys[i].name; }, false);
    std::vector<std::uint32_t> byExtension;
    if (sort.key == SortKey::kExtension) {
        byExtension = Ranks(
            names, count, [&](std::uint32_t i) { return ExtensionKey(keys[i]); }, true);
    }

    // Groups come in their order whatever the direction: folders first when asked,
    // and last the entries the key has no value for.
    const auto group = [&](std::uint32_t i) {
        const OrderKeys& k = keys[i];
        const bool noValue = (sort.key == SortKey::kSize && (k.folder || !k.examined)) ||
                             (sort.key == SortKey::kTime && !k.examined);
        return (sort.foldersFirst && !k.folder ? 2 : 0) + (noValue ? 1 : 0);
    };
    const bool reverse = sort.reverse && sort.key != SortKey::kNone;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int groupA = group(a), groupB = group(b);
        if (groupA != groupB) return groupA < groupB;
        int c = 0;
        if ((groupA & 1) == 0) {
            switch (sort.key) {
                case SortKey::kSize:  // largest first
                    c = Compare(keys[b].size, keys[a].size);
                    break;
                case SortKey::kTime:  // newest first
                    c = Compare(keys[b].modified, keys[a].modified);
                    break;
                case SortKey::kExtension:
                    c = Compare(byExtension[a], byExtension[b]);
                    break;
                case SortKey::kNone:
                case SortKey::kName:
                    break;
            }
        }
        if (c == 0) c = Compare(byName[a], byName[b]);
        return reverse ? c > 0 : c < 0;
    });
}

}  // namespace tavrin::detail
