#include "window/form/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "tavrin/version.h"
#include "window/commands/ListingCommands.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/BoxChoices.h"
#include "window/form/FilterDialog.h"
#include "window/form/FormKeys.h"
#include "window/form/HintButton.h"
#include "window/form/ProportionalGridLayout.h"
#include "window/form/ScreenFit.h"
#include "window/input/FolderBox.h"
#include "window/input/FolderDrops.h"
#include "window/input/FreeTextComboBox.h"
#include "window/model/CountText.h"
#include "window/options/ColumnsDialog.h"
#include "window/options/OptionControls.h"
#include "window/options/WindowOptions.h"
#include "window/view/FindBar.h"
#include "window/view/LineFilter.h"
#include "window/view/OutputView.h"

namespace {

// What the status bar keeps free around its text (its frame and padding).
constexpr int kStatusMargin = 16;

// The homes laid out by the form itself.
bool onTheForm(const tavrin::WindowOption& option) {
    return option.home == tavrin::OptionHome::kFolderRow ||
           option.home == tavrin::OptionHome::kShowRow ||
           option.home == tavrin::OptionHome::kOptionsGroup;
}

// A bold label that still follows the window's font family and size.
void makeBold(QLabel* label) {
    QFont bold;
    bold.setBold(true);
    bold.setResolveMask(QFont::WeightResolved);
    label->setFont(bold);
}

// The width a group box needs for its title, as its own minimum size hint counts
// it: the title's text and a space, within its frame.
int titleWidth(const QGroupBox& group) {
    QString title = group.title();
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    const QFontMetrics metrics(group.font());
    const QMargins frame = group.contentsMargins();
    return metrics.horizontalAdvance(title) + metrics.horizontalAdvance(QLatin1Char(' ')) +
           frame.left() + frame.right();
}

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
    session_ = new tavrin::ListingSession(*this, this);
    createControls();
    boxChoices_ = new tavrin::BoxChoices(*this, *tavStatusBar);
    commands_ = new tavrin::ListingCommands(tavMemo1);
    new tavrin::ColumnsDialog(*this, *tavMemo1);  // the window's, hidden between uses
    commands_->setCopyNotice([this](const QString& caption, const QString& text) {
        if (boxChoices_->showUnlessChosen(tavrin::BoxChoices::kCopyComplete, caption, text)) return;
        // No box: the status bar says it instead, until the next listing.
        const qsizetype lines = tavMemo1->lineCount();
        copiedText_ = tavrin::CountText(
            lines, [](int n) { return tr("%Ln entries copied to the clipboard", "", n); });
        if (!hoveredButton_) tavStatusBar->showMessage(idleText());
    });
    commands_->setStatusBar(tavStatusBar);
    findBar_ = new FindBar(tavMemo1, centralWidget());
    connect(findBar_, &FindBar::shownChanged, this, &TtavForm1::placeControls);
    filterDialog_ = new tavrin::FilterDialog(this, tavMemo1);
    filter_ = findBar_->lineFilter();
    commands_->setLineFilter(filter_);
    connect(filter_, &tavrin::LineFilter::activeChanged, this, &TtavForm1::showFilterState);
    connect(filter_, &tavrin::LineFilter::progressChanged, this, &TtavForm1::showFilterState);
    drops_ = new tavrin::FolderDrops(this);
    // The folder box takes dropped text itself, but not dropped folders.
    drops_->watch(this);
    drops_->watch(tavDirectoryEdit1);
    connectHandlers();
    keys_ = new tavrin::FormKeys({this, tavDirectoryEdit1, tavDirectoryEdit1Button, tavComboBox1,
                                  tavList, tavCopy, tavAbout, tavQuit, tavMemo1},
                                 std::exchange(optionPlaces_, {}));
    connect(keys_, &tavrin::FormKeys::stopRequested, session_, &tavrin::ListingSession::stop);
    arrangeForFont();
    // It opens with the options in one row, where the screen has room (keepOnScreen).
    resize(std::max(width(), arranged_.arrangedWidth), height());
}

