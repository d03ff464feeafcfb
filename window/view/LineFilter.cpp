#include "window/view/LineFilter.h"

#include <algorithm>
#include <new>
#include <optional>

#include "window/view/OutputView.h"

namespace tavrin {
namespace {

// How long one slice may hold the GUI thread, and how many lines are tested between
// two looks at the clock (as the find bar's slices).
constexpr qint64 kSliceNs = 8'000'000;
constexpr qsizetype kStepLines = 4096;

}  // namespace

LineFilter::LineFilter(OutputView* view)
    : QObject(view), view_(view), slice_(this, [this] { runSlice(); }) {}

LineFilter::~LineFilter() = default;

void LineFilter::appendLines(LineStore&& batch) {
    if (!active_) {
        view_->appendLines(std::move(batch));
        return;
    }
    if (batch.lineCount() == 0) return;
    if (search_->isEmpty()) {
        // Every line is shown: the view shares the batch's bytes.
        LineStore shown = batch.share();
        all_.appendAll(std::move(batch));
        tested_ = all_.lineCount();
        view_->appendLines(std::move(shown));
        emit progressChanged();
        return;
    }
    all_.appendAll(std::move(batch));
    emit progressChanged();
    scheduleSlice();
}

void LineFilter::clear() {
    view_->clear();
    all_.clear();
    tested_ = 0;
    memoryRanOut_ = false;
    emit progressChanged();
}

qsizetype LineFilter::totalLineCount() const {
    return active_ ? all_.lineCount() : view_->lineCount();
}

qsizetype LineFilter::shownLineCount() const { return view_->lineCount(); }

void LineFilter::setFilter(const QString& text, bool matchCase) {
    if (active_ && search_->text() == text && search_->matchCase() == matchCase) return;
    auto search = std::make_unique<ListingSearch>(text, matchCase);
    if (!active_) {
        all_ = view_->snapshot();
        active_ = true;
        search_ = std::move(search);
        restart();
        emit activeChanged(true);
        return;
    }
    search_ = std::move(search);
    restart();
}

bool LineFilter::clearFilter() {
    if (!active_) return true;
    view_->clear();
    try {
        // The chunks move back whole: nothing is copied.
        view_->appendLines(std::move(all_));
    } catch (const std::bad_alloc&) {
        // The lines are still all here: filtered again, as they were.
        restart();
        return false;
    }
    active_ = false;
    search_.reset();
    tested_ = 0;
    memoryRanOut_ = false;
    all_ = LineStore();
    emit activeChanged(false);
    emit progressChanged();
    return true;
}

void LineFilter::restart() {
    view_->clear();
    tested_ = 0;
    memoryRanOut_ = false;
    if (search_->isEmpty()) {
        try {
            view_->appendLines(all_.share());
        } catch (const std::bad_alloc&) {
            memoryRanOut_ = true;
        }
        tested_ = all_.lineCount();
        emit progressChanged();
        return;
    }
    // The first slice at once: the first screen needs no round through the event loop.
    runSlice();
}

void LineFilter::scheduleSlice() { slice_.post(); }

void LineFilter::runSlice() {
    if (!isPending()) return;
    clock_.start();
    LineStore matching;
    const qsizetype count = all_.lineCount();
    bool fits = true;
    try {
        while (tested_ < count && clock_.nsecsElapsed() < kSliceNs) {
            const qsizetype to = std::min(count, tested_ + kStepLines);
            TextPosition from{tested_, 0};
            while (const std::optional<TextMatch> match = search_->findForward(all_, from, to)) {
                // A line is shown once, however many matches it holds.
                matching.append(all_.lineBytes(match->start.line));
                from = {match->start.line + 1, 0};
            }
            tested_ = to;
        }
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    try {
        view_->appendLines(std::move(matching));
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    if (!fits) {
        // What could be shown is; the rest stays untested (clearing the filter gives
        // every line back).
        tested_ = count;
        memoryRanOut_ = true;
    }
    emit progressChanged();
    if (isPending()) scheduleSlice();
}

}  // namespace tavrin
