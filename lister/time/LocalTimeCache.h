// Seconds since the epoch to local time, remembering the offset from UTC of the
// hours it has seen: files of one tree mostly share a few hours' offsets, and the
// C library's conversion costs far more than the arithmetic.
#pragma once

#include <array>
#include <cstdint>

#include "lister/time/LocalTime.h"

namespace tavrin {

// Gives exactly what ToLocalTime gives, for every time. An hour's offset is only
// used once the hour's first and last second both convert to plain UTC plus that
// one offset (no change of offset and no leap second inside the hour). One cache
// per thread; TZ must not change while it is in use.
class LocalTimeCache {
  public:
    LocalTime convert(std::int64_t secondsSinceEpoch);

  private:
    enum class State : std::uint8_t { kEmpty, kSeenOnce, kTrusted, kUntrusted };
    struct Slot {
        std::int64_t hour = 0;
        std::int64_t offset = 0;  // seconds east of UTC
        State state = State::kEmpty;
    };
    void check(Slot& slot);

    std::array<Slot, 256> slots_{};
};

// Local time as plain UTC arithmetic: `secondsSinceEpoch` + `offset` seconds.
LocalTime ShiftedUtc(std::int64_t secondsSinceEpoch, std::int64_t offset);

}  // namespace tavrin
