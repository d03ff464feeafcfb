#include "window/view/CaretMoves.h"

#include <QKeyEvent>
#include <Qt>

namespace tavrin {

std::optional<CaretMove> MoveForKey(int key, bool control, TextPosition caret,
                                    const LineStore& lines, const ShownLines& shown, int page,
                                    qreal& preferredX) {
    const qsizetype lastLine = lines.lineCount() - 1;
    // Vertical moves keep the x where they started.
    const auto vertical = [&](qsizetype by) -> TextPosition {
        if (preferredX < 0) preferredX = shown.xOf(lines, caret);
        const qsizetype target = caret.line + by;
        if (target < 0) return {0, 0};
        if (target > lastLine) return lines.endPosition();
        return {target,
                shown.columnAt(lines, target, preferredX, QTextLine::CursorBetweenCharacters)};
    };
    CaretMove move;
    bool keepsX = false;
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            move.target = shown.step(lines, caret, key == Qt::Key_Left ? -1 : 1, control);
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            move.target = vertical(key == Qt::Key_Up ? -1 : 1);
            keepsX = true;
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            move.scroll = key == Qt::Key_PageUp ? -page : page;
            move.target = vertical(move.scroll);
            keepsX = true;
            break;
        case Qt::Key_Home:
            move.target = control ? TextPosition{} : TextPosition{caret.line, 0};
            break;
        case Qt::Key_End:
            move.target = control ? lines.endPosition()
                                  : TextPosition{caret.line, lines.utf16Length(caret.line)};
            break;
        default:
            return std::nullopt;
    }
    if (!keepsX) preferredX = -1;
    return move;
}

bool IsViewKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers extra =
        key.modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier);
    const bool navigation =
        extra == Qt::NoModifier &&
        (key.key() == Qt::Key_Left || key.key() == Qt::Key_Right || key.key() == Qt::Key_Up ||
         key.key() == Qt::Key_Down || key.key() == Qt::Key_Home || key.key() == Qt::Key_End ||
         key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown);
    return navigation || key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll);
}

}  // namespace tavrin
