/*
 * Opens one folder, reads its names through the given enumeration and counts those the rules tell
 * of. The result is a number once the read came to its end and nothing after an error or a stop,
 * so a partial count is not taken for the whole.
 */
#include "lister/walk/ItemCount.h"

namespace tavrin::detail {

std::optional<std::uint64_t> CountItemsApart(EntryEnumeration& enumeration, const WalkRules& rules,
                                             const std::string& path,
                                             const std::function<bool()>& stopped) {
    FolderIdentity id;
    HandleGuard handle(enumeration, enumeration.openFolder(EntryEnumeration::kCurrentFolder,
                                                           path.empty() ? "/" : path, id));
    if (handle.get() < 0) return std::nullopt;
    int error = enumeration.start(handle.get(), EntryDetails::kNamesOnly, rules.hidden());
    std::uint64_t count = 0;
    bool cut = false;
    try {
        FolderEntry entry;
        while (error == 0 && enumeration.next(entry, error)) {
            // Asked with an entry in hand, so a stop that comes after the last one leaves the
            // count whole.
            if ((cut = stopped())) break;
            if (rules.tellsFailureOf(entry.name)) ++count;
        }
    } catch (...) {
        enumeration.close();  // no read outlives the count
        throw;
    }
    enumeration.close();
    if (error != 0 || cut) return std::nullopt;
    return count;
}

}  // namespace tavrin::detail
