#include "window/view/FindBar.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <new>
#include <numeric>

#include "window/model/CountText.h"
#include "window/view/LineFilter.h"
#include "window/view/OutputView.h"

namespace {

// How long one slice of searching or counting may hold the GUI thread, and how many
// lines are searched between two looks at the clock.
constexpr qint64 kSliceNs = 8'000'000;
constexpr qsizetype kStepLines = 4096;
// Lines per block of the match count (a match's number is the sum of the blocks
// before it plus a count within its block).
constexpr qsizetype kCountBlock = 65536;

}  // namespace

FindBar::FindBar(OutputView* view, QWidget* parent)
    : QWidget(parent),
      view_(view),
      filter_(new tavrin::LineFilter(view)),
      slice_(this, [this] { runSlice(); }) {
    setObjectName(QStringLiteral("findBar"));
    auto* label = new QLabel(tr("F&ind:"), this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("findText"));
    text_->setPlaceholderText(tr("Text to find in the listing"));
    text_->setClearButtonEnabled(true);
    label->setBuddy(text_);
    previous_ = new QPushButton(tr("Pre&vious"), this);
    previous_->setObjectName(QStringLiteral("findPrevious"));
    previous_->setToolTip(tr("Find the match before this one (Shift+Enter, Shift+F3)"));
    next_ = new QPushButton(tr("Ne&xt"), this);
    next_->setObjectName(QStringLiteral("findNext"));
    next_->setToolTip(tr("Find the next match (Enter, F3)"));
    matchCase_ = new QCheckBox(tr("Matc&h case"), this);
    matchCase_->setObjectName(QStringLiteral("findMatchCase"));
    showOnly_ = new QCheckBox(tr("Sho&w only matching lines"), this);
    showOnly_->setObjectName(QStringLiteral("findShowOnlyMatching"));
    showOnly_->setToolTip(
        tr("Show only the lines that hold the text; Copy and Save then take "
           "only the lines shown"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("findCount"));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("findClose"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setAutoRaise(true);
    close_->setAccessibleName(tr("Close the find bar"));
    close_->setToolTip(tr("Close the find bar (Esc)"));
    close_->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(label);
    row->addWidget(text_, 1);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(matchCase_);
    row->addWidget(showOnly_);
    row->addWidget(count_);
    row->addWidget(close_);

    connect(text_, &QLineEdit::textChanged, this, &FindBar::restart);
    connect(matchCase_, &QCheckBox::toggled, this, &FindBar::restart);
    connect(showOnly_, &QCheckBox::toggled, this, &FindBar::applyFilter);
    connect(filter_, &tavrin::LineFilter::progressChanged, this, &FindBar::updateCount);
    connect(next_, &QPushButton::clicked, this, &FindBar::findNext);
    connect(previous_, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(close_, &QToolButton::clicked, this, &FindBar::closeBar);
    connect(view_, &OutputView::lineCountChanged, this, &FindBar::linesChanged);
    text_->installEventFilter(this);

    // Ctrl+F anywhere in the window, and in the listing's context menu.
    findAction_ = new QAction(tr("&Find\u2026"), this);
    findAction_->setObjectName(QStringLiteral("findAction"));
    findAction_->setShortcut(QKeySequence::Find);
    findAction_->setShortcutContext(Qt::WindowShortcut);
    connect(findAction_, &QAction::triggered, this, &FindBar::open);
    view_->addAction(findAction_);
    // "/" in the listing, as in pagers and browsers.
    auto* slash =
        new QShortcut(QKeySequence(Qt::Key_Slash), view_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(slash, &QShortcut::activated, this, &FindBar::open);
    // F3 and Shift+F3 anywhere in the window.
    for (const auto& [keys, slot] :
         {std::pair{QKeySequence(QKeySequence::FindNext), &FindBar::findNext},
          std::pair{QKeySequence(QKeySequence::FindPrevious), &FindBar::findPrevious}}) {
        auto* shortcut = new QShortcut(keys, parent->window());
        connect(shortcut, &QShortcut::activated, this, slot);
    }
    hide();
}

FindBar::~FindBar() = default;

void FindBar::open() {
    if (isHidden()) {
        show();
        emit shownChanged();
        view_->setMarkedText(text_->text(), matchCase_->isChecked());
    }
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

void FindBar::closeBar() {
    // A filter nobody sees the bar of would hide lines without saying so.
    showOnly_->setChecked(false);
    job_.reset();
    view_->setMarkedText({}, false);
    const bool wasShown = !isHidden();
    hide();
    view_->setFocus(Qt::ShortcutFocusReason);
    if (wasShown) emit shownChanged();
}

bool FindBar::event(QEvent* event) {
    // Esc belongs to the bar while it has the focus (the window's Esc stops a listing).
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeBar();
        return true;
    }
    return QWidget::event(event);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+C with nothing selected in the text copies the listing's selection:
        // the match just found.
        const bool copyMatch = key->matches(QKeySequence::Copy) && !text_->hasSelectedText();
        const bool escape = key->key() == Qt::Key_Escape;
        if (event->type() == QEvent::ShortcutOverride) {
            if (copyMatch || escape) event->accept();
            return false;
        }
        if (enter) {
            if (key->modifiers().testFlag(Qt::ShiftModifier)) {
                findPrevious();
            } else {
                findNext();
            }
            return true;
        }
        if (copyMatch) {
            view_->copy();
            return true;
        }
        if (escape) {
            closeBar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::restart() {
    const QString text = text_->text();
    search_ = std::make_unique<tavrin::ListingSearch>(text, matchCase_->isChecked());
    view_->setMarkedText(isHidden() ? QString() : text, matchCase_->isChecked());
    blockCounts_.clear();
    countedLines_ = 0;
    total_ = 0;
    current_.reset();
    currentNumber_.reset();
    notFound_ = false;
    job_.reset();
    filterProblem_.clear();
    // The lines shown first: the find then starts on them.
    if (showOnly_->isChecked()) applyFilter();
    if (!text.isEmpty()) {
        // As the text grows the match found stays where it was, if it still matches.
        startFind(Direction::Forward,
                  view_->hasSelection() ? view_->selectionStart() : view_->caretPosition());
    }
    updateCount();
    scheduleSlice();
}

void FindBar::applyFilter() {
    filterProblem_.clear();
    if (!showOnly_->isChecked()) {
        if (!filter_->clearFilter()) filterProblem_ = tr("Not enough memory to show every line");
    } else {
        try {
            filter_->setFilter(text_->text(), matchCase_->isChecked());
        } catch (const std::bad_alloc&) {
            const QSignalBlocker quiet(showOnly_);
            showOnly_->setChecked(false);
            filterProblem_ = tr("Not enough memory to filter the lines");
        }
    }
    updateCount();
    scheduleSlice();
}

bool FindBar::isFiltering() const { return filter_->isPending(); }

void FindBar::findNext() {
    if (!search_ || search_->isEmpty()) {
        open();
        return;
    }
    startFind(Direction::Forward,
              view_->hasSelection() ? view_->selectionEnd() : view_->caretPosition());
}

void FindBar::findPrevious() {
    if (!search_ || search_->isEmpty()) {
        open();
        return;
    }
    startFind(Direction::Backward,
              view_->hasSelection() ? view_->selectionStart() : view_->caretPosition());
}

void FindBar::startFind(Direction direction, tavrin::TextPosition from) {
    job_ = Job{direction, from, from, false};
    sliceClock_.start();
    // The first slice runs at once, so a near match is selected without a round
    // through the event loop.
    runSlice();
}

void FindBar::linesChanged() {
    if (view_->lineCount() < countedLines_) {
        // A new listing: what was counted and found belongs to the old one.
        blockCounts_.clear();
        countedLines_ = 0;
        total_ = 0;
        current_.reset();
        currentNumber_.reset();
        job_.reset();
    }
    updateCount();
    scheduleSlice();
}

void FindBar::scheduleSlice() { slice_.post(); }

bool FindBar::isCounting() const {
    return search_ && !search_->isEmpty() && countedLines_ < view_->lineCount();
}

void FindBar::runSlice() {
    if (!search_ || search_->isEmpty()) return;
    sliceClock_.start();
    bool done = false;
    while (!done && sliceClock_.nsecsElapsed() < kSliceNs) {
        // Finding comes first: it is what the user waits for.
        done = job_ ? stepFind() && stepCount() : stepCount();
    }
    updateCount();
    if (isBusy()) scheduleSlice();
}

bool FindBar::stepFind() {
    Job& job = *job_;
    const tavrin::LineStore& lines = view_->lines();
    const qsizetype count = lines.lineCount();
    if (job.direction == Direction::Forward) {
        // Forward from the origin to the end, then from the start up to the origin's line.
        const qsizetype limit = job.wrapped ? std::min(count, job.origin.line + 1) : count;
        const qsizetype to = std::min(limit, job.cursor.line + kStepLines);
        if (const auto match = search_->findForward(lines, job.cursor, to)) {
            found(match);
            return true;
        }
        job.cursor = {to, 0};
        if (to < limit) return false;
        if (job.wrapped || count == 0) {
            found(std::nullopt);
            return true;
        }
        job.wrapped = true;
        job.cursor = {0, 0};
        return false;
    }
    // Backward from the origin to the start, then from the end down to the origin's line.
    const qsizetype floor = job.wrapped ? std::max<qsizetype>(0, job.origin.line) : 0;
    const qsizetype from = std::max(floor, job.cursor.line - kStepLines);
    if (const auto match = search_->findBackward(lines, job.cursor, from)) {
        found(match);
        return true;
    }
    job.cursor = {from, 0};
    if (from > floor) return false;
    if (job.wrapped || count == 0) {
        found(std::nullopt);
        return true;
    }
    job.wrapped = true;
    job.cursor = {count, 0};
    return false;
}

void FindBar::found(std::optional<tavrin::TextMatch> match) {
    job_.reset();
    notFound_ = !match;
    current_.reset();
    currentNumber_.reset();
    if (!match) return;
    current_ = match->start;
    // The whole matched text, whose length may differ from the typed text's
    // ("STRASSE" selects the six characters of "straße").
    view_->setSelection(match->start, match->end());
    view_->scrollToPosition(match->end());
    view_->scrollToPosition(match->start);
}

bool FindBar::stepCount() {
    const tavrin::LineStore& lines = view_->lines();
    if (countedLines_ >= lines.lineCount()) return true;
    const qsizetype block = countedLines_ / kCountBlock;
    const qsizetype to =
        std::min({lines.lineCount(), (block + 1) * kCountBlock, countedLines_ + kStepLines});
    const qsizetype matches = search_->count(lines, countedLines_, to);
    if (qsizetype(blockCounts_.size()) <= block) blockCounts_.resize(std::size_t(block) + 1, 0);
    blockCounts_[std::size_t(block)] += matches;
    total_ += matches;
    countedLines_ = to;
    return countedLines_ >= lines.lineCount();
}

QString FindBar::countText() const {
    if (!filterProblem_.isEmpty()) return filterProblem_;
    const QLocale locale;
    if (filter_->isActive()) {
        // Lines, not matches: what the listing now shows of what it holds.
        QString text = tavrin::CountText(filter_->totalLineCount(), [](int n) {
                           return tr("%1 of %Ln lines", "", n);
                       }).arg(locale.toString(filter_->shownLineCount()));
        if (filter_->isPending()) text += QStringLiteral("\u2026");
        if (filter_->memoryRanOut()) text = tr("%1 (memory ran out: not all shown)").arg(text);
        return text;
    }
    if (!search_ || search_->isEmpty()) return {};
    const bool counting = countedLines_ < view_->lineCount();
    if (total_ == 0) return counting ? tr("Searching\u2026") : tr("No matches");
    if (current_ && current_->line < countedLines_) {
        if (!currentNumber_) {
            // The blocks before the match's block, then its own block up to it.
            const qsizetype block = current_->line / kCountBlock;
            currentNumber_ =
                std::accumulate(blockCounts_.begin(), blockCounts_.begin() + block, qsizetype{0}) +
                search_->count(view_->lines(), block * kCountBlock, current_->line) +
                search_->countInLine(view_->lines(), current_->line, current_->column) + 1;
        }
        // Matches in the text, not lines: a name and its full path count twice.
        return tavrin::CountText(total_, [](int n) { return tr("%1 of %Ln matches", "", n); })
            .arg(locale.toString(*currentNumber_));
    }
    return tavrin::CountText(total_, [](int n) { return tr("%Ln matches", "", n); });
}

void FindBar::updateCount() {
    const QString text = countText();
    if (count_->text() != text) count_->setText(text);
}