// A running walk is let go of without waiting (the session's destructor).
TtavForm1::~TtavForm1() = default;

void TtavForm1::createControls() {
    setGeometry(tavrin::kDesignedClientArea);
    setAcceptDrops(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("tavClientArea"));
    setCentralWidget(client);
    // Its size follows the window: the listing follows it; and a control whose size
    // hint changes (a font or style change) asks it for a new arrangement.
    client->installEventFilter(this);

    tavStatusBar = new QStatusBar(this);
    tavStatusBar->setObjectName(QStringLiteral("tavStatusBar"));
    tavStatusBar->setSizeGripEnabled(false);
    tavStatusBar->setMinimumHeight(tavrin::kDesignedStatusBarHeight);
    tavStatusBar->showMessage(restingText());
    setStatusBar(tavStatusBar);

    tavMemo1 = new OutputView(client);
    tavMemo1->setObjectName(QStringLiteral("tavMemo1"));
    tavMemo1->setAccessibleName(tr("Folder listing"));
    tavMemo1->setAccessibleDescription(tr("Press F6 to move into the listing and back"));
    // Both scroll bars, click focus only: the view's own.
    tavMemo1->setGeometry(tavrin::kDesignedListing);

    const auto makeButton = [client](const char* name, const QString& caption,
                                     const QString& hint) {
        auto* button = new HintButton(caption, client);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setHint(hint);
        return button;
    };
    tavList = makeButton("tavList", tr("&List"), tr("List the contents of the selected folder"));
    tavCopy = makeButton("tavCopy", tr("&Copy"), tr("Copy the folder listing to the clipboard"));
    tavAbout = makeButton("tavAbout", tr("&About"), tr("About Tavrin Utility"));
    tavQuit = makeButton("tavQuit", tr("&Quit"), tr("Quit Tavrin Utility"));

    tavCheckGroup2 = new QGroupBox(tr("Additional &Options"), client);
    tavCheckGroup2->setObjectName(QStringLiteral("tavCheckGroup2"));
    tavCheckGroup2->setGeometry(tavrin::kDesignedOptionsGroup);
    createOptions(client);

    tavDirectoryEdit1Button = new QToolButton(client);
    tavDirectoryEdit1Button->setObjectName(QStringLiteral("tavDirectoryEdit1Button"));
    tavDirectoryEdit1Button->setAccessibleName(tr("Browse for a folder"));
    tavDirectoryEdit1Button->setToolTip(
        tr("Browse for a folder (Ctrl+O, or F4 in the folder box)"));
    tavDirectoryEdit1Button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    tavLabel1 = new QLabel(tr("&Directory:"), client);
    tavLabel1->setObjectName(QStringLiteral("tavLabel1"));
    makeBold(tavLabel1);
    tavLabel1->setBuddy(tavDirectoryEdit1);
    tavLabel2 = new QLabel(tr("&Show:"), client);
    tavLabel2->setObjectName(QStringLiteral("tavLabel2"));
    makeBold(tavLabel2);
    tavLabel2->setBuddy(tavComboBox1);
}

void TtavForm1::createOptions(QWidget* client) {
    auto* row = new ProportionalGridLayout(tavCheckGroup2);
    row->setContentsMargins(tavrin::kOptionsGroupMargin, 0, tavrin::kOptionsGroupMargin, 0);
    for (const tavrin::WindowOption& option : tavrin::WindowOptions()) {
        if (!onTheForm(option)) continue;
        const bool inGroup = option.home == tavrin::OptionHome::kOptionsGroup;
        QWidget* control = tavrin::MakeOptionControl(option, inGroup ? tavCheckGroup2 : client);
        if (inGroup) row->addWidget(control);
        optionPlaces_.emplace_back(option.tabPlace, control);
        // The designed rows: the folder box alone in the first, the drop-down and
        // its check box in the second.
        if (option.home == tavrin::OptionHome::kFolderRow)
            tavDirectoryEdit1 = qobject_cast<FolderBox*>(control);
        if (option.home == tavrin::OptionHome::kShowRow &&
            option.kind == tavrin::OptionKind::kChoice)
            tavComboBox1 = qobject_cast<FreeTextComboBox*>(control);
        if (option.home == tavrin::OptionHome::kShowRow &&
            option.kind == tavrin::OptionKind::kCheck)
            tavCheckBox1 = qobject_cast<QCheckBox*>(control);
    }
}

