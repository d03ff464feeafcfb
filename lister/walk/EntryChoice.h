// An EntryFilter made ready for one walk: durations measured back from the walk's
// start, extensions made into patterns. Asked by WalkRules::shows for every entry,
// on the writer and the read-ahead workers alike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lister/fs/FolderEntry.h"
#include "lister/names/NameMatch.h"
#include "lister/request/EntryFilter.h"

namespace tavrin::detail {

class EntryChoice {
  public:
    // `start` is the moment durations count back from. May throw std::bad_alloc.
    EntryChoice(const EntryFilter& filter, const FileTime& start);

    // Whether the filter lists `entry`, read with the details the filter needs;
    // `examined` is false for an entry that could not be examined.
    bool admits(const FolderEntry& entry, bool examined) const;

  private:
    bool any_;
    std::uint32_t types_;
    std::vector<NamePattern> extensions_;
    std::vector<SizeBound> sizes_;
    std::optional<FileTime> notBefore_;  // changed within: at or after this
    std::optional<FileTime> before_;     // changed before: strictly before this
};

// The moment now (CLOCK_REALTIME).
FileTime Now();

}  // namespace tavrin::detail
