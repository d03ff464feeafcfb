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

// The designed layout, in client-area pixels.
constexpr QRect kClientArea(50, 50, 530, 400);
constexpr int kStatusBarHeight = 23;
constexpr QRect kMemo(0, 115, 530, 263);
constexpr QRect kDirectoryEdit(75, 10, 235, 23);
constexpr int kBrowseButtonWidth = 30;
constexpr QPoint kLabel1(10, 13);
constexpr QRect kList(350, 10, 75, 25);
constexpr QRect kCopy(440, 10, 75, 25);
constexpr QRect kAbout(350, 40, 75, 25);
constexpr QRect kQuit(440, 40, 75, 25);
constexpr QRect kCheckGroup(10, 72, 505, 35);
constexpr int kCheckGroupMargin = 6;
constexpr QPoint kLabel2(10, 45);
constexpr QRect kComboBox(75, 42, 150, 23);
constexpr int kComboBoxRows = 8;
constexpr QPoint kCheckBox1(240, 44);
// "Scan Sub-folders" must end before About starts.
constexpr int kCheckBox1RightLimit = 349;
// Room kept between a label and its field, and between the drop-down and the check box.
constexpr int kLabelGap = 8;
constexpr int kComboToCheckBoxGap = kCheckBox1.x() - (kComboBox.x() + kComboBox.width());
// How often a running listing's lines are taken and its end looked for, and how
// many such ticks go by between two refreshes of the progress text.
constexpr std::chrono::milliseconds kListingTick(20);
constexpr int kTicksPerProgress = 5;

void makeBold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

QString aboutText() {
    return QStringList{
        QStringLiteral("Tavrin Utility 2"),
        QStringLiteral("    A utility to list the contents of a folder."),
        QStringLiteral("Please see the \"Read Me\" for more information."),
        QString(),
        QStringLiteral("Version ") + QString::fromLatin1(tavrin::kVersion),
        QString(),
        QStringLiteral("Made by the Tavrin Utility developers."),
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
    setWindowTitle(QStringLiteral("Tavrin Utility 2"));
    setGeometry(kClientArea);
    createControls();
    connectHandlers();
    setKeyboardOrder();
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

void TtavForm1::createControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("tavClientArea"));
    setCentralWidget(client);

    tavStatusBar = new QStatusBar(this);
    tavStatusBar->setObjectName(QStringLiteral("tavStatusBar"));
    tavStatusBar->setSizeGripEnabled(false);
    tavStatusBar->setMinimumHeight(kStatusBarHeight);
    tavStatusBar->showMessage(DefaultStatusText);
    setStatusBar(tavStatusBar);

    tavMemo1 = new OutputView(client);
    tavMemo1->setObjectName(QStringLiteral("tavMemo1"));
    tavMemo1->setAccessibleName(QStringLiteral("Folder listing"));
    tavMemo1->setGeometry(kMemo);  // both scroll bars, click focus only: the view's own

    tavDirectoryEdit1 = new QLineEdit(client);
    tavDirectoryEdit1->setObjectName(QStringLiteral("tavDirectoryEdit1"));
    tavDirectoryEdit1->setMaxLength(std::numeric_limits<int>::max());
    tavDirectoryEdit1->setGeometry(kDirectoryEdit);
    tavDirectoryEdit1Button = new QToolButton(client);
    tavDirectoryEdit1Button->setObjectName(QStringLiteral("tavDirectoryEdit1Button"));
    tavDirectoryEdit1Button->setAccessibleName(QStringLiteral("Browse for a folder"));
    tavDirectoryEdit1Button->setToolTip(QStringLiteral("Browse for a folder"));
    tavDirectoryEdit1Button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Part of the folder box: the box is the keyboard stop, the button is for the mouse.
    tavDirectoryEdit1Button->setFocusPolicy(Qt::NoFocus);
    tavDirectoryEdit1Button->setGeometry(kDirectoryEdit.right() + 1, kDirectoryEdit.top(),
                                         kBrowseButtonWidth, kDirectoryEdit.height());

    tavLabel1 = new QLabel(QStringLiteral("Directory:"), client);
    tavLabel1->setObjectName(QStringLiteral("tavLabel1"));
    makeBold(tavLabel1);
    tavLabel1->setBuddy(tavDirectoryEdit1);

    const auto makeButton = [client](const char* name, const QString& caption, QRect geometry) {
        auto* button = new HintButton(caption, client);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setGeometry(geometry);
        return button;
    };
    tavList = makeButton("tavList", QStringLiteral("List"), kList);
    tavCopy = makeButton("tavCopy", QStringLiteral("Copy"), kCopy);
    tavAbout = makeButton("tavAbout", QStringLiteral("About"), kAbout);
    tavQuit = makeButton("tavQuit", QStringLiteral("Quit"), kQuit);

    tavCheckGroup2 = new QGroupBox(QStringLiteral("Additional Options"), client);
    tavCheckGroup2->setObjectName(QStringLiteral("tavCheckGroup2"));
    tavCheckGroup2->setGeometry(kCheckGroup);
    auto* row = new ProportionalRowLayout(tavCheckGroup2);
    row->setContentsMargins(kCheckGroupMargin, 0, kCheckGroupMargin, 0);
    const std::array<QString, 3> itemCaptions{QStringLiteral("Show Full Path"),
                                              QStringLiteral("Show File Size"),
                                              QStringLiteral("Show Modification Date")};
    for (std::size_t i = 0; i < itemCaptions.size(); ++i) {
        auto* item = new QCheckBox(itemCaptions[i], tavCheckGroup2);
        item->setObjectName(QStringLiteral("tavCheckGroup2Item%1").arg(i));
        row->addWidget(item);
        tavCheckGroup2Items[i] = item;
    }

    tavLabel2 = new QLabel(QStringLiteral("Show:"), client);
    tavLabel2->setObjectName(QStringLiteral("tavLabel2"));
    makeBold(tavLabel2);

    tavComboBox1 = new FreeTextComboBox(client);
    tavComboBox1->setObjectName(QStringLiteral("tavComboBox1"));
    tavComboBox1->addItems(
        {QStringLiteral("Files"), QStringLiteral("Folders"), QStringLiteral("Files and Folders")});
    tavComboBox1->setMaxVisibleItems(kComboBoxRows);
    tavComboBox1->setCurrentIndex(tavrin::kShowFiles);
    tavComboBox1->setGeometry(kComboBox);
    tavLabel2->setBuddy(tavComboBox1);

    tavCheckBox1 = new QCheckBox(QStringLiteral("Scan Sub-folders"), client);
    tavCheckBox1->setObjectName(QStringLiteral("tavCheckBox1"));
}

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
}

