// A read-only text view for very long listings: lines are kept in a LineStore (bytes
// plus line offsets), and only the visible lines are laid out and painted.
//
// To the user it is a read-only plain text area: scroll bars both ways (long lines
// never wrap), the TAB-separated fields of the lines in columns that line up (each
// column starts after the widest field of the one before it plus a gap of two
// spaces), selection by mouse (drag, shift+click, double-click for a word,
// triple-click for a line) and by keyboard (arrows, Home/End, PgUp/PgDn with Shift;
// Ctrl+Home/End), Ctrl+A, Ctrl+C and a context menu with Copy, Select All and the
// view's own actions (addAction: Find, Save Listing As). It takes the focus by click
// only. Each field is laid out as a run of its own, so right-to-left names never move
// the columns; control characters, line separators and bidirectional controls show
// as visible marks (Copy and Save keep the bytes). Matches of a search can be marked.
// To assistive technology it is a read-only multi-line text (role EditableText) with
// a text interface, once the application has installed it (OutputViewAccessible.h);
// its accessible name is the owner's to set.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "lister/request/Columns.h"
#include "window/model/LineGeometry.h"
#include "window/model/LineStore.h"
#include "window/model/MemoryReserve.h"
#include "window/view/ColumnHeader.h"
#include "window/view/ShownLines.h"

namespace tavrin {
class MouseSelection;
}  // namespace tavrin
class QAction;
class QMenu;
class QTextLayout;
class QTextLine;

