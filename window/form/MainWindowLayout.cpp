// The main window's controls and where they stand: built with the designed
// geometry, then grown row by row and column by column where the font's text needs
// more room; only the listing follows the window's size.
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <limits>

#include "window/form/HintButton.h"
#include "window/form/MainWindow.h"
#include "window/form/ProportionalRowLayout.h"
#include "window/form/ScreenFit.h"
#include "window/input/FolderBox.h"
#include "window/input/FreeTextComboBox.h"
#include "window/view/FindBar.h"
#include "window/view/OutputView.h"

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

// Spacing taken from the design, kept when controls grow.
constexpr int kLabelGap = 8;  // between a label's text and its field
constexpr int kComboToCheckBoxGap = kCheckBox1.x() - (kComboBox.x() + kComboBox.width());
constexpr int kCheckBoxToButtonGap = 1;  // "Scan Sub-folders" ends just before About
constexpr int kFieldToButtonGap = kList.left() - (kDirectoryEdit.right() + 1 + kBrowseButtonWidth);
constexpr int kButtonPitch = kCopy.left() - kList.left();
constexpr int kMinimumGap = kFieldToButtonGap;  // between grown columns and at the right edge
constexpr int kRowGap = kAbout.top() - (kList.bottom() + 1);
constexpr int kGroupGap = kCheckGroup.top() - (kAbout.bottom() + 1);
constexpr int kMemoGap = kMemo.top() - (kCheckGroup.bottom() + 1);

// A bold label that still follows the window's font family and size.
void makeBold(QLabel* label) {
    QFont bold;
    bold.setBold(true);
    bold.setResolveMask(QFont::WeightResolved);
    label->setFont(bold);
}

// Top of a control in a row, kept at its designed offset below the row's anchor
// (the field it sits beside) as far as it fits, and always inside the row.
int topInRow(int rowTop, int rowHeight, int anchorTop, int anchorHeight, int designedOffset,
             int height) {
    const int top = anchorTop + std::min(designedOffset, anchorHeight - height);
    return std::clamp(top, rowTop, rowTop + rowHeight - height);
}

}  // namespace

void TtavForm1::createControls() {
    setGeometry(kClientArea);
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
    tavStatusBar->setMinimumHeight(kStatusBarHeight);
    tavStatusBar->showMessage(restingText());
    setStatusBar(tavStatusBar);

    tavMemo1 = new OutputView(client);
    tavMemo1->setObjectName(QStringLiteral("tavMemo1"));
    tavMemo1->setAccessibleName(tr("Folder listing"));
    tavMemo1->setAccessibleDescription(tr("Press F6 to move into the listing and back"));
    tavMemo1->setGeometry(kMemo);  // both scroll bars, click focus only: the view's own

    tavDirectoryEdit1 = new FolderBox(client);
    tavDirectoryEdit1->setObjectName(QStringLiteral("tavDirectoryEdit1"));
    tavDirectoryEdit1->setMaxLength(std::numeric_limits<int>::max());
    tavDirectoryEdit1->setGeometry(kDirectoryEdit);
    tavDirectoryEdit1->installEventFilter(this);  // dropped folders
    tavDirectoryEdit1Button = new QToolButton(client);
    tavDirectoryEdit1Button->setObjectName(QStringLiteral("tavDirectoryEdit1Button"));
    tavDirectoryEdit1Button->setAccessibleName(tr("Browse for a folder"));
    tavDirectoryEdit1Button->setToolTip(
        tr("Browse for a folder (Ctrl+O, or F4 in the folder box)"));
    tavDirectoryEdit1Button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Part of the folder box: the box is the keyboard stop, the button is for the
    // mouse; the keyboard reaches the browser with Ctrl+O or F4.
    tavDirectoryEdit1Button->setFocusPolicy(Qt::NoFocus);
    tavDirectoryEdit1Button->setGeometry(kDirectoryEdit.right() + 1, kDirectoryEdit.top(),
                                         kBrowseButtonWidth, kDirectoryEdit.height());

    tavLabel1 = new QLabel(tr("&Directory:"), client);
    tavLabel1->setObjectName(QStringLiteral("tavLabel1"));
    makeBold(tavLabel1);
    tavLabel1->setBuddy(tavDirectoryEdit1);

    const auto makeButton = [client](const char* name, const QString& caption, const QString& hint,
                                     QRect geometry) {
        auto* button = new HintButton(caption, client);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setHint(hint);
        button->setGeometry(geometry);
        return button;
    };
    tavList =
        makeButton("tavList", tr("&List"), tr("List the contents of the selected folder"), kList);
    tavCopy =
        makeButton("tavCopy", tr("&Copy"), tr("Copy the folder listing to the clipboard"), kCopy);
    tavAbout = makeButton("tavAbout", tr("&About"), tr("About Tavrin Utility"), kAbout);
    tavQuit = makeButton("tavQuit", tr("&Quit"), tr("Quit Tavrin Utility"), kQuit);

    tavCheckGroup2 = new QGroupBox(tr("Additional &Options"), client);
    tavCheckGroup2->setObjectName(QStringLiteral("tavCheckGroup2"));
    tavCheckGroup2->setGeometry(kCheckGroup);
    auto* row = new ProportionalRowLayout(tavCheckGroup2);
    row->setContentsMargins(kCheckGroupMargin, 0, kCheckGroupMargin, 0);
    const std::array<QString, 4> itemCaptions{tr("Show Full &Path"), tr("Show File Si&ze"),
                                              tr("Show &Modification Date"), tr("Sort by &Name")};
    for (std::size_t i = 0; i < itemCaptions.size(); ++i) {
        auto* item = new QCheckBox(itemCaptions[i], tavCheckGroup2);
        item->setObjectName(QStringLiteral("tavCheckGroup2Item%1").arg(i));
        row->addWidget(item);
        tavCheckGroup2Items[i] = item;
    }

    tavLabel2 = new QLabel(tr("&Show:"), client);
    tavLabel2->setObjectName(QStringLiteral("tavLabel2"));
    makeBold(tavLabel2);

    tavComboBox1 = new FreeTextComboBox(client);
    tavComboBox1->setObjectName(QStringLiteral("tavComboBox1"));
    tavComboBox1->addItems({tr("Files"), tr("Folders"), tr("Files and Folders")});
    tavComboBox1->setMaxVisibleItems(kComboBoxRows);
    // Its size hint fits the longest caption already before the window is shown, so
    // the window opens at its final size.
    tavComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    tavComboBox1->setCurrentIndex(tavrin::kShowFiles);
    tavComboBox1->setGeometry(kComboBox);
    tavComboBox1->setHint(tr("Choose what to list, or type name patterns such as *.jpg; *.png"));
    tavLabel2->setBuddy(tavComboBox1);

    tavCheckBox1 = new QCheckBox(tr("Scan Sub-&folders"), client);
    tavCheckBox1->setObjectName(QStringLiteral("tavCheckBox1"));
    tavCheckBox1->move(kCheckBox1);
}