void TtavForm1::setKeyboardOrder() {
    const std::array<QWidget*, 11> order{tavDirectoryEdit1,
                                         tavList,
                                         tavCopy,
                                         tavAbout,
                                         tavQuit,
                                         tavMemo1,
                                         tavCheckGroup2Items[0],
                                         tavCheckGroup2Items[1],
                                         tavCheckGroup2Items[2],
                                         tavComboBox1,
                                         tavCheckBox1};
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TtavForm1::arrangeForFont() {
    tavLabel1->move(kLabel1);
    tavLabel1->resize(tavLabel1->sizeHint());
    const int editLeft =
        std::max(kDirectoryEdit.left(), tavLabel1->geometry().right() + 1 + kLabelGap);
    tavDirectoryEdit1->setGeometry(editLeft, kDirectoryEdit.top(),
                                   kDirectoryEdit.right() + 1 - editLeft, kDirectoryEdit.height());

    tavLabel2->move(kLabel2);
    tavLabel2->resize(tavLabel2->sizeHint());
    const QSize checkSize = tavCheckBox1->sizeHint();
    const int checkLeft = std::min(kCheckBox1.x(), kCheckBox1RightLimit - checkSize.width());
    tavCheckBox1->setGeometry(QRect(QPoint(checkLeft, kCheckBox1.y()), checkSize));
    const int comboLeft = std::max(kComboBox.left(), tavLabel2->geometry().right() + 1 + kLabelGap);
    const int comboWidth = std::min(kComboBox.width(), checkLeft - kComboToCheckBoxGap - comboLeft);
    tavComboBox1->setGeometry(comboLeft, kComboBox.top(), comboWidth, kComboBox.height());
}

bool TtavForm1::event(QEvent* event) {
    // Status tips of menus and widgets would overwrite the status bar; only the
    // button hints may write it.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void TtavForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (tavLabel1) arrangeForFont();
    }
}

