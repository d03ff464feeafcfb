#include "window/commands/ListingCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "window/clipboard/ListingClipboard.h"
#include "window/commands/SaveDialog.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/model/ColumnCaptions.h"
#include "window/model/ShownBytes.h"
#include "window/print/ListingPrint.h"
#include "window/view/LineFilter.h"
#include "window/view/OutputView.h"

namespace tavrin {
namespace {

// The texts keep the translation contexts of the widgets that first showed them,
// so that existing translations still apply.
QString saveText(const char* text) { return QCoreApplication::translate("OutputView", text); }
QString windowText(const char* text) { return QCoreApplication::translate("TtavForm1", text); }

constexpr int kProgressMs = 200;
constexpr double kPrintedPoints = 9;

// The columns of a listing made with `request`: their names and kinds.
struct ListingColumnsShown {
    QStringList names;
    std::vector<CellKind> kinds;
};

// Numbers aligned right, times left to the reader, everything else marked as text
// (a permission such as "-rw-r--r--" or a name such as "=1+1" is no formula).
ListingColumnsShown columnsOf(const ListingRequest& request) {
    ListingColumnsShown shown;
    for (Column column : request.columns) {
        shown.names << ColumnTitle(column);
        shown.kinds.push_back(IsNumericColumn(column) ? CellKind::kNumber
                              : IsTimeColumn(column)  ? CellKind::kPlain
                                                      : CellKind::kText);
    }
    return shown;
}

QString percentOf(qint64 done, qint64 total) {
    return QLocale().toString(total > 0 ? 100 * done / total : 0);
}

}  // namespace

ListingCommands::ListingCommands(OutputView* view) : QObject(view), view_(view) {
    const auto makeAction = [this, view](const QString& text, const char* name,
                                         const QKeySequence& keys,
                                         void (ListingCommands::*slot)()) {
        auto* action = new QAction(text, view);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        view->addAction(action);
        return action;
    };
    saveAction_ =
        makeAction({}, "saveListingAction", QKeySequence::Save, &ListingCommands::saveListingAs);
    exportAction_ =
        makeAction({}, "exportPdfAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                   &ListingCommands::exportPdf);
    printAction_ =
        makeAction({}, "printListingAction", QKeySequence::Print, &ListingCommands::printListing);
    updateTexts();
    // Esc stops a job while no listing runs (the window's Esc stops a listing).
    cancelAction_ = new QAction(view);
    cancelAction_->setObjectName(QStringLiteral("cancelJobAction"));
    cancelAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelAction_->setShortcutContext(Qt::WindowShortcut);
    connect(cancelAction_, &QAction::triggered, this, &ListingCommands::cancelJob);
    view->addAction(cancelAction_);

    cancelButton_ = new QToolButton(view);
    cancelButton_->setObjectName(QStringLiteral("jobCancelButton"));
    cancelButton_->setText(tr("Cancel"));
    cancelButton_->setToolTip(tr("Stop saving or printing (Esc)"));
    cancelButton_->setAutoRaise(true);
    cancelButton_->setFocusPolicy(Qt::NoFocus);
    cancelButton_->hide();
    connect(cancelButton_, &QToolButton::clicked, this, &ListingCommands::cancelJob);

    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(kProgressMs);
    connect(progressTimer_, &QTimer::timeout, this, &ListingCommands::showProgress);
    connect(view, &OutputView::lineCountChanged, this, &ListingCommands::updateActions);
    updateActions();
}

ListingCommands::~ListingCommands() = default;

bool ListingCommands::copyListing() {
    if (filterPending()) return false;
    QWidget* owner = view_->window();
    if (view_->lineCount() == 0) {
        ShowMessage(owner, windowText(QT_TRANSLATE_NOOP("TtavForm1", "Nothing to Copy")),
                    windowText(QT_TRANSLATE_NOOP("TtavForm1", "There is nothing to copy.")));
        return false;
    }
    view_->selectAll();
    const ListingColumnsShown columns = columnsOf(hasRequest_ ? listedRequest_ : ListingRequest{});
    // A header line when asked for: the columns' names as the lister writes them.
    std::string header;
    if (hasRequest_ && listedRequest_.header) {
        for (const Column column : listedRequest_.columns)
            header.append(header.empty() ? "" : "\t").append(ColumnName(column));
        header += "\r\n";
    }
    SetClipboardData(new ListingMimeData(view_->snapshot(), {}, view_->lines().endPosition(),
                                         "\r\n", true, columns.kinds, std::move(header)));
    view_->setSelectionLength(0);
    const QString caption = windowText(QT_TRANSLATE_NOOP("TtavForm1", "Copy Complete"));
    const QString text =
        takesShownLines()
            ? tr("The lines shown have now been copied to the clipboard.")
            : windowText(QT_TRANSLATE_NOOP(
                  "TtavForm1", "All of the list details have now been copied to the clipboard."));
    if (copyNotice_) {
        copyNotice_(caption, text);
    } else {
        ShowMessage(owner, caption, text);
    }
    return true;
}

bool ListingCommands::mayStart() const {
    return saveEnabled_ && job_ == nullptr && view_->lineCount() > 0 && !filterPending();
}

bool ListingCommands::filterPending() const { return filter_ && filter_->isPending(); }

bool ListingCommands::takesShownLines() const { return filter_ && filter_->isActive(); }

void ListingCommands::setLineFilter(const LineFilter* filter) {
    filter_ = filter;
    connect(filter, &LineFilter::activeChanged, this, &ListingCommands::updateTexts);
    connect(filter, &LineFilter::progressChanged, this, &ListingCommands::updateActions);
    updateTexts();
    updateActions();
}

void ListingCommands::updateTexts() {
    const bool shown = takesShownLines();
    saveAction_->setText(shown
                             ? tr("&Save Shown Lines As\u2026")
                             : saveText(QT_TRANSLATE_NOOP("OutputView", "&Save Listing As\u2026")));
    exportAction_->setText(shown ? tr("&Export Shown Lines as PDF\u2026")
                                 : tr("&Export as PDF\u2026"));
    printAction_->setText(shown ? tr("&Print Shown Lines\u2026") : tr("&Print\u2026"));
}

void ListingCommands::saveListingAs() {
    // The other types are the lister's records of the whole listing, walked again:
    // only the text form is the lines shown.
    if (takesShownLines()) {
        saveAs(JobKind::kSave, {SaveFormat::kText}, tr("Save Shown Lines As"));
        return;
    }
    saveAs(JobKind::kSave, SavedListingFormats(),
           saveText(QT_TRANSLATE_NOOP("OutputView", "Save Listing As")));
}

void ListingCommands::exportPdf() {
    saveAs(JobKind::kExport, {SaveFormat::kPdf}, tr("Export as PDF"));
}

void ListingCommands::saveAs(JobKind kind, const std::vector<SaveFormat>& formats,
                             const QString& title) {
    if (!mayStart()) return;
    const QString folder = ShownBytes(savePlaces_.listedFolder).text();
    SaveDialog dialog({title, SaveDialogStart(savePlaces_),
                       SuggestedSaveName(folder, formats.front()), formats, formats.front()},
                      view_->window());
    if (RunDialog(dialog) != QDialog::Accepted || !mayStart()) return;
    const SaveChoice choice = dialog.choice();
    const QString named = ShownBytes(choice.path).text();
    std::function<ContentWriter(JobProgress&, std::stop_token)> content;
    if (choice.format == SaveFormat::kPdf) {
        std::shared_ptr<const PrintedListing> printed = printedListing();
        content = [printed](JobProgress& progress, const std::stop_token& stop) -> ContentWriter {
            return [printed, &progress, stop](int fd) {
                return WriteListingPdf(fd, *printed, progress.done, progress.total, stop);
            };
        };
    } else {
        auto listing = std::make_shared<ListingToSave>();
        listing->lines = view_->snapshot();
        listing->request = listedRequest_;
        listing->request.byteOrderMark = choice.byteOrderMark;
        listing->request.csvSafe = choice.csvSafe;
        listing->complete = listingComplete_;
        const SaveFormat format = choice.format;
        content = [listing, format](JobProgress& progress, const std::stop_token& stop) {
            return ListingContent(listing, format, &progress, stop);
        };
    }
    if (run(kind, named,
            SaveJob::Saving(choice.path.toStdString(), choice.target, std::move(content))))
        setStatus(kind == JobKind::kExport ? tr("Exporting \"%1\"\u2026").arg(named)
                                           : tr("Saving \"%1\"\u2026").arg(named));
}

void ListingCommands::printListing() {
    if (!mayStart()) return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(tr("Listing of %1").arg(ShownBytes(savePlaces_.listedFolder).text()));
    {
        QPrintDialog dialog(printer.get(), view_->window());
        dialog.setObjectName(QStringLiteral("printListingDialog"));
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (RunDialog(dialog) != QDialog::Accepted || !mayStart()) return;
    }
    const QString named = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName()
                                                                         : printer->printerName();
    std::shared_ptr<const PrintedListing> printed = printedListing();
    SaveJob::Work work = [printer, printed](JobProgress& progress, const std::stop_token& stop) {
        WriteOutcome outcome;
        outcome.error = PrintListing(*printer, *printed, progress.done, progress.total, stop);
        return outcome;
    };
    if (run(JobKind::kPrint, named, std::move(work)))
        setStatus(tr("Printing on \"%1\"\u2026").arg(named));
}

bool ListingCommands::run(JobKind kind, const QString& named, SaveJob::Work work) {
    int error = 0;
    try {
        job_ = new SaveJob(std::move(work), this);
    } catch (const std::system_error& failure) {
        error = failure.code().value();
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    }
    if (error != 0) {
        ShowMessage(
            view_->window(), saveText(QT_TRANSLATE_NOOP("OutputView", "Save Failed")),
            saveText(QT_TRANSLATE_NOOP("OutputView",
                                       "The listing could not be saved to \"%1\".\r\n\r\n%2"))
                .arg(named, QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    jobKind_ = kind;
    jobName_ = named;
    connect(job_, &SaveJob::finished, this, &ListingCommands::jobFinished);
    progressTimer_->start();
    if (statusBar_) {
        cancelButton_->setMaximumHeight(statusBar_->height());
        statusBar_->addPermanentWidget(cancelButton_);
    }
    cancelButton_->show();
    updateActions();
    return true;
}

void ListingCommands::showProgress() {
    if (!job_) return;
    const qint64 done = job_->done();
    const qint64 total = job_->total();
    const QLocale locale;
    switch (jobKind_) {
        case JobKind::kSave:
            if (total > 0)
                setStatus(tr("Saving \"%1\"\u2026 %2%").arg(jobName_, percentOf(done, total)));
            break;
        case JobKind::kExport:
            if (total > 0)
                setStatus(tr("Exporting \"%1\"\u2026 page %2 of %3")
                              .arg(jobName_, locale.toString(done), locale.toString(total)));
            break;
        case JobKind::kPrint:
            if (total > 0)
                setStatus(tr("Printing on \"%1\"\u2026 page %2 of %3")
                              .arg(jobName_, locale.toString(done), locale.toString(total)));
            break;
    }
}

void ListingCommands::jobFinished(const WriteOutcome& outcome) {
    const JobKind kind = jobKind_;
    const QString named = jobName_;
    job_->deleteLater();
    job_ = nullptr;
    progressTimer_->stop();
    if (statusBar_) statusBar_->removeWidget(cancelButton_);
    cancelButton_->hide();
    updateActions();
    const QString target = ShownBytes(QByteArray::fromStdString(outcome.target)).text();
    if (outcome.error == 0) {
        if (kind == JobKind::kPrint) {
            setStatus(tr("Listing printed on \"%1\"").arg(named));
        } else {
            savePlaces_.lastGoodSave = QByteArray::fromStdString(outcome.target);
            setStatus(kind == JobKind::kExport ? tr("PDF saved to \"%1\"").arg(target)
                                               : tr("Listing saved to \"%1\"").arg(target));
        }
    } else if (outcome.error == ECANCELED) {
        setStatus(kind == JobKind::kPrint
                      ? tr("Printing cancelled")
                      : tr("Cancelled: nothing was written to \"%1\"").arg(named));
    } else if (kind == JobKind::kPrint) {
        setStatus(tr("The listing was not printed"));
        ShowMessage(view_->window(), tr("Print Failed"),
                    tr("The listing could not be printed on \"%1\".\r\n\r\n%2")
                        .arg(named, SaveErrorText(outcome.error)));
    } else {
        setStatus(tr("The listing was not saved"));
        ShowMessage(
            view_->window(), saveText(QT_TRANSLATE_NOOP("OutputView", "Save Failed")),
            saveText(QT_TRANSLATE_NOOP("OutputView",
                                       "The listing could not be saved to \"%1\".\r\n\r\n%2"))
                .arg(named, SaveErrorText(outcome.error, outcome.keptCopy)));
    }
    emit jobEnded();
}

void ListingCommands::cancelJob() {
    if (job_) job_->cancel();
}

void ListingCommands::setListedListing(const ListingRequest& request) {
    listedRequest_ = request;
    hasRequest_ = true;
    listingComplete_ = true;
    savePlaces_.listedFolder = QByteArray::fromStdString(request.folder);
}

void ListingCommands::setSaveEnabled(bool enabled) {
    saveEnabled_ = enabled;
    if (!enabled && !job_) setStatus({});
    updateActions();
}

void ListingCommands::updateActions() {
    const bool may = mayStart();
    for (QAction* action : {saveAction_, exportAction_, printAction_}) action->setEnabled(may);
    cancelAction_->setEnabled(job_ != nullptr && saveEnabled_);
}

void ListingCommands::setStatus(const QString& text) {
    if (text == statusText_) return;
    statusText_ = text;
    emit statusChanged();
}

std::shared_ptr<PrintedListing> ListingCommands::printedListing() const {
    auto printed = std::make_shared<PrintedListing>();
    printed->lines = view_->snapshot();
    const ListingColumnsShown columns = columnsOf(hasRequest_ ? listedRequest_ : ListingRequest{});
    printed->columnNames = columns.names;
    for (CellKind kind : columns.kinds) printed->rightAligned.push_back(kind == CellKind::kNumber);
    printed->title = tr("Listing of %1")
                         .arg(ShownBytes(QByteArray::fromStdString(listedRequest_.folder)).text());
    printed->date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    printed->font = view_->font();
    printed->font.setPointSizeF(kPrintedPoints);
    // No ligatures where the script does not need them: "fi" in a name stays two
    // letters, also for a reader that copies or searches the PDF's text.
    printed->font.setStyleStrategy(QFont::PreferNoShaping);
    return printed;
}

}  // namespace tavrin
