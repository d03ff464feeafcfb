// A read-only text view for very long listings: lines are kept as one byte buffer
// plus line offsets, and only the visible lines are laid out and painted.
//
// To the user it is a read-only plain text area: scroll bars both ways (long lines
// never wrap), TAB stops every 8 average character widths, selection by mouse (drag,
// shift+click, double-click for a word, triple-click for a line) and by keyboard
// (arrows, Home/End, PgUp/PgDn with Shift; Ctrl+Home/End), Ctrl+A, Ctrl+C and a
// context menu with Copy and Select All. It takes the focus by click only. To
// assistive technology it is a read-only multi-line text (role EditableText) with a
// text interface; its accessible name is the owner's to set.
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

#include "lister/Listing.h"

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
    // Removes every line and gives the memory back; clears the selection.
    void clear();
    qsizetype lineCount() const;
    // Line `index` decoded for display (invalid UTF-8 bytes become U+FFFD); an empty
    // string when `index` is out of range.
    QString lineText(qsizetype index) const;

    // The whole text, raw bytes, each line followed by `terminator` (the last one too).
    // Empty when there are no lines.
    QByteArray text(std::string_view terminator) const;
    // The same as UTF-8 text for other programs: a line that is not valid UTF-8
    // gets U+FFFD for its bad bytes, as the view shows it; other lines are copied.
    QByteArray utf8Text(std::string_view terminator) const;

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

  public slots:
    // Puts the selected text on the clipboard as plain text (UTF-8, lines joined by
    // "\n"); with no selection nothing happens and the clipboard keeps its content.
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

    // A place between two characters: line index and column in UTF-16 units.
    struct Position {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position&) const = default;
    };
    // A line that holds bytes above 0x7F, and how many fewer UTF-16 units than bytes
    // all such lines up to and including it decode to.
    struct NonAsciiLine {
        qsizetype line;
        qsizetype cumulativeShortfall;
    };
    struct FreeDeleter {
        void operator()(char* p) const { std::free(p); }
    };

    // Storage.
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineEnd(qsizetype line) const { return lineEnds_[static_cast<std::size_t>(line)]; }
    std::string_view lineBytes(qsizetype line) const;
    qsizetype shortfallBefore(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const;  // in UTF-16 units
    bool isAsciiLine(qsizetype line) const;
    void reserveBytes(qsizetype needed);

    // Positions and character offsets (a line break counts as one character).
    Position endPosition() const;
    Position clampedPosition(Position position) const;
    qsizetype offsetOf(Position position) const;
    Position positionAt(qsizetype offset) const;
    Position selectionStart() const { return std::min(anchor_, caret_); }
    Position selectionEnd() const { return std::max(anchor_, caret_); }
    QByteArray textBetween(Position from, Position to) const;  // UTF-8, lines joined by "\n"
    // The word (or run of spaces, or single other character) at the character
    // that starts at `position`.
    std::pair<Position, Position> wordAround(Position position) const;

    // Layout and geometry.
    QString displayText(qsizetype line) const;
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

    std::unique_ptr<char[], FreeDeleter> bytes_;
    qsizetype byteCount_ = 0;
    qsizetype byteCapacity_ = 0;
    std::vector<qsizetype> lineEnds_;  // end offset of each line in bytes_
    std::vector<NonAsciiLine> nonAsciiLines_;
    qsizetype totalShortfall_ = 0;

    // The line with the most columns (TABs expanded) is the one whose width is
    // measured for the horizontal range; lines found wider when painted widen it.
    qsizetype widestLine_ = -1;
    qsizetype widestColumns_ = -1;
    bool widestMeasured_ = true;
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

// Puts UTF-8 text on the clipboard (or the X11 selection) as bytes: what
// QMimeData::setText stores too, at half the memory of a QString for big texts.
void SetClipboardUtf8(const QByteArray& utf8, QClipboard::Mode mode = QClipboard::Clipboard);

// The view's line list as the lister's LineSink.
class OutputViewSink final : public tavrin::LineSink {
  public:
    explicit OutputViewSink(OutputView& view) : view_(view) {}
    void append(std::string_view line) override { view_.appendLine(line); }

  private:
    OutputView& view_;
};
