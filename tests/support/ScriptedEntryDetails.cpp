/*
 * Splits scripted paths and fills in entry details for the scripted enumeration, either with fixed
 * values or with zeros marked as missing.
 */
#include "tests/support/ScriptedEntryDetails.h"

namespace tavrin::test {

namespace {

// Every entry's last-write and last-access time: 2012-05-04 09:07 UTC. The fake
// keeps no birth times, as tmpfs on older kernels.
constexpr FileTime kTime{1336122420, 0};

}  // namespace

std::pair<std::string, std::string> SplitParent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(path)};
    return {std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

void SetDetails(FolderEntry& entry, std::int64_t size, bool folder, EntryDetails details) {
    entry.size = size;
    entry.modified = entry.accessed = kTime;
    entry.created = FileTime{};
    entry.mode = (folder ? 0040755u : 0100644u);
    entry.owner = entry.group = 0;
    entry.device = entry.inode = 0;
    entry.links = 0;
    // The mask keeps the birth time out of `missing` when the caller did not ask for it.
    entry.missing = details & EntryDetails::kCreated;
}

// Leaves the mode and attributes alone, so whatever the caller set there still tells the kind.
void MissDetails(FolderEntry& entry, EntryDetails details) {
    entry.size = 0;
    entry.modified = entry.accessed = entry.created = FileTime{};
    entry.missing = details & (kExaminedDetails | EntryDetails::kTarget);
}

}  // namespace tavrin::test
