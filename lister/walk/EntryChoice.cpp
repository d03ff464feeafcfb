#include "lister/walk/EntryChoice.h"

#include <time.h>

#include <limits>
#include <string>

namespace tavrin::detail {
namespace {

FileTime MomentOf(const TimeBound& bound, const FileTime& start) {
    if (!bound.ago) return {bound.seconds, 0};
    // A duration past the epoch's beginning by far still means "any time after".
    const std::int64_t floor = std::numeric_limits<std::int64_t>::min();
    const bool fits = start.seconds >= 0 || bound.seconds <= start.seconds - floor;
    return {fits ? start.seconds - bound.seconds : floor, start.nanoseconds};
}

// "*.EXT" as a pattern that takes EXT's text as it is, with at least one byte
// before its dot.
NamePattern ExtensionPattern(const std::string& extension) {
    std::string glob = "?*.";
    for (const char c : extension) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') glob.push_back('\\');
        glob.push_back(c);
    }
    return NamePattern(std::move(glob), true);
}

bool Meets(const SizeBound& bound, std::int64_t size) {
    switch (bound.kind) {
        case SizeBound::Kind::kAtLeast:
            return size >= bound.bytes;
        case SizeBound::Kind::kAtMost:
            return size <= bound.bytes;
        case SizeBound::Kind::kExactly:
            break;
    }
    return size == bound.bytes;
}

}  // namespace

EntryChoice::EntryChoice(const EntryFilter& filter, const FileTime& start)
    : any_(filter.choosesAny()), types_(filter.types), sizes_(filter.sizes) {
    for (const std::string& extension : filter.extensions)
        extensions_.push_back(ExtensionPattern(extension));
    if (filter.changedWithin) notBefore_ = MomentOf(*filter.changedWithin, start);
    if (filter.changedBefore) before_ = MomentOf(*filter.changedBefore, start);
}

bool EntryChoice::admits(const FolderEntry& entry, bool examined) const {
    if (!any_) return true;
    const bool folder = entry.isFolder();
    if (types_ != 0 && (types_ & TypeBitOf(entry.mode, folder)) == 0) return false;
    if (!extensions_.empty() && (folder || !MatchesAny(extensions_, entry.name, true)))
        return false;
    if (!sizes_.empty()) {
        if (folder || !examined) return false;
        for (const SizeBound& bound : sizes_) {
            if (!Meets(bound, entry.size)) return false;
        }
    }
    if (notBefore_ || before_) {
        if (!examined) return false;
        if (notBefore_ && entry.modified < *notBefore_) return false;
        if (before_ && !(entry.modified < *before_)) return false;
    }
    return true;
}

FileTime Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
}

}  // namespace tavrin::detail
