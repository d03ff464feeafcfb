// A read-only text view for very long listings: lines are kept in a LineStore (bytes
// plus line offsets), and only the visible lines are laid out and painted.
//
// To the user it is a read-only plain text area: scroll bars both ways (long lines
// never wrap), TAB stops every 8 average character widths, selection by mouse (drag,
// shift+click, double-click for a word, triple-click for a line) and by keyboard
// (arrows, Home/End, PgUp/PgDn with Shift; Ctrl+Home/End), Ctrl+A, Ctrl+C and a
// context menu with Copy, Select All and Save Listing As (also Ctrl+S). It takes the
// focus by click only. Each TAB-separated field is laid out as a run of its own, so
// right-to-left names never move the columns; control characters, line separators
// and bidirectional controls show as visible marks (Copy and Save keep the bytes).
// To assistive technology it is a read-only multi-line text (role EditableText) with
// a text interface; its accessible name is the owner's to set.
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

#include "window/LineStore.h"
#include "window/SaveListing.h"

class QAction;
class QMenu;
class QTextLayout;

class OutputView : public QAbstractScrollArea {
    Q_OBJECT
  public:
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
    QByteArray text(std::string_view terminator) const;
    // The same as UTF-8 text for other programs: a line that is not valid UTF-8
    // gets U+FFFD for its bad bytes, as the view shows it; other lines are copied.
    QByteArray utf8Text(std::string_view terminator) const;

    // Puts every line on the clipboard, each followed by `terminator`, as a snapshot
    // that shares the view's bytes: the text is made only when a program asks for it,
    // and later changes of the view do not change it. An empty view leaves the
    // clipboard alone. Throws std::bad_alloc.
    void copyAllToClipboard(std::string_view terminator);

    // A block of memory kept back so that, once memory has run out, the window can
    // still show its boxes: releaseReserve() frees it (true if it was held),
    // restoreReserve() tries to take it again (false when memory is still short).
    bool releaseReserve() noexcept;
    bool restoreReserve() noexcept;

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

    // Asks for a file and writes every line to it, each followed by LF, as
    // tavrin-list prints them (SaveListingAs); a failure gets a box naming the
    // file and the reason. Ctrl+S (anywhere in the window) and the context
    // menu's "Save Listing As…". Nothing happens while saving is off or there are no lines.
    void saveListingAs();
    void setSaveEnabled(bool enabled);
    // The folder of the listing shown, where the save dialog starts before any save.
    void setListedFolder(const QString& folder);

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
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    friend class OutputViewAccessible;
    using Position = tavrin::TextPosition;

    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };

    // Storage.
    qsizetype lineStart(qsizetype line) const { return store_.lineStart(line); }
    qsizetype lineLength(qsizetype line) const { return store_.utf16Length(line); }
    void linesAdded();

    // Positions and character offsets (a line break counts as one character).
    Position endPosition() const { return store_.endPosition(); }
    Position clampedPosition(Position position) const { return store_.clamped(position); }
    qsizetype offsetOf(Position position) const;
    Position positionAt(qsizetype offset) const;
    Position selectionStart() const { return std::min(anchor_, caret_); }
    Position selectionEnd() const { return std::max(anchor_, caret_); }
    QByteArray textBetween(Position from, Position to) const;  // UTF-8, lines joined by "\n"
    // Offers the selection to other programs (`mode`) as a shared snapshot.
    void offerSelection(QClipboard::Mode mode);
    // The word (or run of spaces, or single other character) at the character
    // that starts at `position`.
    std::pair<Position, Position> wordAround(Position position) const;

    // Layout and geometry.
    // A line as laid out: each TAB-separated field between U+2068 and U+2069, so
    // that it is its own isolated run and no field's direction reaches another,
    // and controls shown as visible marks. Columns map both ways.
    struct DisplayLine {
        QString text;
        std::vector<qsizetype> tabs;  // columns of the line's TABs
        qsizetype length = 0;         // of the line, in UTF-16 units
        int toDisplay(qsizetype column) const;
        qsizetype toColumn(int displayPosition) const;
    };
    DisplayLine displayLine(qsizetype line) const;
    void layOut(QTextLayout& layout) const;
    void updateMetrics();
    void scheduleDisplayUpdate();
    void updateDisplay();  // what appends left for the event loop: ranges, repaint
    void updateScrollBars();
    int visibleLineCount() const;  // lines that fit wholly, at least 1
    int lineTop(qsizetype line) const;
    qreal textLeft() const;
    Position positionAtPoint(QPoint point, bool characterUnder = false) const;
    qreal columnX(Position position) const;
    void noteLineWidth(qreal width);
    void ensureCaretVisible();
    void scrollToPosition(Position position);

    // Selection changes.
    void setSelection(Position anchor, Position caret);
    void moveCaret(Position caret, bool keepAnchor);
    void offerMouseSelection();
    QMenu* createContextMenu();

    tavrin::LineStore store_;
    QAction* saveAction_ = nullptr;
    bool saveEnabled_ = true;
    tavrin::SavePlaces savePlaces_;
    std::unique_ptr<char, FreeDeleter> reserve_;

    // The line with the most columns (TABs expanded) is the one whose width is
    // measured for the horizontal range; lines found wider when painted widen it.
    qsizetype measuredWidestLine_ = -1;
    qreal contentWidth_ = 0;

    int lineHeight_ = 1;
    qreal tabStop_ = 8;
    bool displayDirty_ = false;
    bool displayUpdatePosted_ = false;

    Position anchor_;
    Position caret_;
    qreal preferredX_ = -1;  // the x that vertical caret moves keep, -1 when unset

    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScrollTimer_;
    QElapsedTimer doubleClickTime_;
    QPoint doubleClickPoint_;
};