void TtavForm1::setKeyboardOrder() {
    const std::array<QWidget*, 12> order{tavDirectoryEdit1,
                                         tavList,
                                         tavCopy,
                                         tavAbout,
                                         tavQuit,
                                         tavMemo1,
                                         tavCheckGroup2Items[0],
                                         tavCheckGroup2Items[1],
                                         tavCheckGroup2Items[2],
                                         tavCheckGroup2Items[3],
                                         tavComboBox1,
                                         tavCheckBox1};
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TtavForm1::arrangeForFont() {
    // Every control at least its size hint; the designed size where that is larger.
    QSize button = kList.size();
    for (const HintButton* b : {tavList, tavCopy, tavAbout, tavQuit})
        button = button.expandedTo(b->sizeHint());
    const QSize label1 = tavLabel1->sizeHint();
    const QSize label2 = tavLabel2->sizeHint();
    const QSize check = tavCheckBox1->sizeHint();
    const int editHeight =
        std::max(kDirectoryEdit.height(), tavDirectoryEdit1->sizeHint().height());
    const int editMinWidth = tavDirectoryEdit1->sizeHint().width();
    const QSize comboHint = tavComboBox1->sizeHint();  // wide enough for the longest item
    const int comboHeight = std::max(kComboBox.height(), comboHint.height());
    const QSize groupHint = tavCheckGroup2->minimumSizeHint();

    // Columns. A field starts at its designed left edge unless its label is wider.
    const int editLeft = std::max(kDirectoryEdit.left(), kLabel1.x() + label1.width() + kLabelGap);
    const int comboLeft = std::max(kComboBox.left(), kLabel2.x() + label2.width() + kLabelGap);
    // The buttons stand at their designed column unless a row's fields need more.
    const int buttonsLeft =
        std::max({kList.left(), editLeft + editMinWidth + kBrowseButtonWidth + kFieldToButtonGap,
                  comboLeft + comboHint.width() + kComboToCheckBoxGap + check.width() +
                      kCheckBoxToButtonGap});
    const int secondButtonsLeft =
        buttonsLeft + std::max(kButtonPitch, button.width() + kMinimumGap);
    const int buttonsRight = secondButtonsLeft + button.width();

    // "Scan Sub-folders" at its designed place, moved left when it would reach About,
    // taking room from the drop-down's designed width but never from its size hint.
    const int checkLeft = std::max(comboLeft + comboHint.width() + kComboToCheckBoxGap,
                                   std::min(kCheckBox1.x() + (comboLeft - kComboBox.left()),
                                            buttonsLeft - kCheckBoxToButtonGap - check.width()));
    const int comboWidth =
        std::max(comboHint.width(),
                 std::min(kComboBox.width(), checkLeft - kComboToCheckBoxGap - comboLeft));
    const int browseLeft = buttonsLeft - kFieldToButtonGap - kBrowseButtonWidth;

    // Rows.
    const int row1Top = kList.top();
    const int row1Height = std::max({button.height(), editHeight, label1.height()});
    const int row2Top = row1Top + row1Height + kRowGap;
    const int row2Height =
        std::max({button.height(), comboHeight, check.height(), label2.height()});
    const int editTop = row1Top;
    const int comboTop = topInRow(row2Top, row2Height, row2Top, row2Height,
                                  kComboBox.top() - kAbout.top(), comboHeight);
    const int groupTop = row2Top + row2Height + kGroupGap;
    const int groupWidth =
        std::max({kCheckGroup.width(), groupHint.width(), buttonsRight - kCheckGroup.left()});
    const int groupHeight = std::max(kCheckGroup.height(), groupHint.height());
    listingTop_ = groupTop + groupHeight + kMemoGap;

    tavLabel1->setGeometry(
        QRect(QPoint(kLabel1.x(), topInRow(row1Top, row1Height, editTop, editHeight,
                                           kLabel1.y() - kDirectoryEdit.top(), label1.height())),
              label1));
    tavDirectoryEdit1->setGeometry(editLeft, editTop, browseLeft - editLeft, editHeight);
    tavDirectoryEdit1Button->setGeometry(browseLeft, editTop, kBrowseButtonWidth, editHeight);
    tavList->setGeometry(QRect(QPoint(buttonsLeft, row1Top), button));
    tavCopy->setGeometry(QRect(QPoint(secondButtonsLeft, row1Top), button));

    tavLabel2->setGeometry(
        QRect(QPoint(kLabel2.x(), topInRow(row2Top, row2Height, comboTop, comboHeight,
                                           kLabel2.y() - kComboBox.top(), label2.height())),
              label2));
    tavComboBox1->setGeometry(comboLeft, comboTop, comboWidth, comboHeight);
    tavCheckBox1->setGeometry(
        QRect(QPoint(checkLeft, topInRow(row2Top, row2Height, comboTop, comboHeight,
                                         kCheckBox1.y() - kComboBox.top(), check.height())),
              check));
    tavAbout->setGeometry(QRect(QPoint(buttonsLeft, row2Top), button));
    tavQuit->setGeometry(QRect(QPoint(secondButtonsLeft, row2Top), button));

    tavCheckGroup2->setGeometry(kCheckGroup.left(), groupTop, groupWidth, groupHeight);

    // The smallest client area that keeps every control whole, the listing included;
    // the window grows to it when the font grows.
    const int minimumWidth = std::max(buttonsRight, kCheckGroup.left() + groupWidth) + kMinimumGap;
    const int minimumHeight = listingTop_ + tavMemo1->minimumSizeHint().height();
    centralWidget()->setMinimumSize(minimumWidth, minimumHeight);
    arrangedWidth_ = std::max(kClientArea.width(), minimumWidth);
    arranged_.clear();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             tavDirectoryEdit1, tavDirectoryEdit1Button, tavList, tavCopy, tavAbout, tavQuit})
        arranged_.emplace_back(widget, widget->geometry());
    placeListing();
    followWidth();
}