void TtavForm1::browseForFolder() {
    const QString chosen = tavrin::ChooseFolder(this, QStringLiteral("Select Folder To List"),
                                                tavDirectoryEdit1->text());
    if (!chosen.isEmpty()) tavDirectoryEdit1->setText(chosen);
}

tavrin::ListingRequest TtavForm1::listingRequest() const {
    tavrin::ListingRequest request;
    // The file system's own bytes for the typed text, unchanged: not trimmed, not expanded.
    request.folder = QFile::encodeName(tavDirectoryEdit1->text()).toStdString();
    request.show = tavComboBox1->currentIndex();
    request.scanSubFolders = tavCheckBox1->isChecked();
    request.columns.fullPath = tavCheckGroup2Items[0]->isChecked();
    request.columns.size = tavCheckGroup2Items[1]->isChecked();
    request.columns.date = tavCheckGroup2Items[2]->isChecked();
    request.timeSeparator = timeSeparator_;
    return request;
}

void TtavForm1::tavListMouseEnter() {
    hoveredButton_ = tavList;
    tavStatusBar->showMessage(listing_
                                  ? tr("Stop the listing")
                                  : QStringLiteral("List the contents of the selected folder"));
}

void TtavForm1::tavCopyMouseEnter() {
    hoveredButton_ = tavCopy;
    tavStatusBar->showMessage(QStringLiteral("Copy the folder listing to the clipboard"));
}

void TtavForm1::tavAboutMouseEnter() {
    hoveredButton_ = tavAbout;
    tavStatusBar->showMessage(QStringLiteral("About Tavrin Utility"));
}

void TtavForm1::tavQuitMouseEnter() {
    hoveredButton_ = tavQuit;
    tavStatusBar->showMessage(QStringLiteral("Quit Tavrin Utility"));
}

void TtavForm1::tavMouseLeave() {
    hoveredButton_ = nullptr;
    if (listing_) {
        showProgress();
    } else {
        tavStatusBar->showMessage(DefaultStatusText);
    }
}

void TtavForm1::tavListClick() {
    if (listing_) {  // the button reads "Stop"
        stopListing();
        return;
    }
    if (tavDirectoryEdit1->text().isEmpty()) {
        tavrin::ShowMessage(this, QStringLiteral("Choose A Folder"),
                            QStringLiteral("Please choose a folder first."));
        return;
    }
    const tavrin::ListingRequest request = listingRequest();
    if (!tavrin::FolderExists(request.folder)) {
        tavrin::ShowMessage(
            this, QStringLiteral("Unknown Folder"),
            QStringLiteral("Unable to locate the selected directory!\r\n\r\nPlease choose again."));
        return;
    }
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
            return tavrin::ListFolder(r, sink, *enumeration, nullptr, {}, std::move(stop));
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
            tavrin::ShowMessage(this, QStringLiteral("Listing Complete"),
                                QStringLiteral("Listing of the selected folder is now complete."));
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
    tavList->setText(tr("Stop"));
    lockedControls_.clear();
    for (QWidget* control : std::initializer_list<QWidget*>{
             tavDirectoryEdit1, tavDirectoryEdit1Button, tavComboBox1, tavCheckGroup2Items[0],
             tavCheckGroup2Items[1], tavCheckGroup2Items[2], tavCheckBox1, tavCopy}) {
        lockedControls_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    stopAction_->setEnabled(true);
    tavMemo1->setSaveEnabled(false);  // like Copy: only a whole listing
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (hoveredButton_ == tavCopy) {
        hoveredButton_ = nullptr;  // a disabled button tells no leave
    }
    showProgress();
}

void TtavForm1::leaveListingState() {
    stopAction_->setEnabled(false);
    tavMemo1->setSaveEnabled(true);
    tavList->setText(listCaption_);
    for (const auto& [control, enabled] : lockedControls_) control->setEnabled(enabled);
    lockedControls_.clear();
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (!hoveredButton_) {
        tavStatusBar->showMessage(DefaultStatusText);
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
    tavrin::ShowMessage(
        this, QStringLiteral("Copy Complete"),
        QStringLiteral("All of the list details have now been copied to the clipboard."));
}

void TtavForm1::tavAboutClick() {
    tavrin::ShowMessage(this, QStringLiteral("About Tavrin Utility 2"), aboutText());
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
