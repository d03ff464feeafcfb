// Between the walk and its sink: numbers the lines, gives a live sink its waiting
// lines at once and their complete text later, and holds the lines of any other
// sink from the first waiting line on until that line is complete, so that such a
// sink gets complete lines only, in walking order (see LineSink).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lister/format/LineSink.h"
#include "lister/format/RecordFormat.h"
#include "lister/hold/HoldStore.h"

namespace tavrin::detail {

// The late values of a folder's line by column, for complete(): the items, the size
// (ListingRequest::folderSizes) and the total items.
struct LateValues {
    LateValue items;
    LateValue size;
    LateValue totalItems;
    // The value of the late column `column` (unknown for any other).
    LateValue of(Column column) const;
};

class LateLines {
  public:
    // Lines go to `sink` in `format` (which fills in late values); what is held
    // stays in memory up to `holdMemory` bytes (0: kDefaultHoldMemory).
    LateLines(LineSink& sink, const RecordFormat& format, std::size_t holdMemory);

    // The next line, complete.
    void append(std::string_view line);
    // The next line, waiting for the values of `slots` (in the line's order); gives
    // its number, which complete() takes.
    std::uint64_t appendWaiting(std::string_view line, std::span<const LateSlot> slots);
    // The values of the waiting line `number`, one per slot in its order. Lines held
    // behind it go out as far as the next line still waiting.
    void complete(std::uint64_t number, std::span<const LateValue> values);
    // The values of the waiting line `number` by column.
    void completeBy(std::uint64_t number, const LateValues& values);
    // complete() with one value: `count`, unknown where none.
    void completeCount(std::uint64_t number, std::optional<std::uint64_t> count);
    // Completes every line still waiting with its values unknown, in order, and
    // gives out what is held. Called once the walk has ended (not after an
    // exception: what is held is then dropped).
    void finish();
    // Whether some line waits.
    bool waiting() const { return !waiting_.empty(); }
    // Whether the held lines went to the file (for the tests of the bound).
    bool spilled() const { return hold_.spilled(); }

  private:
    // A waiting line as it is kept until complete: its text and slots (live sinks),
    // or its values once they came (held lines).
    struct Waiting {
        std::string text;
        std::vector<LateSlot> slots;
        std::vector<LateValue> values;
        std::optional<LateValues> byColumn;  // held lines completed by column
        bool complete = false;
    };
    // The text of `line` with `values` in its `slots`.
    std::string filled(std::string_view line, std::span<const LateSlot> slots,
                       std::span<const LateValue> values) const;
    // The values of a line by column, in the order of its `slots`.
    static std::vector<LateValue> inSlots(std::span<const LateSlot> slots,
                                          const LateValues& values);
    void push(std::uint64_t number, std::string_view line, std::span<const LateSlot> slots);
    // Gives out the held lines from the front up to the first one still waiting.
    void release();

    LineSink& sink_;
    const RecordFormat& format_;
    const bool live_;
    HoldStore hold_;
    std::uint64_t next_ = 0;  // the number of the next line
    std::unordered_map<std::uint64_t, Waiting> waiting_;
    std::string record_;  // room for a record held
    std::vector<LateSlot> slots_;
};

}  // namespace tavrin::detail
