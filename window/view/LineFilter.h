// "Show only matching lines": the listing's lines pass through here on their way
// into the output view. While no filter is set they go straight on, and the view
// holds every line. With a filter the whole listing is kept here (sharing the
// view's bytes, nothing copied) and the view holds only the lines that match it, as
// a search of the find bar matches (ListingSearch): they are tested from the top in
// slices of a few milliseconds on the GUI thread, the first one at once, so the
// first screen shows without waiting for the rest, and lines that arrive while a
// listing runs are tested as they come. Copy, Save and Print take the view's lines,
// and so the shown ones. Turning the filter off gives the view every line back
// without copying them, the selection on the same text.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "window/model/LineStore.h"
#include "window/model/ListingSearch.h"
#include "window/view/PostedCall.h"

class OutputView;

namespace tavrin {

class LineFilter final : public QObject {
    Q_OBJECT
  public:
    // The filter in front of `view`; a child of it, gone with it.
    explicit LineFilter(OutputView* view);
    ~LineFilter() override;

    // The listing's lines, in order (the batch is left empty). Throws std::bad_alloc,
    // leaving the lines as they were.
    void appendLines(LineStore&& batch);
    // Removes every line (the filter, if set, stays set for the next listing's).
    void clear();
    // The listing's lines, shown or not.
    qsizetype totalLineCount() const;
    // The lines shown (the view's).
    qsizetype shownLineCount() const;

    // Shows only the lines holding `text` (letters in either case unless
    // `matchCase`); an empty text shows every line. Throws std::bad_alloc (the
    // view then shows what it showed).
    void setFilter(const QString& text, bool matchCase);
    // Shows every line again; false when memory ran out for it (the filter then
    // stays, its lines tested again).
    bool clearFilter();
    bool isActive() const { return active_; }
    // Lines not yet tested: the shown ones are not yet all that match.
    bool isPending() const { return active_ && tested_ < all_.lineCount(); }
    // Memory ran out while lines were shown: some that match may be missing.
    bool memoryRanOut() const { return memoryRanOut_; }

  signals:
    // Set or cleared.
    void activeChanged(bool active);
    // More lines tested, or the counts changed.
    void progressChanged();

  private:
    void restart();
    // The listing's place of a place among the lines shown; none when unknown.
    std::optional<TextPosition> originOf(TextPosition shown) const;
    void scheduleSlice();
    void runSlice();

    OutputView* view_;
    bool active_ = false;
    LineStore all_;         // while active: every line of the listing
    qsizetype tested_ = 0;  // lines of all_ tested so far
    // With a text: the line of all_ each shown line is.
    std::vector<qsizetype> origin_;
    bool memoryRanOut_ = false;
    std::unique_ptr<ListingSearch> search_;
    PostedCall slice_;  // the next slice of testing
    QElapsedTimer clock_;
};

}  // namespace tavrin
