// The life of the window's listings on the GUI thread: a listing is started on a
// thread of its own (BackgroundListing), its lines are taken on a timer of the
// session's own and handed to a receiver (the window's view of the listing), a Stop
// ends it at once, keeping the lines so far, and its end is told in one signal with
// the box to show and the status bar's line. The window is told through the
// receiver and the signals only; the session knows nothing of its widgets. Qt Core
// only.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "lister/fs/EntryEnumeration.h"
#include "lister/fs/Paths.h"
#include "lister/request/ListingRequest.h"
#include "window/model/LineStore.h"
#include "window/session/BackgroundListing.h"

class QTimer;

namespace tavrin {

// Where a session's lines go.
class ListingReceiver {
  public:
    virtual ~ListingReceiver() = default;
    // The folder of the running listing was found: what the receiver showed goes.
    // `typed` is the folder as typed (its leading "~" expanded), `folder` the
    // absolute path walked.
    virtual void listingOpened(const QByteArray& typed, const std::string& folder) = 0;
    // The running listing was stopped, or failed, before its folder was found: what
    // the receiver showed goes too (it is another folder's), and nothing takes its
    // place.
    virtual void listingCleared() = 0;
    // The next lines, in walk order (`lines` may be left empty). Throws (such as
    // std::bad_alloc) when it cannot take them: the session then stops the walk and
    // ends the listing as failed.
    virtual void takeLines(LineStore&& lines) = 0;
    // How many lines of the listing it holds.
    virtual qsizetype lineCount() const = 0;
};

// How a listing ended, and what the window tells of it.
struct ListingEnding {
    enum class How { kComplete, kStopped, kNotFound, kFailed };
    How how = How::kComplete;
    // The box to show: for kFailed the error box's text alone (its caption is the
    // application's), else a caption and a text.
    QString caption;
    QString text;
    bool memoryRanOut = false;  // kFailed because memory ran out
    // kComplete, and the box says no more than the status bar: the count alone (no
    // reason for an empty listing, no folder or entry that could not be read).
    bool onlyCount = false;
};

class ListingSession final : public QObject {
    Q_OBJECT
  public:
    using EnumerationFactory = std::function<std::unique_ptr<EntryEnumeration>()>;
    using FolderResolver = BackgroundListing::Resolve;

    explicit ListingSession(ListingReceiver& receiver, QObject* parent = nullptr);
    // Lets go of a running walk without waiting for it.
    ~ListingSession() override;

    // Later listings read folders through enumerations made by `factory` (called on
    // the walking thread, once a listing), and test the typed folder with `resolver`
    // (on the walking thread), instead of the real file system; empty ones bring the
    // real file system back. For tests.
    void setEnumerationFactory(EnumerationFactory factory) { factory_ = std::move(factory); }
    void setFolderResolver(FolderResolver resolver) { resolver_ = std::move(resolver); }

    // Starts listing `request` (its folder as typed, "~" expanded and tested on the
    // walking thread) and emits started(). When no thread can be had, returns false
    // with the box's caption and text in `failure`, and nothing else changes.
    bool start(const ListingRequest& request, ListingEnding* failure);
    bool isRunning() const { return listing_ != nullptr; }
    // Whether the running listing's folder was found (its lines may come).
    bool isOpened() const { return opened_; }
    // Stop: the lines so far are taken and the listing ends as stopped (ended() at
    // once); before the folder was found the receiver is cleared instead
    // (listingCleared). The walk, which may wait on a file system that no longer
    // answers, is left to end by itself. Nothing when no listing runs.
    void stop();
    // Lets go of the running walk without waiting for it and without ending it
    // (no ended()): for Quit and Close.
    void abandon();

    // The status bar's text while a listing runs: "Opening…" until its folder is
    // found, then the count of lines.
    QString progressText() const;
    // The folder the running walk reads (or waits on), by its full path as the
    // window shows paths (ShownBytes); looked at every 300 ms, so that it can be
    // read. Empty before the first look, and once the listing has ended.
    const QString& readingFolder() const { return readingFolder_; }
    // How the last listing ended, for the status bar until the next one starts;
    // empty before any and while one runs.
    const QString& outcomeText() const { return outcomeText_; }

  signals:
    void started();
    // The progress text or the folder being read changed: the folder was found, or
    // lines came (a few times a second at most).
    void progressChanged();
    // The listing has ended; the session runs none any more.
    void ended(const tavrin::ListingEnding& ending);

  private:
    // One tick: lines to the receiver, the end noticed.
    void takeLines();
    void finish();
    // The end of a listing stopped before its folder was found, and its status line.
    ListingEnding stoppedUnopened();
    // Drops the listing and its timer.
    void release();

    ListingReceiver& receiver_;
    EnumerationFactory factory_;
    FolderResolver resolver_;
    std::unique_ptr<BackgroundListing> listing_;
    QTimer* timer_;  // the listing's tick
    bool opened_ = false;
    unsigned ticks_ = 0;
    std::exception_ptr receiverError_;  // a hand-over to the receiver that failed
    QString outcomeText_;
    QString readingFolder_;
};

}  // namespace tavrin