void TtavForm1::keepOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    QMargins frame(geometry().left() - frameGeometry().left(),
                   geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(),
                   frameGeometry().bottom() - geometry().bottom());
    // Not shown yet: no frame known; a title bar is the usual part of it.
    if (!isVisible() && frame.isNull())
        frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect wanted = geometry().marginsAdded(frame);
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize()).grownBy(frame);
    const QRect fitted = tavrin::FitOnScreen(wanted, screen->availableGeometry(), minimum);
    if (fitted != wanted) setGeometry(fitted.marginsRemoved(frame));
}

void TtavForm1::placeListing() {
    const QWidget* client = centralWidget();
    // Down to the status bar's top row, which it shares, as designed; an open find
    // bar takes the bottom of the client area.
    int bottom = client->height() + 1;
    if (findBar_ && !findBar_->isHidden()) {
        const int height = findBar_->sizeHint().height();
        findBar_->setGeometry(0, client->height() - height, client->width(), height);
        bottom = client->height() - height;
    }
    tavMemo1->setGeometry(0, listingTop_, client->width(), bottom - listingTop_);
}

void TtavForm1::followWidth() {
    const int extra = std::max(0, centralWidget()->width() - arrangedWidth_);
    for (const auto& [widget, geometry] : arranged_) {
        if (widget == tavDirectoryEdit1)
            widget->setGeometry(geometry.adjusted(0, 0, extra, 0));
        else
            widget->setGeometry(geometry.translated(extra, 0));
    }
}

bool TtavForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget()) {
        if (event->type() == QEvent::Resize) {
            placeListing();
            followWidth();
        }
        if (event->type() == QEvent::LayoutRequest) arrangeForFont();
    } else if (watched == tavDirectoryEdit1) {
        if (folderBoxDropEvent(event)) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TtavForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        if (tavLabel1) arrangeForFont();
    }
}