void TtavForm1::connectHandlers() {
    connect(tavDirectoryEdit1Button, &QToolButton::clicked, tavDirectoryEdit1, &FolderBox::browse);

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
    connect(tavComboBox1, &FreeTextComboBox::entered, this,
            [this] { showHint(tavComboBox1, tavComboBox1->hint()); });
    connect(tavComboBox1, &FreeTextComboBox::left, this, &TtavForm1::tavMouseLeave);

    connect(session_, &tavrin::ListingSession::started, this, &TtavForm1::enterListingState);
    connect(session_, &tavrin::ListingSession::progressChanged, this, &TtavForm1::showProgress);
    connect(session_, &tavrin::ListingSession::ended, this, &TtavForm1::listingEnded);
    // Saving and printing tell their progress and end in the status bar, as a
    // listing does, while no hint is up.
    connect(commands_, &tavrin::ListingCommands::statusChanged, this, [this] {
        copiedText_.clear();  // the newest line is the one told
        if (!hoveredButton_ && !isListing()) tavStatusBar->showMessage(idleText());
    });
    connect(drops_, &tavrin::FolderDrops::folderFound, this, [this](const QByteArray& folder) {
        if (!isListing()) tavDirectoryEdit1->setFolderBytes(folder);
    });
}

void TtavForm1::arrangeForFont() {
    tavrin::FormHints hints;
    for (const HintButton* button : {tavList, tavCopy, tavAbout, tavQuit})
        hints.buttons = hints.buttons.expandedTo(button->sizeHint());
    hints.folderLabel = tavLabel1->sizeHint();
    hints.folderBox = tavDirectoryEdit1->sizeHint();
    hints.showLabel = tavLabel2->sizeHint();
    hints.showBox = tavComboBox1->sizeHint();
    hints.scanBox = tavCheckBox1->sizeHint();
    hints.optionsGroup = tavCheckGroup2->minimumSizeHint();
    if (const QLayout* boxes = tavCheckGroup2->layout()) {
        for (int i = 0; i < boxes->count(); ++i)
            hints.optionBoxes.push_back(boxes->itemAt(i)->sizeHint());
    }
    hints.optionsGroupFrame = tavCheckGroup2->contentsMargins();
    hints.optionsTitleWidth = titleWidth(*tavCheckGroup2);
    hints.listingMinimumHeight = tavMemo1->minimumSizeHint().height();
    arranged_ = tavrin::ArrangeForm(hints);
    // The window grows to it when the font grows.
    centralWidget()->setMinimumSize(arranged_.minimumClient);
    placeControls();
}

void TtavForm1::placeControls() {
    const QWidget* client = centralWidget();
    const tavrin::FormGeometry g = tavrin::FollowWidth(arranged_, client->width());
    tavLabel1->setGeometry(g.folderLabel);
    tavDirectoryEdit1->setGeometry(g.folderBox);
    tavDirectoryEdit1Button->setGeometry(g.browseButton);
    tavList->setGeometry(g.list);
    tavCopy->setGeometry(g.copy);
    tavLabel2->setGeometry(g.showLabel);
    tavComboBox1->setGeometry(g.showBox);
    tavCheckBox1->setGeometry(g.scanBox);
    tavAbout->setGeometry(g.about);
    tavQuit->setGeometry(g.quit);
    tavCheckGroup2->setGeometry(g.optionsGroup);
    const bool findOpen = findBar_ && !findBar_->isHidden();
    const tavrin::ListingPlaces places = tavrin::PlaceListing(
        client->size(), g.listingTop, findOpen ? findBar_->sizeHint().height() : 0);
    if (findOpen) findBar_->setGeometry(places.findBar);
    tavMemo1->setGeometry(places.listing);
}

