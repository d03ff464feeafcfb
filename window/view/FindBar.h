// The find bar below the listing: a text, Previous and Next, "Match case", the count
// of matches in the text ("n of N matches", "No matches") and a close button. Ctrl+F (and "Find…"
// in the listing's context menu, and "/" in the listing) opens it with the focus in its text;
// typing finds the first match from the current place on; Enter or F3 finds the next match,
// Shift+Enter or Shift+F3 the one before, both going round at the ends; Esc closes it and gives the
// focus back to the listing. The current match is selected in the listing (so Ctrl+C copies it,
// also from the bar's text while that has no selection of its own) and scrolled into view; every
// visible match is marked. Searching and counting run on the GUI thread in slices of a few
// milliseconds, over the lines there are, so they follow a listing that is still running.
// "Show only matching lines" (Alt+W) makes the listing show only the lines holding the text
// (LineFilter: as they are found, a running listing's too), the count then saying "n of N
// lines"; turned off, or the bar closed, every line is back.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "window/model/LineStore.h"
#include "window/model/ListingSearch.h"
#include "window/view/PostedCall.h"

class OutputView;
namespace tavrin {
class LineFilter;
}
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

class FindBar final : public QWidget {
    Q_OBJECT
  public:
    // A bar searching `view`; hidden until opened. Its actions (Ctrl+F, F3,
    // Shift+F3) are added to `view` and to the window holding `parent`.
    FindBar(OutputView* view, QWidget* parent);
    ~FindBar() override;

    // Shows the bar (if hidden), puts the focus in its text and selects that text.
    void open();
    // Hides the bar, removes the marks and gives the focus to the listing.
    void closeBar();
    // Finds the next match after the current one (or from the caret), or the one
    // before it; with no text, opens the bar.
    void findNext();
    void findPrevious();

    // What the count shows: "n of N matches", "No matches", or that counting goes on;
    // while only matching lines are shown, "n of N lines".
    QString countText() const;
    // Whether a find, the count, the line filter, or any of them is still under way.
    bool isFinding() const { return job_.has_value(); }
    bool isCounting() const;
    bool isFiltering() const;
    bool isBusy() const { return isFinding() || isCounting() || isFiltering(); }
    QAction* findAction() const { return findAction_; }
    // What the listing's lines pass through into the view: the lines the window
    // takes go in here (LineFilter.h).
    tavrin::LineFilter* lineFilter() const { return filter_; }

  signals:
    // The bar was shown or hidden: the window places the listing again.
    void shownChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    enum class Direction { Forward, Backward };
    struct Job {
        Direction direction = Direction::Forward;
        tavrin::TextPosition origin;  // where the search started
        tavrin::TextPosition cursor;  // forward: next place to look at; backward: look before it
        bool wrapped = false;         // gone round the end (or the start)
    };

    void restart();  // the text or "Match case" changed
    // Sets the line filter from the text (or clears it) as "Show only matching lines" says.
    void applyFilter();
    void startFind(Direction direction, tavrin::TextPosition from);
    void linesChanged();
    void scheduleSlice();
    void runSlice();
    // One step of the find; true when it has ended.
    bool stepFind();
    // One step of the count; true when every line is counted.
    bool stepCount();
    void found(std::optional<tavrin::TextMatch> match);
    void updateCount();

    OutputView* view_;
    QLineEdit* text_;
    QPushButton* previous_;
    QPushButton* next_;
    QCheckBox* matchCase_;
    QCheckBox* showOnly_;
    QString filterProblem_;  // why the last turn of "Show only matching lines" failed
    QLabel* count_;
    QToolButton* close_;
    QAction* findAction_;
    tavrin::LineFilter* filter_;
    PostedCall slice_;  // the next slice of finding and counting
    QElapsedTimer sliceClock_;

    std::unique_ptr<tavrin::ListingSearch> search_;
    std::optional<Job> job_;
    std::optional<tavrin::TextPosition> current_;     // the match selected by the last find
    mutable std::optional<qsizetype> currentNumber_;  // its number among the matches, once known
    bool notFound_ = false;                           // the last find found nothing
    // Matches counted per block of lines, and how many lines are counted.
    std::vector<qsizetype> blockCounts_;
    qsizetype countedLines_ = 0;
    qsizetype total_ = 0;
};
