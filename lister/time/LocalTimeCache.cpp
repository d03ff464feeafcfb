#include "lister/time/LocalTimeCache.h"

#include <time.h>

#include <limits>

namespace tavrin {
namespace {

bool sameTime(const LocalTime& a, const LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.utcOffset == b.utcOffset;
}

// Hours far from the present are left to ToLocalTime (no overflow in the arithmetic).
constexpr std::int64_t kCachedRange = std::int64_t{1} << 50;

// The offset localtime_r gives for `t`, or false.
bool offsetAt(std::int64_t t, std::int64_t& offset) {
    const time_t tt = static_cast<time_t>(t);
    struct tm tm {};
    if (static_cast<std::int64_t>(tt) != t || localtime_r(&tt, &tm) == nullptr) return false;
    offset = tm.tm_gmtoff;
    return true;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

LocalTime ShiftedUtc(std::int64_t secondsSinceEpoch, std::int64_t offset) {
    const std::int64_t local = secondsSinceEpoch + offset;
    const std::int64_t days = floorDiv(local, 86400);
    const std::int64_t rest = local - days * 86400;
    LocalTime result;
    CivilFromDays(days, result.year, result.month, result.day);
    result.hour = static_cast<int>(rest / 3600);
    result.minute = static_cast<int>(rest / 60 % 60);
    result.second = static_cast<int>(rest % 60);
    result.utcOffset = static_cast<int>(offset);
    return result;
}

void LocalTimeCache::check(Slot& slot) {
    const std::int64_t first = slot.hour * 3600;
    const std::int64_t last = first + 3599;
    std::int64_t a = 0, b = 0;
    const bool trusted = offsetAt(first, a) && offsetAt(last, b) && a == b &&
                         sameTime(ToLocalTime(first), ShiftedUtc(first, a)) &&
                         sameTime(ToLocalTime(last), ShiftedUtc(last, a));
    slot.offset = a;
    slot.state = trusted ? State::kTrusted : State::kUntrusted;
}

LocalTime LocalTimeCache::convert(std::int64_t secondsSinceEpoch) {
    if (secondsSinceEpoch <= -kCachedRange || secondsSinceEpoch >= kCachedRange) {
        return ToLocalTime(secondsSinceEpoch);
    }
    const std::int64_t hour = floorDiv(secondsSinceEpoch, 3600);
    Slot& slot = slots_[static_cast<std::uint64_t>(hour) % slots_.size()];
    if (slot.state == State::kEmpty || slot.hour != hour) {
        // Scattered times cost one conversion each; an hour met twice earns its check.
        slot = Slot{hour, 0, State::kSeenOnce};
        return ToLocalTime(secondsSinceEpoch);
    }
    if (slot.state == State::kSeenOnce) check(slot);
    if (slot.state == State::kTrusted) return ShiftedUtc(secondsSinceEpoch, slot.offset);
    return ToLocalTime(secondsSinceEpoch);
}

}  // namespace tavrin