void TtavForm1::keepOnScreen() { tavrin::KeepOnScreen(*this); }

bool TtavForm1::event(QEvent* event) {
    // Status tips of menus and widgets would overwrite the status bar; only the
    // button hints may write it.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

bool TtavForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget()) {
        if (event->type() == QEvent::Resize) placeControls();
        if (event->type() == QEvent::LayoutRequest) arrangeForFont();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TtavForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (tavLabel1) arrangeForFont();
    }
}

void TtavForm1::listFolderFromOutside(const QByteArray& folder) {
    tavDirectoryEdit1->setFolderBytes(folder);
    tavListClick();
}

void TtavForm1::showHint(QWidget* control, const QString& hint) {
    hoveredButton_ = control;
    tavStatusBar->showMessage(hint);
}

void TtavForm1::tavListMouseEnter() { showHint(tavList, tavList->hint()); }
void TtavForm1::tavCopyMouseEnter() { showHint(tavCopy, tavCopy->hint()); }
void TtavForm1::tavAboutMouseEnter() { showHint(tavAbout, tavAbout->hint()); }
void TtavForm1::tavQuitMouseEnter() { showHint(tavQuit, tavQuit->hint()); }

void TtavForm1::tavMouseLeave() {
    hoveredButton_ = nullptr;
    if (isListing()) {
        showProgress();
    } else {
        tavStatusBar->showMessage(idleText());
    }
}

QString TtavForm1::idleText() const {
    if (!copiedText_.isEmpty()) return copiedText_;
    if (!commands_->statusText().isEmpty()) return commands_->statusText();
    return session_->outcomeText().isEmpty() ? restingText() : session_->outcomeText();
}

void TtavForm1::tavListClick() {
    if (isListing()) {  // the button reads "Stop"
        session_->stop();
        return;
    }
    tavrin::ListingRequest request;
    if (const tavrin::WindowOption* problem = tavrin::FillListingRequest(*this, request)) {
        tavrin::ShowMessage(this, tavrin::OptionText(problem->problemCaption),
                            tavrin::OptionText(problem->problemText));
        return;
    }
    request.timeSeparator = timeSeparator_;
    // The folder is tested and resolved on the walking thread: on a share that
    // stops answering, the test itself would hold the window.
    tavrin::ListingEnding failure;
    if (!session_->start(request, &failure)) {
        ShowMessage(this, failure.caption, failure.text);
        return;
    }
    listingRequest_ = std::move(request);
}

void TtavForm1::listingOpened(const QByteArray& typed, const std::string& folder) {
    // Remembered once it was found: a folder that does not exist is no recent one.
    tavDirectoryEdit1->noteListed(typed);
    filter_->clear();
    tavMemo1->setColumns(listingRequest_.columns);  // the header's, before the lines come
    // What Save and Print make of the listing: its request, the folder found.
    tavrin::ListingRequest listed = listingRequest_;
    listed.folder = folder;
    commands_->setListedListing(listed);
    tavMemo1->restoreReserve();
}

void TtavForm1::listingCleared() {
    filter_->clear();  // with no lines there is nothing to save or print
}

void TtavForm1::takeLines(tavrin::LineStore&& lines) { filter_->appendLines(std::move(lines)); }

qsizetype TtavForm1::lineCount() const { return filter_->totalLineCount(); }

void TtavForm1::showFilterState() {
    // Copy says what it takes; it waits while the filter still tests lines.
    const bool shown = filter_->isActive();
    const QString caption = shown ? tr("&Copy Shown") : tr("&Copy");
    if (tavCopy->text() != caption) {
        tavCopy->setText(caption);
        tavCopy->setHint(shown ? tr("Copy the lines shown to the clipboard")
                               : tr("Copy the folder listing to the clipboard"));
        if (hoveredButton_ == tavCopy) tavCopyMouseEnter();
    }
    if (!isListing()) tavCopy->setEnabled(!filter_->isPending());
}

