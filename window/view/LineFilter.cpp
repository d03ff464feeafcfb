#include "window/view/LineFilter.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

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
    origin_.clear();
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

std::optional<TextPosition> LineFilter::originOf(TextPosition shown) const {
    if (search_->isEmpty()) return shown;  // every line shown, in order
    if (shown.line >= qsizetype(origin_.size())) return std::nullopt;
    return TextPosition{origin_[std::size_t(shown.line)], shown.column};
}

bool LineFilter::clearFilter() {
    if (!active_) return true;
    // The selection stays on the same text, now among every line.
    std::optional<TextPosition> start;
    std::optional<TextPosition> end;
    if (view_->lineCount() > 0) {
        start = originOf(view_->selectionStart());
        end = originOf(view_->selectionEnd());
    }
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
    origin_.clear();
    origin_.shrink_to_fit();
    tested_ = 0;
    memoryRanOut_ = false;
    all_ = LineStore();
    if (start && end) {
        view_->setSelection(*start, *end);
        view_->scrollToPosition(*end);
        view_->scrollToPosition(*start);
    }
    emit activeChanged(false);
    emit progressChanged();
    return true;
}

void LineFilter::restart() {
    view_->clear();
    origin_.clear();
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
    std::vector<qsizetype> origins;  // of the lines in `matching`
    const qsizetype count = all_.lineCount();
    bool fits = true;
    try {
        while (tested_ < count && clock_.nsecsElapsed() < kSliceNs) {
            const qsizetype to = std::min(count, tested_ + kStepLines);
            TextPosition from{tested_, 0};
            while (const std::optional<TextMatch> match = search_->findForward(all_, from, to)) {
                // A line is shown once, however many matches it holds.
                origins.push_back(match->start.line);
                matching.append(all_.lineBytes(match->start.line));
                from = {match->start.line + 1, 0};
            }
            tested_ = to;
        }
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    try {
        // Room for the origins first, so that every line shown gets its own (an
        // append that failed may have left one origin more than lines).
        const qsizetype shownNow = matching.lineCount();
        origin_.reserve(origin_.size() + std::size_t(shownNow));
        view_->appendLines(std::move(matching));
        origin_.insert(origin_.end(), origins.begin(), origins.begin() + shownNow);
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
