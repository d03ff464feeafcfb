// A read-only text view for very long listings: lines are kept as one byte buffer
// plus line offsets, and only the visible lines are laid out and painted.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lister/Listing.h"

class OutputView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit OutputView(QWidget* parent = nullptr);
    ~OutputView() override;

    // Appends one whole line (UTF-8 bytes, no terminator). Amortised O(1); the
    // display is brought up to date once control returns to the event loop.
    void appendLine(std::string_view utf8Line);
    // Removes every line and gives the memory back; clears the selection.
    void clear();
    qsizetype lineCount() const;
    // Line `index` decoded for display (invalid UTF-8 bytes become U+FFFD).
    QString lineText(qsizetype index) const;

    // The whole text, raw bytes, each line followed by `terminator` (the last one too).
    // Empty when there are no lines.
    QByteArray text(std::string_view terminator) const;

    void selectAll();
    // Length of the selection in characters (a line break counts as one); 0 when
    // nothing is selected.
    qsizetype selectionLength() const;
    // Sets the selection to `length` characters from the start; 0 leaves the caret
    // at the start with nothing selected.
    void setSelectionLength(qsizetype length);
    // The selected text, lines joined by "\n".
    QString selectedText() const;

public slots:
    // Puts the selected text on the clipboard (nothing happens with no selection).
    void copy();

    // ... the implementation declares the rest (events, painting, private state).
};

// The view's line list as the lister's LineSink.
class OutputViewSink final : public tavrin::LineSink {
public:
    explicit OutputViewSink(OutputView& view) : view_(view) {}
    void append(std::string_view line) override { view_.appendLine(line); }

private:
    OutputView& view_;
};
