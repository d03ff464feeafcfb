// The commands that take a whole listing out of the window, side by side: Copy
// puts it on the clipboard (each line followed by CR LF, and as an HTML table),
// Save Listing As writes it to a file (each line followed by LF, as tavrin-list
// prints it), Export as PDF and Print put it on pages. Saving, exporting and
// printing run on a worker thread (SaveJob), one at a time, with their progress
// and end in the commands' status text and a Cancel button; boxes go through the
// message seam (MessageBoxes.h).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "lister/request/ListingRequest.h"
#include "window/commands/SaveFormats.h"
#include "window/commands/SaveJob.h"
#include "window/commands/SaveListing.h"

class OutputView;
class QAction;
class QStatusBar;
class QTimer;
class QToolButton;

namespace tavrin {

class LineFilter;
struct PrintedListing;

class ListingCommands final : public QObject {
    Q_OBJECT
  public:
    // The commands over the lines of `view`, which owns them. Their actions, added
    // to the view (its context menu) and working anywhere in the view's window:
    // "Save Listing As…" (Ctrl+S), "Export as PDF…" (Ctrl+Shift+E), "Print…"
    // (Ctrl+P), and Esc to cancel a running job (object names saveListingAction,
    // exportPdfAction, printListingAction, cancelJobAction).
    explicit ListingCommands(OutputView* view);
    // A running job is let go of, not waited for (SaveJob::WaitForAll at the end).
    ~ListingCommands() override;

    // Copy: every line followed by CR LF on the clipboard, the last one too, as a
    // snapshot of the lines (the text is made when a program asks for it; bytes that
    // are not UTF-8 become U+FFFD, as shown), and as an HTML table of the same
    // cells; the caret goes to the start of the text with nothing selected, and a
    // box says "Copy Complete" (or the copy notice tells it). With no lines a box
    // says "Nothing to Copy" and the clipboard keeps what it held. Returns whether
    // anything was copied. Throws std::bad_alloc.
    bool copyListing();
    // Tells a copy's end instead of the "Copy Complete" box, given its caption and
    // text; empty (the default): the box.
    using CopyNotice = std::function<void(const QString& caption, const QString& text)>;
    void setCopyNotice(CopyNotice notice) { copyNotice_ = std::move(notice); }

    // Asks for a file (SaveDialog: at SaveDialogStart, with SuggestedSaveName, the
    // types of SavedListingFormats) and writes the listing to it in the chosen type
    // on a worker thread; a failure gets a box naming the file and the reason.
    // Nothing happens while saving is off, a job runs, or there are no lines. When
    // no thread (or no memory) can be had for the job, a box says so. Throws
    // std::bad_alloc when memory runs out before that (the dialog's own).
    void saveListingAs();
    // The same for a PDF document of the printed pages.
    void exportPdf();
    // The print dialog, then the pages printed on a worker thread.
    void printListing();
    // Stops the running job: nothing is written (the file is left as it was), a
    // print job is aborted.
    void cancelJob();

    // The listing shown was made with `request`, whose folder is the one walked;
    // it is complete (not stopped) until told otherwise.
    void setListedListing(const ListingRequest& request);
    void setListingComplete(bool complete) { listingComplete_ = complete; }
    // Saving is off while a listing runs, like Copy: only a whole listing is saved.
    // A listing's start also clears the status text.
    void setSaveEnabled(bool enabled);
    // The filter in front of the view's lines (LineFilter.h), which outlives these
    // commands. While it shows only matching lines the commands take those, and say
    // so: "Save Shown Lines As…", "Export Shown Lines as PDF…", "Print Shown
    // Lines…", the copy's box; Save offers only the text form then (every other type
    // is the lister's records of the whole listing, walked again); while lines are
    // still being tested, nothing starts (copyListing returns false).
    void setLineFilter(const LineFilter* filter);
    // Whether the lines taken are only those shown by a filter.
    bool takesShownLines() const;

    QAction* saveAction() const { return saveAction_; }
    QAction* exportAction() const { return exportAction_; }
    QAction* printAction() const { return printAction_; }
    // The status bar where a running job shows its Cancel button (object name
    // jobCancelButton), at the right, no taller than the bar; none while no job
    // runs, so that the bar looks as it did.
    void setStatusBar(QStatusBar* bar) { statusBar_ = bar; }
    bool isWorking() const { return job_ != nullptr; }
    // The commands' line for the status bar: a running job's progress, then how the
    // last one ended; empty before any, and once a listing starts.
    const QString& statusText() const { return statusText_; }

  signals:
    void statusChanged();
    // A job ended (saved, failed, cancelled); for tests and the window.
    void jobEnded();

  private:
    enum class JobKind { kSave, kExport, kPrint };

    bool mayStart() const;
    bool filterPending() const;
    void updateActions();
    // The actions' texts for all lines, or for the shown ones.
    void updateTexts();
    // The save dialog for `formats`, then the job writing the chosen file.
    void saveAs(JobKind kind, const std::vector<SaveFormat>& formats, const QString& title);
    // Starts `work` as the running job; false (with a box) when no thread can be had.
    bool run(JobKind kind, const QString& named, SaveJob::Work work);
    void showProgress();
    void jobFinished(const WriteOutcome& outcome);
    void setStatus(const QString& text);
    std::shared_ptr<PrintedListing> printedListing() const;

    OutputView* view_;
    QAction* saveAction_;
    QAction* exportAction_;
    QAction* printAction_;
    QAction* cancelAction_;
    QToolButton* cancelButton_;
    QStatusBar* statusBar_ = nullptr;
    const LineFilter* filter_ = nullptr;
    QTimer* progressTimer_;
    bool saveEnabled_ = true;
    bool listingComplete_ = true;
    SavePlaces savePlaces_;
    CopyNotice copyNotice_;
    ListingRequest listedRequest_;
    bool hasRequest_ = false;
    SaveJob* job_ = nullptr;
    JobKind jobKind_ = JobKind::kSave;
    QString jobName_;  // the file (or printer) the running job writes to
    QString statusText_;
};

}  // namespace tavrin
