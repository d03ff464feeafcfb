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

#include "lister/ListFolder.h"
#include "lister/NameMatch.h"
#include "lister/Paths.h"
#include "tavrin/version.h"
#include "window/BackgroundListing.h"
#include "window/FolderBrowser.h"
#include "window/FreeTextComboBox.h"
#include "window/HintButton.h"
#include "window/MessageBoxes.h"
#include "window/OutputView.h"
#include "window/ProportionalRowLayout.h"

namespace {

// How often a running listing's lines are taken and its end looked for, and how
// many such ticks go by between two refreshes of the progress text.
constexpr std::chrono::milliseconds kListingTick(20);
constexpr int kTicksPerProgress = 5;

QString aboutText() {
    return QStringList{
        TtavForm1::tr("Tavrin Utility 2"),
        TtavForm1::tr("    A utility to list the contents of a folder."),
        TtavForm1::tr("Please see the \"Read Me\" for more information."),
        QString(),
        TtavForm1::tr("Version %1").arg(QString::fromLatin1(tavrin::kVersion)),
        QString(),
        TtavForm1::tr("Made by the Tavrin Utility developers."),
    }
        .join(QStringLiteral("\r\n"));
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

// Stops and waits for a running walk (the BackgroundListing member's destructor).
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
    const QString chosen =
        tavrin::ChooseFolder(this, tr("Select Folder To List"), tavDirectoryEdit1->text());
    if (!chosen.isEmpty()) tavDirectoryEdit1->setText(chosen);
}

tavrin::ListingRequest TtavForm1::listingRequest() const {
    tavrin::ListingRequest request;
    // The file system's own bytes for the typed text, unchanged: not trimmed, not expanded.
    request.folder = QFile::encodeName(tavDirectoryEdit1->text()).toStdString();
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
        tavStatusBar->showMessage(restingText());
    }
}

void TtavForm1::tavListClick() {
    if (listing_) {  // the button reads "Stop"
        stopListing();
        return;
    }
    if (tavDirectoryEdit1->text().isEmpty()) {
        tavrin::ShowMessage(this, tr("Choose A Folder"), tr("Please choose a folder first."));
        return;
    }
    tavrin::ListingRequest request = listingRequest();
    // The folder walked is the one its full paths name: resolved by text, then
    // found name by name (so paths past PATH_MAX work too).
    const tavrin::StartFolder start = tavrin::ResolveStartFolder(request.folder);
    if (start.error != 0) {
        tavrin::ShowMessage(
            this, tr("Unknown Folder"),
            tr("Unable to locate the selected directory!\r\n\r\nPlease choose again."));
        return;
    }
    if (!readShowChoice(request)) {
        tavrin::ShowMessage(this, tr("Unknown Selection"),
                            tr("Please choose what to show from the list, or type name patterns "
                               "such as *.jpg; *.png."));
        return;
    }
    request.folder = start.path;
    tavMemo1->clear();
    startListing(request);
}

void TtavForm1::setEnumerationFactory(EnumerationFactory factory) {
    enumerationFactory_ = std::move(factory);
}

void TtavForm1::startListing(const tavrin::ListingRequest& request) {
    tavrin::BackgroundListing::Walk walk = tavrin::BackgroundListing::FileSystemWalk();
    if (enumerationFactory_) {
        walk = [factory = enumerationFactory_](const tavrin::ListingRequest& r,
                                               tavrin::LineSink& sink, std::stop_token stop) {
            const std::unique_ptr<tavrin::EntryEnumeration> enumeration = factory();
            return tavrin::ListFolder(r, sink,
                                      {.enumeration = enumeration.get(), .stop = std::move(stop)});
        };
    }
    tavMemo1->restoreReserve();
    listing_ = std::make_unique<tavrin::BackgroundListing>(request, std::move(walk));
    viewError_ = nullptr;
    ticks_ = 0;
    closeWhenListed_ = false;
    clearWhenListed_ = false;
    enterListingState();
    listingTimer_->start();
}

void TtavForm1::takeListedLines() {
    if (!listing_) return;
    try {
        tavMemo1->appendLines(listing_->takeLines());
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
    if (listing_) listing_->requestStop();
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
    if (viewError_) {
        outcome = tavrin::BackgroundListing::Outcome::kFailed;
        error = std::exchange(viewError_, nullptr);
    }
    listingTimer_->stop();
    listing_.reset();
    leaveListingState();

    if (closeWhenListed_) {
        if (clearWhenListed_) tavMemo1->clear();
        close();
        return;
    }
    switch (outcome) {
        case tavrin::BackgroundListing::Outcome::kFailed:
            reportListingError(error);
        case tavrin::BackgroundListing::Outcome::kStopped:
            tavrin::ShowMessage(this, tr("Listing Stopped"),
                                tr("The listing was stopped before it was complete."));
            break;
        default:
            tavrin::ShowMessage(this, tr("Listing Complete"),
                                tr("Listing of the selected folder is now complete."));
            break;
    }
}

void TtavForm1::reportListingError(std::exception_ptr error) {
    // Thrown on from this handler, the error reaches the application's error box.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        // Memory first, so that the box can be shown at all.
        tavMemo1->releaseReserve();
        throw std::runtime_error(
            tr("The listing is incomplete because memory ran out.").toStdString());
    } catch (const std::exception& failure) {
        throw std::runtime_error((QString::fromLocal8Bit(failure.what()) +
                                  QStringLiteral("\r\n\r\n") + tr("The listing is incomplete."))
                                     .toStdString());
    }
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
    tavMemo1->setSaveEnabled(false);  // like Copy: only a whole listing
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (hoveredButton_ == tavCopy || hoveredButton_ == tavComboBox1) {
        hoveredButton_ = nullptr;  // a disabled control tells no leave
    }
    showProgress();
}

void TtavForm1::leaveListingState() {
    stopAction_->setEnabled(false);
    tavMemo1->setSaveEnabled(true);
    tavList->setText(listCaption_);
    tavList->setHint(listHint_);
    for (const auto& [control, enabled] : lockedControls_) control->setEnabled(enabled);
    lockedControls_.clear();
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (!hoveredButton_) {
        tavStatusBar->showMessage(restingText());
    }
}

void TtavForm1::showProgress() {
    if (hoveredButton_) return;  // the hint stays while the mouse is on its button
    tavStatusBar->showMessage(
        tr("Listing\u2026 %1 entries").arg(QLocale().toString(tavMemo1->lineCount())));
}

void TtavForm1::tavCopyClick() {
    // Every line with CR LF after it, the last one too; bytes that are not UTF-8
    // become U+FFFD, as the output area shows them. The clipboard gets a snapshot
    // of the lines and makes the text only when a program asks for it.
    tavMemo1->selectAll();
    tavMemo1->copyAllToClipboard("\r\n");
    tavMemo1->setSelectionLength(0);
    tavrin::ShowMessage(this, tr("Copy Complete"),
                        tr("All of the list details have now been copied to the clipboard."));
}

void TtavForm1::tavAboutClick() {
    tavrin::ShowMessage(this, tr("About Tavrin Utility 2"), aboutText());
}

void TtavForm1::tavQuitClick() {
    if (listing_) {
        closeWhenListed_ = true;
        clearWhenListed_ = true;
        listing_->requestStop();
        return;
    }
    tavMemo1->clear();
    close();
}

void TtavForm1::closeEvent(QCloseEvent* event) {
    if (listing_) {
        closeWhenListed_ = true;
        listing_->requestStop();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
