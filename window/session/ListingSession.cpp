#include "window/session/ListingSession.h"

#include <QFile>
#include <QLocale>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <new>
#include <stop_token>
#include <utility>

#include "lister/format/Escape.h"
#include "lister/walk/ListFolder.h"
#include "window/model/CountText.h"
#include "window/model/ShownBytes.h"
#include "window/session/ListingSummary.h"

namespace tavrin {
namespace {

// The folder that was not found and why, as the box's second line names it: its
// control bytes (a NUL too) escaped as the listing escapes them, so that the line
// stays one line and shows every byte typed.
QString notFoundLine(const std::string& typed, int error) {
    std::string shown;
    for (std::size_t start = 0;;) {
        const std::size_t nul = typed.find('\0', start);
        AppendEscaped(shown, std::string_view(typed).substr(start, nul - start));
        if (nul == std::string::npos) break;
        shown += "\\000";
        start = nul + 1;
    }
    const QString reason = error == kCurrentFolderUnknown
                               ? ListingSession::tr("the current folder cannot be found")
                               : QString::fromLocal8Bit(std::strerror(error));
    return ListingSession::tr("'%1': %2")
        .arg(QFile::decodeName(QByteArray::fromStdString(shown)), reason);
}

// How often a running listing's lines are taken and its end looked for, and how
// many such ticks go by between two refreshes of the progress text.
constexpr std::chrono::milliseconds kListingTick(20);
constexpr unsigned kTicksPerProgress = 5;
// Ticks between two looks at the folder being read: it changes too fast to be read
// if shown at every refresh.
constexpr unsigned kTicksPerFolder = 15;

}  // namespace

ListingSession::ListingSession(ListingReceiver& receiver, QObject* parent)
    : QObject(parent), receiver_(receiver), timer_(new QTimer(this)) {
    timer_->setInterval(kListingTick);
    connect(timer_, &QTimer::timeout, this, &ListingSession::takeLines);
}

// Lets go of a running walk without waiting (the BackgroundListing member's destructor).
ListingSession::~ListingSession() = default;

bool ListingSession::start(const ListingRequest& request, ListingEnding* failure) {
    BackgroundListing::Walk walk = BackgroundListing::FileSystemWalk();
    if (factory_) {
        walk = [factory = factory_](const ListingRequest& r, LineSink& sink, WalkObserver& observer,
                                    std::stop_token stop) {
            const std::unique_ptr<EntryEnumeration> enumeration = factory();
            return ListFolder(
                r, sink,
                {.enumeration = enumeration.get(), .observer = &observer, .stop = std::move(stop)});
        };
    }
    BackgroundListing::Resolve resolve =
        resolver_ ? resolver_ : BackgroundListing::FileSystemResolve();
    try {
        listing_ =
            std::make_unique<BackgroundListing>(request, std::move(resolve), std::move(walk));
    } catch (const std::exception& error) {
        // No thread to walk on: the window keeps what it showed.
        const QString reason = dynamic_cast<const std::bad_alloc*>(&error)
                                   ? tr("Out of memory.")
                                   : QString::fromLocal8Bit(error.what());
        if (failure) {
            *failure = {.how = ListingEnding::How::kFailed,
                        .caption = tr("Listing Not Started"),
                        .text = tr("The listing could not be started: %1").arg(reason)};
        }
        return false;
    }
    outcomeText_.clear();
    receiverError_ = nullptr;
    ticks_ = 0;
    opened_ = false;
    readingFolder_.clear();
    timer_->start();
    emit started();
    return true;
}

void ListingSession::takeLines() {
    if (!listing_) return;
    try {
        // Lines come only after the folder was found; the old listing stays until then.
        LineStore lines = listing_->takeLines();
        if (!opened_ && (lines.lineCount() > 0 || listing_->opened())) {
            opened_ = true;
            receiver_.listingOpened(QByteArray::fromStdString(listing_->expandedFolder()),
                                    listing_->openedFolder());
            emit progressChanged();
        }
        receiver_.takeLines(std::move(lines));
    } catch (...) {
        // The receiver could not take the lines (memory ran out): the walk ends here.
        if (!receiverError_) receiverError_ = std::current_exception();
        listing_->requestStop();
    }
    if (listing_->outcome() != BackgroundListing::Outcome::kRunning) {
        finish();
    } else if (++ticks_ % kTicksPerProgress == 0) {
        if (opened_ && (ticks_ % kTicksPerFolder == 0 || readingFolder_.isEmpty()))
            readingFolder_ =
                ShownBytes(QByteArray::fromStdString(listing_->enteredFolder())).text();
        emit progressChanged();
    }
}

void ListingSession::stop() {
    if (!listing_) return;
    // The walk may be held by a file system that no longer answers: the window
    // keeps the lines it has and leaves the thread to end by itself.
    takeLines();
    if (!listing_) return;  // it had just ended
    ListingEnding ending;
    if (opened_) {
        const ListingSummary summary(listing_->request(), true, receiver_.lineCount(),
                                     listing_->findings());
        outcomeText_ = summary.statusText();
        ending.how = ListingEnding::How::kStopped;
        ending.caption = tr("Listing Stopped");
        ending.text = tr("The listing was stopped before it was complete.") +
                      QStringLiteral("\r\n") + summary.boxDetails();
    } else {
        // The lines shown are the previous folder's: they must not pass for this one's.
        receiver_.listingCleared();
        ending = stoppedUnopened();
    }
    release();
    emit ended(ending);
}

ListingEnding ListingSession::stoppedUnopened() {
    outcomeText_ = tr("Listing stopped while the folder was being opened: nothing listed");
    return {.how = ListingEnding::How::kStopped,
            .caption = tr("Listing Stopped"),
            .text = tr("The listing was stopped while the folder was being opened: nothing "
                       "was listed.")};
}

void ListingSession::abandon() { release(); }

void ListingSession::release() {
    timer_->stop();
    listing_.reset();  // asks the walk to stop; never waits for it
    receiverError_ = nullptr;
    readingFolder_.clear();
}

void ListingSession::finish() {
    try {
        receiver_.takeLines(listing_->takeLines());
    } catch (...) {
        if (!receiverError_) receiverError_ = std::current_exception();
    }
    BackgroundListing::Outcome outcome = listing_->outcome();
    std::exception_ptr error = listing_->error();
    const std::string asTyped = listing_->request().folder;
    const int notFoundError = listing_->notFoundError();
    const ListingSummary summary(listing_->request(),
                                 outcome == BackgroundListing::Outcome::kStopped,
                                 receiver_.lineCount(), listing_->findings());
    if (receiverError_) {
        outcome = BackgroundListing::Outcome::kFailed;
        error = receiverError_;
    }
    // Ended before the folder was found, other than by not finding it: the lines
    // shown are the previous folder's.
    const bool nothingListed = !opened_ && outcome != BackgroundListing::Outcome::kNotFound;
    if (nothingListed) receiver_.listingCleared();
    release();

    ListingEnding ending;
    switch (outcome) {
        case BackgroundListing::Outcome::kFailed:
            ending.how = ListingEnding::How::kFailed;
            if (nothingListed) outcomeText_ = tr("Listing failed: nothing listed");
            // Told from here, in the slot: an exception must not unwind through the
            // toolkit's timer and signal code.
            try {
                std::rethrow_exception(error);
            } catch (const std::bad_alloc&) {
                ending.memoryRanOut = true;
                ending.text = nothingListed
                                  ? tr("Nothing was listed because memory ran out.")
                                  : tr("The listing is incomplete because memory ran out.");
            } catch (const std::exception& failure) {
                ending.text =
                    QString::fromLocal8Bit(failure.what()) + QStringLiteral("\r\n\r\n") +
                    (nothingListed ? tr("Nothing was listed.") : tr("The listing is incomplete."));
            } catch (...) {
                ending.text =
                    nothingListed ? tr("Nothing was listed.") : tr("The listing is incomplete.");
            }
            break;
        case BackgroundListing::Outcome::kNotFound:
            ending.how = ListingEnding::How::kNotFound;
            ending.caption = tr("Unknown Folder");
            ending.text =
                tr("Unable to locate the selected directory!\r\n%1\r\n\r\nPlease choose again.")
                    .arg(notFoundLine(asTyped, notFoundError));
            break;
        case BackgroundListing::Outcome::kStopped:
            if (nothingListed) {
                ending = stoppedUnopened();
                break;
            }
            outcomeText_ = summary.statusText();
            ending.how = ListingEnding::How::kStopped;
            ending.caption = tr("Listing Stopped");
            ending.text = tr("The listing was stopped before it was complete.") +
                          QStringLiteral("\r\n") + summary.boxDetails();
            break;
        default:
            outcomeText_ = summary.statusText();
            ending.onlyCount = summary.saysOnlyTheCount();
            ending.caption = tr("Listing Complete");
            ending.text = tr("Listing of the selected folder is now complete.") +
                          QStringLiteral("\r\n") + summary.boxDetails();
            break;
    }
    emit ended(ending);
}

QString ListingSession::progressText() const {
    if (!opened_) return tr("Opening\u2026");
    return CountText(receiver_.lineCount(),
                     [](int n) { return tr("Listing\u2026 %Ln entries", "", n); });
}

}  // namespace tavrin