class OutputView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    using Position = tavrin::TextPosition;

    explicit OutputView(QWidget* parent = nullptr);
    ~OutputView() override;

    // Appends one whole line (UTF-8 bytes, no terminator). Amortised O(1); the
    // display is brought up to date once control returns to the event loop.
    // Throws std::bad_alloc when memory runs out; the view then keeps the lines it had.
    void appendLine(std::string_view utf8Line);
    // Appends every line of `batch` (which is left empty) without copying its bytes.
    // Throws std::bad_alloc, leaving the view and the batch as they were.
    void appendLines(tavrin::LineStore&& batch);
    // Removes every line and gives the memory back; clears the selection.
    void clear();
    qsizetype lineCount() const { return store_.lineCount(); }
    // Line `index` decoded for display (invalid UTF-8 bytes become U+FFFD); an empty
    // string when `index` is out of range.
    QString lineText(qsizetype index) const { return store_.lineText(index); }
    // The lines, read-only.
    const tavrin::LineStore& lines() const { return store_; }

    // The whole text, raw bytes, each line followed by `terminator` (the last one too).
    // Empty when there are no lines.
    QByteArray text(std::string_view terminator) const { return store_.bytesText(terminator); }
    // The same as UTF-8 text for other programs: a line that is not valid UTF-8
    // gets U+FFFD for its bad bytes, as the view shows it; other lines are copied.
    QByteArray utf8Text(std::string_view terminator) const;

    // A store holding the view's lines and sharing their bytes, for the clipboard
    // and searches: later changes of the view do not change it. Throws std::bad_alloc.
    tavrin::LineStore snapshot() { return store_.share(); }

    // A block of memory kept back so that, once memory has run out, the window can
    // still show its boxes: releaseReserve() frees it (true if it was held),
    // restoreReserve() tries to take it again (false when memory is still short).
    bool releaseReserve() noexcept { return reserve_.release(); }
    bool restoreReserve() noexcept { return reserve_.restore(); }

    void selectAll();
    bool hasSelection() const;
    // Length of the selection in characters (a line break counts as one); 0 when
    // nothing is selected.
    qsizetype selectionLength() const;
    // Sets the selection to `length` characters from the start of the current
    // selection (the start of the text after selectAll()), cut off at the end of the
    // text; 0 (or less) leaves the caret at that start with nothing selected.
    void setSelectionLength(qsizetype length);
    // The selected text, lines joined by "\n"; empty when nothing is selected.
    QString selectedText() const;

    // The selection from `anchor` to `caret` (each clamped to the text); the caret
    // is where it ends.
    void setSelection(Position anchor, Position caret);
    Position caretPosition() const { return caret_; }
    Position anchorPosition() const { return anchor_; }
    Position selectionStart() const { return std::min(anchor_, caret_); }
    Position selectionEnd() const { return std::max(anchor_, caret_); }
    // The text between two positions as UTF-8, lines joined by "\n".
    QByteArray textBetween(Position from, Position to) const;
    // Scrolls the least that shows `position`.
    void scrollToPosition(Position position);
    // The place between two characters nearest to `point` (viewport coordinates),
    // or with `characterUnder` the start of the character under it.
    Position positionAtPoint(QPoint point, bool characterUnder = false) const;
    // The box of the character that starts at `position`, in viewport coordinates
    // (an average character wide at a line's end).
    QRect characterRect(Position position) const;

    // Marks every visible occurrence of `text` (letters matched by case folding when
    // `matchCase` is false, as ListingSearch does); an empty text marks nothing.
    void setMarkedText(const QString& text, bool matchCase);
    // Where each column starts, in pixels from the text's left edge (the first is 0).
    std::vector<qreal> columnStarts() const;
    // The listing's columns: with two or more, a header above the lines names them
    // in the window's language, shapes their widths (fields too wide elided with
    // "…" on screen, numbers right-aligned) and keeps the name column in sight when
    // scrolled right. Fewer: no header, every column as wide as its widest field.
    // Copy, Save and find see every character.
    void setColumns(const std::vector<tavrin::Column>& columns) { header_->setColumns(columns); }
    tavrin::ColumnHeader* columnHeader() const { return header_; }
    // Field `field` of line `line` as the screen shows it: an elided one is its
    // first characters and "…" (marks for controls as the view shows them).
    QString shownField(qsizetype line, qsizetype field) const {
        return shown_.shownField(store_, line, field);
    }

  signals:
    // The number of lines changed (lines added, or the view cleared).
    void lineCountChanged();

  public slots:
    // Puts the selected text on the clipboard as plain text (UTF-8, lines joined by
    // "\n"), as a snapshot like copyAllToClipboard's; with no selection nothing
    // happens and the clipboard keeps its content.
    void copy();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // Storage.
    qsizetype lineStart(qsizetype line) const { return store_.lineStart(line); }
    qsizetype lineLength(qsizetype line) const { return store_.utf16Length(line); }
    void linesAdded();

    // Positions and character offsets (a line break counts as one character).
    Position endPosition() const { return store_.endPosition(); }
    Position clampedPosition(Position position) const { return store_.clamped(position); }
    qsizetype offsetOf(Position position) const { return tavrin::OffsetOf(store_, position); }
    Position positionAt(qsizetype offset) const { return tavrin::PositionAt(store_, offset); }
    // Offers the selection to other programs (`mode`) as a shared snapshot.
    void offerSelection(QClipboard::Mode mode);

    // Layout and geometry.
    void updateMetrics();
    // Measures the fields of lines not measured yet, for a few milliseconds at a
    // time, and lets the columns grow.
    void measureLines();
    void columnsChanged();
    // The header's columns changed widths: the text is as wide as they are now.
    void columnsReshaped();
    void placeHeader();
    void scheduleDisplayUpdate();
    // What appends left for the event loop: ranges, and a repaint where the page
    // shows lines added (or always, with `repaint`).
    void updateDisplay(bool repaint = true);
    void updateScrollBars();
    int visibleLineCount() const;  // lines that fit wholly, at least 1
    int lineTop(qsizetype line) const;
    qreal textLeft() const;
    void noteLineWidth(qreal width);
    void ensureCaretVisible();

    // Selection changes.
    void moveCaret(Position caret, bool keepAnchor);
    void offerMouseSelection();
    QMenu* createContextMenu();

    tavrin::LineStore store_;
    tavrin::MemoryReserve reserve_;

    // The lines' layout: column stops from the widths of the fields measured so
    // far; and the width of the text, which lines found wider when painted widen.
    tavrin::ShownLines shown_;
    tavrin::ColumnHeader* header_ = nullptr;
    bool measurePosted_ = false;
    qreal contentWidth_ = 0;

    QString markedText_;
    bool markCase_ = false;

    bool displayDirty_ = false;
    qsizetype displayedLines_ = 0;  // lines when the display was last brought up to date
    bool displayUpdatePosted_ = false;

    Position anchor_;
    Position caret_;
    qreal preferredX_ = -1;  // the x that vertical caret moves keep, -1 when unset

    tavrin::MouseSelection* mouse_ = nullptr;
};
