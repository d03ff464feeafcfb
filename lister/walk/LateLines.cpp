/*
 * Numbers the lines and brings late values into them in one of two ways, chosen at construction. A
 * live sink gets the waiting line at once; its text and slots stay in waiting_, and the filled
 * text follows under the same number. For another sink, records go into hold_ from the first
 * waiting line on, waiting_ keeps the values as they come, and release() empties the queue from
 * the front until it meets a line still without its values.
 */
#include "lister/walk/LateLines.h"

#include <algorithm>
#include <cstring>

namespace tavrin::detail {
namespace {

// A held record: its number, whether it waits, its slots, then the line.
struct RecordHead {
    std::uint64_t number;
    std::uint32_t slots;  // 0: a complete line
};

}  // namespace

LateValue LateValues::of(Column column) const {
    switch (column) {
        case Column::kItems:
            return items;
        case Column::kSize:
            return size;
        case Column::kTotalItems:
            return totalItems;
        default:
            return {};
    }
}

std::vector<LateValue> LateLines::inSlots(std::span<const LateSlot> slots,
                                          const LateValues& values) {
    std::vector<LateValue> inOrder;
    inOrder.reserve(slots.size());
    for (const LateSlot& slot : slots) inOrder.push_back(values.of(slot.column));
    return inOrder;
}

void LateLines::completeBy(std::uint64_t number, const LateValues& values) {
    const auto it = waiting_.find(number);
    if (it == waiting_.end() || it->second.complete) return;  // each line once
    if (live_) {
        complete(number, inSlots(it->second.slots, values));
        return;
    }
    // A held line has its slots in its record, not in waiting_, so the values stay by column until
    // release() has read the slots back.
    it->second.byColumn = values;
    it->second.complete = true;
    release();
}

LateLines::LateLines(LineSink& sink, const RecordFormat& format, std::size_t holdMemory)
    : sink_(sink), format_(format), live_(sink.takesWaitingLines()), hold_(holdMemory) {}

void LateLines::append(std::string_view line) {
    const std::uint64_t number = next_++;
    // With nothing held, no earlier line can be overtaken and this one goes straight out;
    // otherwise it queues behind them, though complete itself.
    if (live_ || hold_.empty()) {
        sink_.append(line);
        return;
    }
    push(number, line, {});
}

std::uint64_t LateLines::appendWaiting(std::string_view line, std::span<const LateSlot> slots) {
    const std::uint64_t number = next_++;
    Waiting& waiting = waiting_[number];
    if (live_) {
        waiting.text.assign(line);
        waiting.slots.assign(slots.begin(), slots.end());
        sink_.appendWaiting(number, line);
        return number;
    }
    push(number, line, slots);
    return number;
}

void LateLines::push(std::uint64_t number, std::string_view line, std::span<const LateSlot> slots) {
    record_.clear();
    // The slot count tells release() where the line's text begins, and 0 marks a line that waits
    // for nothing.
    const RecordHead head{number, static_cast<std::uint32_t>(slots.size())};
    record_.append(reinterpret_cast<const char*>(&head), sizeof head);
    if (!slots.empty()) {
        record_.append(reinterpret_cast<const char*>(slots.data()), slots.size_bytes());
    }
    record_.append(line);
    hold_.push(record_);
}

// Copies the text between slots and puts each value in place of its slot: in "a -- b" a slot at
// offset 2 of length 2 filled with "7" gives "a 7 b". Slots must be in ascending order and not
// overlap, since the gap before each is an unsigned difference.
std::string LateLines::filled(std::string_view line, std::span<const LateSlot> slots,
                              std::span<const LateValue> values) const {
    std::string text;
    text.reserve(line.size() + 16 * slots.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const LateSlot& slot = slots[i];
        text.append(line, at, slot.offset - at);
        format_.appendLateValue(text, slot.column, i < values.size() ? values[i] : LateValue{});
        at = slot.offset + slot.length;
    }
    text.append(line, at);
    return text;
}

void LateLines::complete(std::uint64_t number, std::span<const LateValue> values) {
    const auto it = waiting_.find(number);
    if (it == waiting_.end() || it->second.complete) return;  // each line once
    Waiting& waiting = it->second;
    if (live_) {
        // Made before the erase, which ends the entry that `waiting` refers to.
        const std::string text = filled(waiting.text, waiting.slots, values);
        waiting_.erase(it);
        sink_.complete(number, text);
        return;
    }
    waiting.values.assign(values.begin(), values.end());
    waiting.complete = true;
    release();
}

void LateLines::completeCount(std::uint64_t number, std::optional<std::uint64_t> count) {
    const LateValue value{count ? static_cast<std::int64_t>(*count) : 0, count.has_value()};
    complete(number, std::span<const LateValue>(&value, 1));
}

void LateLines::release() {
    while (!hold_.empty()) {
        const std::string_view record = hold_.front();
        RecordHead head{};
        std::memcpy(&head, record.data(), sizeof head);
        std::string_view line = record.substr(sizeof head);
        if (head.slots == 0) {
            sink_.append(line);
            hold_.pop();
            continue;
        }
        const auto it = waiting_.find(head.number);
        // With 4 and 6 waiting and 5 complete, completing 6 gives out nothing; completing 4 then
        // gives out 4, 5 and 6.
        if (it != waiting_.end() && !it->second.complete) return;
        slots_.resize(head.slots);
        // Copied out rather than read in place, as the bytes in the record need not be aligned for
        // a LateSlot.
        std::memcpy(slots_.data(), line.data(), head.slots * sizeof(LateSlot));
        line.remove_prefix(head.slots * sizeof(LateSlot));
        std::vector<LateValue> values;
        if (it != waiting_.end()) {
            values = it->second.byColumn ? inSlots(slots_, *it->second.byColumn)
                                         : std::move(it->second.values);
        }
        if (it != waiting_.end()) waiting_.erase(it);
        // `line` is a view into the front record, so the text is made before that record is
        // popped.
        const std::string text = filled(line, slots_, values);
        hold_.pop();
        sink_.append(text);
    }
}

void LateLines::finish() {
    if (live_) {
        // In their numbers' order.
        std::vector<std::uint64_t> numbers;
        numbers.reserve(waiting_.size());
        // Numbers are gathered first because complete() erases from the map, which must not happen
        // while this loop goes over it.
        for (const auto& [number, waiting] : waiting_) numbers.push_back(number);
        std::sort(numbers.begin(), numbers.end());
        for (const std::uint64_t number : numbers) complete(number, {});
        return;
    }
    for (auto& [number, waiting] : waiting_) {
        if (!waiting.complete) {
            // With no values left, filled() puts a default LateValue in every slot. The map's
            // order does not matter here, since release() follows the order of the held records.
            waiting.values.clear();
            waiting.byColumn.reset();
            waiting.complete = true;
        }
    }
    release();
}

}  // namespace tavrin::detail
