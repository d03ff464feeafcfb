// Where the lines of a listing go.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrin {

// What a waiting line shows in place of each value not known yet: "…" (U+2026).
inline constexpr std::string_view kPendingText = "\xe2\x80\xa6";

// Receives the admitted lines of a listing one at a time, in walking order, on the
// thread that called ListFolder. `line` is only valid during the call. Any call may
// throw; the walk then stops and the exception reaches the caller of ListFolder
// with every resource released.
//
// Waiting lines. A value of some columns (IsLateColumn: items, later recursive
// totals) is known only once the folder the line is about has been read, after
// the line itself was made: the line waits for it. A listing without such a column
// has no waiting line, and these are never called. How a sink gets them:
// - A sink whose takesWaitingLines() is false (the default; the command's) gets
//   every line only once it is complete, through append, still in walking order:
//   the lister holds a waiting line, and every line after it, until it is complete.
//   What it holds is bounded in memory and spills to a temporary file beyond that
//   (lister/hold/HoldStore.h). The sink sees nothing of it.
// - A live sink (the window) returns true: it gets a waiting line at once, through
//   appendWaiting, with each value not known yet written as kPendingText, and the
//   lines after it follow without waiting. Once the values are in, complete() gives
//   the line's number and its whole text, which replaces the waiting one (same
//   columns, so nothing else moves). Completions come in any order (a folder's line
//   completes when the walk reads that folder: depth first, nested lines may
//   complete before earlier ones), each line once. Every waiting line is completed
//   before ListFolder returns, where no value came (the folder could not be read,
//   the walk was stopped) with the value unknown ("?"), unless the walk ends by an
//   exception.
// A line's number is the count of lines given to this sink before it in the same
// ListFolder call (append and appendWaiting alike), from 0.
class LineSink {
  public:
    virtual ~LineSink() = default;
    // The next line, complete.
    virtual void append(std::string_view line) = 0;

    // Whether this sink takes waiting lines early (see above).
    virtual bool takesWaitingLines() const { return false; }
    // The next line, numbered `number`, with values still to come; only when
    // takesWaitingLines().
    virtual void appendWaiting(std::uint64_t number, std::string_view line) {
        (void)number;
        (void)line;
    }
    // The complete text of the waiting line `number`; only when takesWaitingLines().
    virtual void complete(std::uint64_t number, std::string_view line) {
        (void)number;
        (void)line;
    }
};

}  // namespace tavrin