void TtavForm1::enterListingState() {
    listCaption_ = tavList->text();
    listHint_ = tavList->hint();
    copiedText_.clear();
    // Alt+S belongs to "Show:".
    tavList->setText(tr("S&top"));
    tavList->setHint(tr("Stop the listing"));
    lockedControls_.clear();
    std::vector<QWidget*> locked{tavDirectoryEdit1Button, tavCopy};
    for (const tavrin::WindowOption& option : tavrin::WindowOptions()) {
        QWidget* control =
            option.lockedWhileListing ? tavrin::OptionControl(*this, option) : nullptr;
        if (control) locked.push_back(control);
    }
    for (QWidget* control : locked) {
        lockedControls_.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
        // A disabled control tells no leave.
        if (hoveredButton_ == control) hoveredButton_ = nullptr;
    }
    keys_->setStopEnabled(true);
    commands_->setSaveEnabled(false);  // like Copy: only a whole listing
    if (hoveredButton_ == tavList) tavListMouseEnter();
    showProgress();
}

void TtavForm1::leaveListingState() {
    keys_->setStopEnabled(false);
    commands_->setSaveEnabled(true);
    tavList->setText(listCaption_);
    tavList->setHint(listHint_);
    for (const auto& [control, enabled] : lockedControls_) control->setEnabled(enabled);
    lockedControls_.clear();
    showFilterState();
    if (hoveredButton_ == tavList) {
        tavListMouseEnter();
    } else if (!hoveredButton_) {
        tavStatusBar->showMessage(idleText());
    }
}

void TtavForm1::showProgress() {
    if (hoveredButton_) return;  // the hint stays while the mouse is on its button
    const QString count = session_->progressText();
    const QString& folder = session_->readingFolder();
    if (folder.isEmpty()) {
        tavStatusBar->showMessage(count);
        return;
    }
    // The folder's path in the room the count leaves, cut in the middle: its start
    // says where the listing is, its end which folder.
    const QString shown = tr("%1 (now reading %2)");
    const QFontMetrics metrics(tavStatusBar->font());
    const int room = tavStatusBar->contentsRect().width() - kStatusMargin -
                     metrics.horizontalAdvance(QString(shown).arg(count, QString()));
    const QString path = metrics.elidedText(folder, Qt::ElideMiddle, room);
    tavStatusBar->showMessage(room > metrics.averageCharWidth() * 8 ? shown.arg(count, path)
                                                                    : count);
}

void TtavForm1::listingEnded(const tavrin::ListingEnding& ending) {
    commands_->setListingComplete(ending.how == tavrin::ListingEnding::How::kComplete);
    leaveListingState();
    if (ending.onlyCount) {
        // The status bar says the count too: the box may be left out.
        boxChoices_->showUnlessChosen(tavrin::BoxChoices::kListingComplete, ending.caption,
                                      ending.text);
        return;
    }
    if (ending.how != tavrin::ListingEnding::How::kFailed) {
        tavrin::ShowMessage(this, ending.caption, ending.text);
        return;
    }
    // Memory first, so that the box can be shown at all.
    if (ending.memoryRanOut) tavMemo1->releaseReserve();
    tavrin::ShowErrorBox(ending.text);
}

void TtavForm1::abandonListing() {
    if (!isListing()) return;
    session_->abandon();
    leaveListingState();
}

void TtavForm1::tavCopyClick() { commands_->copyListing(); }

void TtavForm1::tavAboutClick() {
    tavrin::ShowMessage(this, tr("About Tavrin Utility 2"), aboutText(readMe_));
}

void TtavForm1::tavQuitClick() {
    // A running walk is left to end by itself: the window closes at once.
    abandonListing();
    filter_->clear();
    close();
}

void TtavForm1::closeEvent(QCloseEvent* event) {
    abandonListing();
    QMainWindow::closeEvent(event);
}
