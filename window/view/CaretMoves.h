// Where the output view's keys move the caret: the arrows by grapheme (by word with
// Ctrl) and by line, keeping the x where a vertical move started; Page Up and Page
// Down by a page; Home and End to the line's ends (the text's with Ctrl).
#pragma once

#include <optional>

class QKeyEvent;

#include "window/model/LineStore.h"
#include "window/view/ShownLines.h"

namespace tavrin {

struct CaretMove {
    TextPosition target;
    // The lines the view scrolls by with the move (Page Up and Down keep the caret's
    // place on the screen).
    int scroll = 0;
};

// The move of key `key` (Qt::Key) from `caret` in `lines` (not empty), laid out by
// `shown`, a page being `page` lines. `preferredX` is the x that vertical moves keep
// (-1: none yet): a vertical move sets it where unset, any other move clears it.
// None for a key that moves nothing.
std::optional<CaretMove> MoveForKey(int key, bool control, TextPosition caret,
                                    const LineStore& lines, const ShownLines& shown, int page,
                                    qreal& preferredX);

// Whether `key` is one the view acts on (the moves above, with or without Shift
// and Ctrl; Copy; Select All), which window shortcuts must not take from it.
bool IsViewKey(const QKeyEvent& key);

}  // namespace tavrin
