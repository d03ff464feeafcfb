/*
 * Lets screen readers and similar tools read, select and scroll the listing through Qt's
 * accessibility layer. Qt asks the registered factory for an interface to a view, and that
 * interface turns the int character offsets of the text interface into line and column positions,
 * asks the view, and turns the answers back into offsets. It holds no text or selection of its
 * own, so its answers follow the view's present content. The install function has to run before Qt
 * is first asked about a view, or Qt will not find this factory.
 */
#include "window/view/OutputViewAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <limits>

#include "window/model/LineGeometry.h"
#include "window/view/ColumnHeaderAccessible.h"
#include "window/view/OutputView.h"

namespace {

// Offsets are qsizetype in the store but int in Qt's text interface. Clamping makes an offset in a
// huge listing stop at the largest int, where a bare cast could turn it negative.
int toInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

}  // namespace

// The view to assistive technology: a read-only multi-line text, offsets counting one
// character per line break, as selectionLength() does.
class OutputViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit OutputViewAccessible(OutputView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the text interface is the second base class, so its address differs
        // from `this`, and the caller gets a bare void pointer that nothing adjusts later.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Both offsets are already 0 here, so an unknown index or a missing selection reports an
        // empty range.
        if (index != 0 || !view().hasSelection()) return;
        *startOffset = offsetOf(view().selectionStart());
        *endOffset = offsetOf(view().selectionEnd());
    }
    int selectionCount() const override { return view().hasSelection() ? 1 : 0; }
    // The view holds a single selection, so adding one replaces the current one.
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override {
        // Collapses the selection onto the caret, which therefore stays where it is.
        if (index == 0) view().setSelection(view().caretPosition(), view().caretPosition());
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        if (index != 0) return;
        // The start offset becomes the anchor and the end offset the caret, so a start greater
        // than the end gives a backward selection.
        view().setSelection(positionAt(startOffset), positionAt(endOffset));
    }

    int cursorPosition() const override { return offsetOf(view().caretPosition()); }
    void setCursorPosition(int position) override {
        const OutputView::Position p = positionAt(position);
        view().setSelection(p, p);
    }

    QString text(int startOffset, int endOffset) const override {
        return QString::fromUtf8(
            view().textBetween(positionAt(startOffset), positionAt(endOffset)));
    }
    // The end position as an offset is the length: line breaks between lines count, but none after
    // the last line.
    int characterCount() const override { return offsetOf(view().lines().endPosition()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        return textNear(offset, type, -1, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        return textNear(offset, type, 1, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        return textNear(offset, type, 0, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override {
        const OutputView& v = view();
        if (v.lineCount() == 0) return {};
        // The view answers in viewport coordinates; only the corner needs mapping to the screen,
        // as the size is the same in both.
        const QRect local = v.characterRect(positionAt(offset));
        return QRect(v.viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const OutputView& v = view();
        const QPoint local = v.viewport()->mapFromGlobal(point);
        if (!v.viewport()->rect().contains(local)) return -1;
        return offsetOf(v.positionAtPoint(local));
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // The end is scrolled to first and the start last, so the start is what stays in sight
        // when both do not fit.
        view().scrollToPosition(positionAt(endIndex));
        view().scrollToPosition(positionAt(startIndex));
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        Q_UNUSED(offset);
        *startOffset = 0;  // one plain format over the whole text
        *endOffset = characterCount();
        return {};
    }

  private:
    // The cast holds because the constructor accepts only an OutputView.
    OutputView& view() const { return *static_cast<OutputView*>(widget()); }
    int offsetOf(OutputView::Position position) const {
        return toInt(tavrin::OffsetOf(view().lines(), position));
    }
    OutputView::Position positionAt(int offset) const {
        return tavrin::PositionAt(view().lines(), offset);
    }

    // The piece of text of `type` at `offset` (step 0), the one before it (-1) or the
    // one after it (1). Characters, words and sentences never cross a line break, so
    // they are looked for in the offset's line and its neighbours, never in the whole
    // text.
    QString textNear(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset,
                     int* endOffset) const {
        *startOffset = *endOffset = -1;
        const OutputView& v = view();
        const int count = characterCount();
        // An offset of -2 stands for the caret; other negative offsets are refused below.
        if (offset == -2) offset = cursorPosition();
        if (offset < 0 || offset > count) return {};
        if (type == QAccessible::NoBoundary) {
            if (step != 0) return {};
            *startOffset = 0;
            *endOffset = count;
            return text(0, count);
        }
        const qsizetype lines = v.lineCount();
        const qsizetype line = positionAt(offset).line;
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            const qsizetype target = line + step;
            if (lines == 0 || target < 0 || target >= lines) return {};
            *startOffset = offsetOf({target, 0});
            *endOffset = target + 1 < lines ? offsetOf({target + 1, 0}) : count;
            return text(*startOffset, *endOffset);
        }
        const qsizetype firstLine = std::max<qsizetype>(0, line - 1);
        const qsizetype lastLine = std::min<qsizetype>(std::max<qsizetype>(0, lines - 1), line + 1);
        const int base = lines == 0 ? 0 : offsetOf({firstLine, 0});
        const int limit = lines == 0 ? 0 : offsetOf({lastLine, v.lines().utf16Length(lastLine)});
        // Index 0 of this string is offset `base` of the whole text, so results are shifted by
        // `base` before they are returned.
        const QString window = text(base, limit);
        QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
        if (type == QAccessible::WordBoundary) finderType = QTextBoundaryFinder::Word;
        if (type == QAccessible::SentenceBoundary) finderType = QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(finderType, window);
        const int local = offset - base;
        finder.setPosition(local);
        // At a boundary the piece starts right here; otherwise the finder steps back, and so must
        // be put back to `local` before looking for the end. For words in "ab cd", offset 4 gives
        // 3 to 5, "cd"; the piece before it is 2 to 3, the space.
        int from = finder.isAtBoundary() ? local : toInt(finder.toPreviousBoundary());
        finder.setPosition(local);
        int to = toInt(finder.toNextBoundary());
        if (step < 0) {
            to = from;
            finder.setPosition(from);
            from = toInt(finder.toPreviousBoundary());
        } else if (step > 0) {
            from = to;
            // `from` is -1 when no boundary follows; the finder still gets a valid position, and
            // the check below returns nothing.
            finder.setPosition(std::max(0, from));
            to = from < 0 ? -1 : toInt(finder.toNextBoundary());
        }
        if (from < 0 || to < 0 || to < from) return {};
        *startOffset = base + from;
        *endOffset = base + to;
        return window.mid(from, to - from);
    }
};

namespace {

QAccessibleInterface* outputViewAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("OutputView")) {
        // Returning null for other classes lets Qt go on looking for an interface elsewhere.
        if (auto* view = qobject_cast<OutputView*>(object)) return new OutputViewAccessible(view);
    }
    return nullptr;
}

}  // namespace

void InstallOutputViewAccessibleFactory() {
    InstallColumnHeaderAccessibleFactory();  // the listing's header with it
    // A local static is initialised once, so repeated calls register this factory only the first
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(&outputViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
