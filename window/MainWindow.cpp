#include "window/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "lister/fs/Paths.h"
#include "lister/names/NameMatch.h"
#include "lister/walk/ListFolder.h"
#include "tavrin/version.h"
#include "window/BackgroundListing.h"
#include "window/FileSystemQueries.h"
#include "window/FindBar.h"
#include "window/FolderBox.h"
#include "window/FolderBrowser.h"
#include "window/FreeTextComboBox.h"
#include "window/HintButton.h"
#include "window/ListingCommands.h"
#include "window/ListingSummary.h"
#include "window/MessageBoxes.h"
#include "window/OutputView.h"
#include "window/ProportionalRowLayout.h"

namespace {

// How often a running listing's lines are taken and its end looked for, and how
// many such ticks go by between two refreshes of the progress text.
constexpr std::chrono::milliseconds kListingTick(20);
constexpr int kTicksPerProgress = 5;

// `readMe`: the installed README's path, on a line of its own under the line that
// points to it; left out when empty.
QString aboutText(const QString& readMe) {
    QStringList lines{
        TtavForm1::tr("Tavrin Utility 2"),
        TtavForm1::tr("    A utility to list the contents of a folder."),
        TtavForm1::tr("Please see the \"Read Me\" for more information."),
    };
    if (!readMe.isEmpty()) lines << QStringLiteral("    ") + readMe;
    lines << QString() << TtavForm1::tr("Version %1").arg(QString::fromLatin1(tavrin::kVersion))
          << QString() << TtavForm1::tr("Made by the Tavrin Utility developers.");
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

TtavForm1::TtavForm1(std::string timeSeparator, QWidget* parent)
    : QMainWindow(parent), timeSeparator_(std::move(timeSeparator)) {
    // Minimise and close only: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Tavrin Utility 2"));
    createControls();
    commands_ = new tavrin::ListingCommands(tavMemo1);
    findBar_ = new FindBar(tavMemo1, centralWidget());
    connect(findBar_, &FindBar::shownChanged, this, &TtavForm1::placeListing);
    connectHandlers();
    setKeyboardOrder();
    createShortcuts();
    arrangeForFont();

    // The running listing's tick: lines to the view, the count to the status bar,
    // and the end of the walk noticed within a tick.
    listingTimer_ = new QTimer(this);
    listingTimer_->setInterval(kListingTick);
    connect(listingTimer_, &QTimer::timeout, this, &TtavForm1::takeListedLines);
    stopAction_ = new QAction(this);
    stopAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    stopAction_->setEnabled(false);
    addAction(stopAction_);
    connect(stopAction_, &QAction::triggered, this, &TtavForm1::stopListing);
}

// Lets go of a running walk without waiting (the BackgroundListing member's destructor).
TtavForm1::~TtavForm1() = default;

void TtavForm1::connectHandlers() {
    connect(tavDirectoryEdit1Button, &QToolButton::clicked, this, &TtavForm1::browseForFolder);

    connect(tavList, &HintButton::clicked, this, &TtavForm1::tavListClick);
    connect(tavCopy, &HintButton::clicked, this, &TtavForm1::tavCopyClick);
    connect(tavAbout, &HintButton::clicked, this, &TtavForm1::tavAboutClick);
    connect(tavQuit, &HintButton::clicked, this, &TtavForm1::tavQuitClick);

    connect(tavList, &HintButton::entered, this, &TtavForm1::tavListMouseEnter);
    connect(tavCopy, &HintButton::entered, this, &TtavForm1::tavCopyMouseEnter);
    connect(tavAbout, &HintButton::entered, this, &TtavForm1::tavAboutMouseEnter);
    connect(tavQuit, &HintButton::entered, this, &TtavForm1::tavQuitMouseEnter);
    for (HintButton* button : {tavList, tavCopy, tavAbout, tavQuit})
        connect(button, &HintButton::left, this, &TtavForm1::tavMouseLeave);
    connect(tavComboBox1, &FreeTextComboBox::entered, this, &TtavForm1::showBoxEntered);
    connect(tavComboBox1, &FreeTextComboBox::left, this, &TtavForm1::tavMouseLeave);
}

bool TtavForm1::event(QEvent* event) {
    // Status tips of menus and widgets would overwrite the status bar; only the
    // button hints may write it.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void TtavForm1::browseForFolder() {
    // The browser knows paths as text only: a byte that is not UTF-8 comes back as
    // U+FFFD, so such a name is looked up again among its folder's names.
    const QString chosen = tavrin::ChooseFolder(
        this, tr("Select Folder To List"), QFile::decodeName(tavDirectoryEdit1->folderBytes()));
    if (chosen.isEmpty()) return;
    if (!chosen.contains(QChar::ReplacementCharacter)) {
        tavDirectoryEdit1->setFolderBytes(QFile::encodeName(chosen));
        return;
    }
    if (!browserQueries_) browserQueries_ = new tavrin::FileSystemQueries(this);
    browserQueries_->ask([this, chosen]() -> tavrin::FileSystemQueries::Answer {
        const tavrin::DecodedPath found = tavrin::FindDecodedPath(chosen);
        return [this, chosen, found] { takeChosenFolder(chosen, found.bytes, found.ambiguous); };
    });
}

void TtavForm1::takeChosenFolder(const QString& chosen, const QByteArray& bytes, bool ambiguous) {
    if (ambiguous) {
        tavrin::ShowMessage(
            this, tr("Folder Name Not Clear"),
            tr("More than one name in the folder is shown as \"%1\": they differ only in "
               "bytes that are not UTF-8, which the folder browser cannot tell apart."
               "\r\n\r\nDrop the folder on the window or give it on the command line.")
                .arg(tavrin::ShownBytes(bytes).text()));
        return;
    }
    Q_UNUSED(chosen);
    tavDirectoryEdit1->setFolderBytes(bytes);
}

tavrin::ListingRequest TtavForm1::listingRequest() const {
    tavrin::ListingRequest request;
    // The folder box's bytes, unchanged but for a leading "~" (the home folder): not
    // trimmed, not decoded.
    request.folder = ExpandHome(tavDirectoryEdit1->folderBytes()).toStdString();
    readShowChoice(request);
    request.scanSubFolders = tavCheckBox1->isChecked();
    request.columns.fullPath = tavCheckGroup2Items[0]->isChecked();
    request.columns.size = tavCheckGroup2Items[1]->isChecked();
    request.columns.date = tavCheckGroup2Items[2]->isChecked();
    request.sortByName = tavCheckGroup2Items[3]->isChecked();
    request.timeSeparator = timeSeparator_;
    return request;
}

bool TtavForm1::readShowChoice(tavrin::ListingRequest& request) const {
    request.show = tavComboBox1->currentIndex();
    request.namePatterns.clear();
    if (request.show >= 0) return true;
    const QString typed = tavComboBox1->currentText().trimmed();
    for (int i = 0; i < tavComboBox1->count(); ++i) {
        if (typed.compare(tavComboBox1->itemText(i), Qt::CaseInsensitive) == 0) {
            request.show = i;
            return true;
        }
    }
    // Patterns are matched against the names' bytes, in the file system's encoding.
    for (const std::string& glob : tavrin::SplitPatternList(QFile::encodeName(typed).toStdString()))
        request.namePatterns.push_back({glob, true});
    if (request.namePatterns.empty()) return false;
    request.show = tavrin::kShowFiles;
    return true;
}

void TtavForm1::showBoxEntered() {
    hoveredButton_ = tavComboBox1;
    tavStatusBar->showMessage(tavComboBox1->hint());
}

void TtavForm1::tavListMouseEnter() {
    hoveredButton_ = tavList;
    tavStatusBar->showMessage(tavList->hint());
}

void TtavForm1::tavCopyMouseEnter() {
    hoveredButton_ = tavCopy;
    tavStatusBar->showMessage(tavCopy->hint());
}

void TtavForm1::tavAboutMouseEnter() {
    hoveredButton_ = tavAbout;
    tavStatusBar->showMessage(tavAbout->hint());
}

void TtavForm1::tavQuitMouseEnter() {
    hoveredButton_ = tavQuit;
    tavStatusBar->showMessage(tavQuit->hint());
}

void TtavForm1::tavMouseLeave() {
    hoveredButton_ = nullptr;
    if (listing_) {
        showProgress();
    } else {
        tavStatusBar->showMessage(idleText());
    }
}

void TtavForm1::tavListClick() {
    if (listing_) {  // the button reads "Stop"
        stopListing();
        return;
    }
    if (tavDirectoryEdit1->folderBytes().isEmpty()) {
        tavrin::ShowMessage(this, tr("Choose A Folder"), tr("Please choose a folder first."));
        return;
    }
    tavrin::ListingRequest request = listingRequest();
    if (!readShowChoice(request)) {
        tavrin::ShowMessage(this, tr("Unknown Selection"),
                            tr("Please choose what to show from the list, or type name patterns "
                               "such as *.jpg; *.png."));
        return;
    }
    // The folder is tested and resolved on the walking thread: on a share that
    // stops answering, the test itself would hold the window.
    startListing(request);
}

void TtavForm1::setEnumerationFactory(EnumerationFactory factory) {
    enumerationFactory_ = std::move(factory);
}

void TtavForm1::setFolderResolver(FolderResolver resolver) {
    folderResolver_ = std::move(resolver);
}

void TtavForm1::startListing(const tavrin::ListingRequest& request) {
    tavrin::BackgroundListing::Walk walk = tavrin::BackgroundListing::FileSystemWalk();
    if (enumerationFactory_) {
        walk = [factory = enumerationFactory_](
                   const tavrin::ListingRequest& r, tavrin::LineSink& sink,
                   tavrin::WalkObserver& observer, std::stop_token stop) {
            const std::unique_ptr<tavrin::EntryEnumeration> enumeration = factory();
            return tavrin::ListFolder(
                r, sink,
                {.enumeration = enumeration.get(), .observer = &observer, .stop = std::move(stop)});
        };
    }
    tavrin::BackgroundListing::Resolve resolve =
        folderResolver_ ? folderResolver_ : tavrin::BackgroundListing::FileSystemResolve();
    try {
        listing_ = std::make_unique<tavrin::BackgroundListing>(request, std::move(resolve),
                                                               std::move(walk));
    } catch (const std::exception& failure) {
        // No thread to walk on: the window keeps what it showed.
        const QString reason = dynamic_cast<const std::bad_alloc*>(&failure)
                                   ? tr("Out of memory.")
                                   : QString::fromLocal8Bit(failure.what());
        tavrin::ShowMessage(this, tr("Listing Not Started"),
                            tr("The listing could not be started: %1").arg(reason));
        return;
    }
    outcomeText_.clear();
    viewError_ = nullptr;
    ticks_ = 0;
    opened_ = false;
    listedFolder_ = QByteArray::fromStdString(request.folder);
    enterListingState();
    listingTimer_->start();
}

void TtavForm1::takeListedLines() {
    if (!listing_) return;
    try {
        // Lines come only after the folder was found; the old listing stays until then.
        tavrin::LineStore lines = listing_->takeLines();
        if (!opened_ && (lines.lineCount() > 0 || listing_->opened())) {
            opened_ = true;
            // Remembered once it was found: a folder that does not exist is no recent one.
            tavDirectoryEdit1->noteListed(listedFolder_);
            tavMemo1->clear();
            commands_->setListedFolder(QFile::decodeName(listing_->openedFolder().c_str()));
            tavMemo1->restoreReserve();
            showProgress();
        }
        tavMemo1->appendLines(std::move(lines));
    } catch (...) {
        // The view could not take the lines (memory ran out): the walk ends here.
        if (!viewError_) viewError_ = std::current_exception();
        listing_->requestStop();
    }
    if (listing_->outcome() != tavrin::BackgroundListing::Outcome::kRunning) {
        finishListing();
    } else if (++ticks_ % kTicksPerProgress == 0) {
        showProgress();
    }
}

void TtavForm1::stopListing() {
    if (!listing_) return;
    // The walk may be held by a file system that no longer answers: the window
    // keeps the lines it has and leaves the thread to end by itself.
    takeListedLines();
    if (!listing_) return;  // it had just ended
    const tavrin::ListingSummary summary(listing_->request(), true, tavMemo1->lineCount(),
                                         listing_->findings());
    outcomeText_ = summary.statusText();
    abandonListing();
    tavrin::ShowMessage(this, tr("Listing Stopped"),
                        tr("The listing was stopped before it was complete.") +
                            QStringLiteral("\r\n") + summary.boxDetails());
}

void TtavForm1::abandonListing() {
    listingTimer_->stop();
    listing_.reset();  // asks the walk to stop; never waits for it
    viewError_ = nullptr;
    leaveListingState();
}

void TtavForm1::finishListing() {
    if (!listing_ || listing_->outcome() == tavrin::BackgroundListing::Outcome::kRunning) return;
    try {
        tavMemo1->appendLines(listing_->takeLines());
    } catch (...) {
        if (!viewError_) viewError_ = std::current_exception();
    }
    tavrin::BackgroundListing::Outcome outcome = listing_->outcome();
    std::exception_ptr error = listing_->error();
    const tavrin::ListingSummary summary(listing_->request(),
                                         outcome == tavrin::BackgroundListing::Outcome::kStopped,
                                         tavMemo1->lineCount(), listing_->findings());
    if (viewError_) {
        outcome = tavrin::BackgroundListing::Outcome::kFailed;
        error = std::exchange(viewError_, nullptr);
    }
    listingTimer_->stop();
    listing_.reset();
    if (outcome == tavrin::BackgroundListing::Outcome::kComplete ||
        outcome == tavrin::BackgroundListing::Outcome::kStopped)
        outcomeText_ = summary.statusText();
    leaveListingState();

    switch (outcome) {
        case tavrin::BackgroundListing::Outcome::kFailed:
            reportListingError(error);
            break;
        case tavrin::BackgroundListing::Outcome::kNotFound:
            tavrin::ShowMessage(
                this, tr("Unknown Folder"),
                tr("Unable to locate the selected directory!\r\n\r\nPlease choose again."));
            break;
        case tavrin::BackgroundListing::Outcome::kStopped:
            tavrin::ShowMessage(this, tr("Listing Stopped"),
                                tr("The listing was stopped before it was complete.") +
                                    QStringLiteral("\r\n") + summary.boxDetails());
            break;
        default:
            tavrin::ShowMessage(this, tr("Listing Complete"),
                                tr("Listing of the selected folder is now complete.") +
                                    QStringLiteral("\r\n") + summary.boxDetails());
            break;
    }
}

void TtavForm1::reportListingError(std::exception_ptr error) {
    // Shown from here, in the slot: an exception must not unwind through the
    // toolkit's timer and signal code.
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        // Memory first, so that the box can be shown at all.
        tavMemo1->releaseReserve();
        text = tr("The listing is incomplete because memory ran out.");
    } catch (const std::exception& failure) {
        text = QString::fromLocal8Bit(failure.what()) + QStringLiteral("\r\n\r\n") +
               tr("The listing is incomplete.");
    } catch (...) {
        text = tr("The listing is incomplete.");
    }
    tavrin::ShowErrorBox(text);
}

void TtavForm1::enterListingState() {
    listCaption_ = tavList->text();
    listHint_ = tavList->hint();
    // Alt+S belongs to "Show:".
    tavList->setText(tr("S&top"));
    tavList->setHint(tr("Stop the listing"));
    lockedControls_.clear();
    for (QWidget* control : std::initializer_list<QWidget*>{
             tavDirectoryEdit1, tavDirectoryEdit1Button, tavComboBox1, tavCheckGroup2Items[0],
             tavCheckGroup2Items[1], tavCheckGroup2Items[2], tavCheckGroup2Items[3], tavCheckBox1,
             tavCopy}) {
        lockedControls_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    stopAction_->setEnabled(true);
    commands_->setSaveEnabled(false);  // like Copy: only a whole listing
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (hoveredButton_ == tavCopy || hoveredButton_ == tavComboBox1) {
        hoveredButton_ = nullptr;  // a disabled control tells no leave
    }
    showProgress();
}

void TtavForm1::leaveListingState() {
    stopAction_->setEnabled(false);
    commands_->setSaveEnabled(true);
    tavList->setText(listCaption_);
    tavList->setHint(listHint_);
    for (const auto& [control, enabled] : lockedControls_) control->setEnabled(enabled);
    lockedControls_.clear();
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (!hoveredButton_) {
        tavStatusBar->showMessage(idleText());
    }
}

void TtavForm1::showProgress() {
    if (hoveredButton_) return;  // the hint stays while the mouse is on its button
    if (!opened_) {
        tavStatusBar->showMessage(tr("Opening\u2026"));
        return;
    }
    tavStatusBar->showMessage(
        tr("Listing\u2026 %1 entries").arg(QLocale().toString(tavMemo1->lineCount())));
}

void TtavForm1::tavCopyClick() { commands_->copyListing(); }

void TtavForm1::tavAboutClick() {
    tavrin::ShowMessage(this, tr("About Tavrin Utility 2"), aboutText(readMe_));
}

void TtavForm1::tavQuitClick() {
    // A running walk is left to end by itself: the window closes at once.
    if (listing_) abandonListing();
    tavMemo1->clear();
    close();
}

void TtavForm1::closeEvent(QCloseEvent* event) {
    if (listing_) abandonListing();
    QMainWindow::closeEvent(event);
}
