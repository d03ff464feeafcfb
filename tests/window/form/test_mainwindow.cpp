// The main window as it first appears: controls, keyboard order, resizing, the
// check group's columns, the folder browser and hints. Geometry over fonts and
// sizes: test_mainwindow_layout.cpp; the "Show:" drop-down: test_mainwindow_show_box.cpp.
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/input/FolderBrowser.h"
#include "window/view/OutputView.h"

namespace {

// A caption as the user reads it: without the mnemonic marks ("&&" shows one "&").
QString shownCaption(QString caption) {
    // The doubled marks are parked as \x01 first, because removing single marks would otherwise
    // delete them too. "Cut && &Paste" becomes "Cut \x01 &Paste", then "Cut \x01 Paste", and ends
    // as "Cut & Paste".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

}  // namespace

// Drives a real window and checks what a user sees or reaches in it. Qt Test calls init() before
// each test or data row and cleanup() after it, so a resize or typed text in one test does not
// carry over to the next. A slot ending in _data supplies the rows that the slot of the same stem
// fetches by column name. Controls are looked up by object name, so those names are part of what
// the tests rely on, and tests that need focus count on init() leaving the window active.
class MainWindowTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    QStatusBar* statusBar() const { return control<QStatusBar>("tavStatusBar"); }
    QComboBox* combo() const { return control<QComboBox>("tavComboBox1"); }
    // A missing group gives an empty list instead of a crash here, so callers compare the size
    // with 4 before they index into the result. Their column checks also rely on the list running
    // from left to right, which checkGroupItems() confirms.
    QList<QCheckBox*> groupItems() const {
        auto* group = control<QGroupBox>("tavCheckGroup2");
        return group ? group->findChildren<QCheckBox*>() : QList<QCheckBox*>();
    }

  private slots:
    // The wait matters for the focus checks: QApplication::focusWidget() reports nothing until the
    // window is active. If the wait fails, Qt Test marks the test failed and does not run its
    // body.
    void init() {
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        closeWindow();
        // folderBrowser() installs a chooser that refers to that test's local variables. It has to
        // be dropped here, not at the end of that test, because a failed QCOMPARE returns early
        // while cleanup() still runs.
        tavrin::SetFolderChooser({});
    }

    // The designed width, or as much more as the four boxes of the check group need
    // at the toolkit's default font (with its designed margins of 10 on both sides).
    int designedWidth() const {
        // With a group hint of 480 the sum is 500 and the designed 530 wins; with a hint of 560
        // the window opens 580 wide. Although declared among the slots, this is not run as a test,
        // since Qt Test takes only slots that return void.
        return std::max(530, 20 + control<QGroupBox>("tavCheckGroup2")->minimumSizeHint().width());
    }

    void windowFrame() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Tavrin Utility 2"));
        // geometry() leaves out the title bar and borders, so the 50, 50 is the position of the
        // client area and the check does not depend on how thick the desktop draws its frame.
        QCOMPARE(form_->geometry(), QRect(50, 50, designedWidth(), 400));
        // At the toolkit's default font the designed size keeps every control whole.
        QVERIFY(form_->minimumWidth() <= designedWidth() && form_->minimumHeight() <= 400);
        const Qt::WindowFlags flags = form_->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        // menuWidget() only reports what is there. Asking menuBar() instead would create an empty
        // menu bar and so change the window under test.
        QVERIFY(!form_->menuWidget());
        // The main window's buttons: a dialog of its own (Columns) has its OK.
        for (auto* button : form_->findChildren<QPushButton*>()) {
            // findChildren() searches the whole object tree and so also reaches buttons inside
            // dialogs owned by the window; comparing window() keeps just those placed on the form
            // itself.
            if (button->window() != form_.get()) continue;
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
    }

    void initialState() {
        QCOMPARE(statusBar()->currentMessage(),
                 QStringLiteral("Please choose a directory to list"));
        // The literal above pins the wording, and this line ties the shared constant to it. Later
        // tests can then compare with DefaultStatusText alone, and a changed constant is caught
        // here.
        QCOMPARE(statusBar()->currentMessage(), DefaultStatusText);
        QVERIFY(!statusBar()->isSizeGripEnabled());
        QVERIFY(control<QLineEdit>("tavDirectoryEdit1")->text().isEmpty());
        // QLineEdit stops at 32767 characters unless told otherwise, which would cut a longer path
        // without notice.
        QCOMPARE(control<QLineEdit>("tavDirectoryEdit1")->maxLength(),
                 std::numeric_limits<int>::max());
        QCOMPARE(control<OutputView>("tavMemo1")->lineCount(), 0);
        QCOMPARE(combo()->currentIndex(), 0);
        QCOMPARE(combo()->currentText(), QStringLiteral("Files"));
        QVERIFY(!control<QCheckBox>("tavCheckBox1")->isChecked());
        const QList<QCheckBox*> items = groupItems();
        QCOMPARE(items.size(), 4);
        for (QCheckBox* item : items) {
            QVERIFY(!item->isChecked());
            QVERIFY(item->isEnabled());
        }
        // tabOrder() starts from whatever has the focus, so its expected list holds only while the
        // folder box is focused first.
        QCOMPARE(QApplication::focusWidget(), control<QWidget>("tavDirectoryEdit1"));
        QVERIFY(boxes_.empty());
    }

    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("tavLabel1") << "tavLabel1"
                                   << "Directory:";
        QTest::newRow("tavLabel2") << "tavLabel2"
                                   << "Show:";
        QTest::newRow("tavList") << "tavList"
                                 << "List";
        QTest::newRow("tavCopy") << "tavCopy"
                                 << "Copy";
        QTest::newRow("tavAbout") << "tavAbout"
                                  << "About";
        QTest::newRow("tavQuit") << "tavQuit"
                                 << "Quit";
        QTest::newRow("tavCheckGroup2") << "tavCheckGroup2"
                                        << "Additional Options";
        QTest::newRow("tavCheckBox1") << "tavCheckBox1"
                                      << "Scan Sub-folders";
    }

    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QWidget* widget = form_->findChild<QWidget*>(name);
        QVERIFY(widget);
        // Stays empty when the widget is none of the three kinds below, and the comparison then
        // fails because each row expects some text. QAbstractButton covers both the push buttons
        // and the check box; a group box is not a button and keeps its caption in title().
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(widget)) shown = shownCaption(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown = shownCaption(button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = shownCaption(group->title());
        QCOMPARE(shown, caption);
    }

    void checkGroupItems() {
        const QList<QCheckBox*> items = groupItems();
        QCOMPARE(items.size(), 4);
        QStringList captions;
        for (QCheckBox* item : items) captions << shownCaption(item->text());
        QCOMPARE(captions, QStringList({"Show Full Path", "Show File Size",
                                        "Show Modification Date", "Sort by Name"}));
        // Item order is left to right.
        QVERIFY(items[0]->x() < items[1]->x() && items[1]->x() < items[2]->x() &&
                items[2]->x() < items[3]->x());
    }

    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("buddy");
        QTest::newRow("Directory") << "tavLabel1"
                                   << "tavDirectoryEdit1";
        QTest::newRow("Show") << "tavLabel2"
                              << "tavComboBox1";
    }

    void labels() {
        QFETCH(QString, name);
        QFETCH(QString, buddy);
        auto* label = form_->findChild<QLabel*>(name);
        QVERIFY(label);
        QVERIFY(label->font().bold());
        // The buddy is the widget that receives the focus when the label's mnemonic key is
        // pressed, so a wrong one would send the keyboard user to another control.
        QCOMPARE(label->buddy(), form_->findChild<QWidget*>(buddy));
        QVERIFY(!label->autoFillBackground());
    }

    void accessibleNames() {
        QVERIFY(!control<QToolButton>("tavDirectoryEdit1Button")->accessibleName().isEmpty());
        QVERIFY(!control<OutputView>("tavMemo1")->accessibleName().isEmpty());
    }

    void outputArea() {
        auto* memo = control<OutputView>("tavMemo1");
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // The focus policy is a set of flags, so the two ways in are tested apart: Tab passes over
        // the listing, which is why tabOrder() does not name it, while a click can still focus it.
        QVERIFY(!(memo->focusPolicy() & Qt::TabFocus));
        QVERIFY(memo->focusPolicy() & Qt::ClickFocus);
    }

    void statusBarGeometry() {
        const QRect bar = tavrin::test::ClientRect(form_.get(), statusBar());
        // The bar is 23 high unless its font needs more. A hint of 20 gives 23 and a top edge at
        // 400 - 23 = 377; a hint of 27 gives 27 and a top edge at 373.
        QCOMPARE(bar.height(), std::max(23, statusBar()->sizeHint().height()));
        QCOMPARE(bar, QRect(0, 400 - bar.height(), designedWidth(), bar.height()));
    }

    void checkGroupColumns() {
        auto* group = control<QGroupBox>("tavCheckGroup2");
        const QList<QCheckBox*> items = groupItems();
        QCOMPARE(items.size(), 4);
        const QRect inner = group->contentsRect().adjusted(6, 0, -6, 0);
        QCOMPARE(items[0]->x(), inner.left());
        // A column ends where the next box starts. The last has no neighbour, so it ends one past
        // the inner edge, because QRect::right() names the last pixel inside: left 6 and width 500
        // give right() 505 and an end of 506.
        const std::vector<int> columnEnds{items[1]->x(), items[2]->x(), items[3]->x(),
                                          inner.right() + 1};
        int naturalTotal = 0;
        for (QCheckBox* item : items) naturalTotal += item->sizeHint().width();
        // Columns share the inner width in proportion to what their boxes ask for. Hints of 100,
        // 80, 140 and 80 add up to 400; in an inner width of 500 the factor is 1.25 and the
        // columns are 125, 100, 175 and 100 wide. Positions are whole pixels, hence the tolerance
        // of 1 below.
        const double factor = double(inner.width()) / naturalTotal;
        for (int i = 0; i < 4; ++i) {
            const int column = columnEnds[i] - items[i]->x();
            const double expected = items[i]->sizeHint().width() * factor;
            QVERIFY2(
                std::abs(column - expected) <= 1.0,
                qPrintable(QStringLiteral("column %1: %2 vs %3").arg(i).arg(column).arg(expected)));
            // Each box fits its column and inside the group, centred in the row.
            QVERIFY(items[i]->width() >= items[i]->sizeHint().width());
            QVERIFY(items[i]->geometry().right() < columnEnds[i]);
            QVERIFY(QRect(QPoint(0, 0), group->size()).contains(items[i]->geometry()));
            // Centred on the row, unless that would push it out of the group's bottom edge.
            const int centreOffset = items[i]->geometry().center().y() - inner.center().y();
            QVERIFY2(
                std::abs(centreOffset) <= 1 || items[i]->geometry().bottom() == group->height() - 1,
                qPrintable(QString::number(centreOffset)));
        }
    }

    void tabOrder() {
        // The folder box stands at both ends so that the step wrapping round from the last control
        // is checked too: twelve names, eleven key presses.
        const QStringList expected{"tavDirectoryEdit1",
                                   "tavList",
                                   "tavCopy",
                                   "tavAbout",
                                   "tavQuit",
                                   "tavCheckGroup2Item0",
                                   "tavCheckGroup2Item1",
                                   "tavCheckGroup2Item2",
                                   "tavCheckGroup2Item3",
                                   "tavComboBox1",
                                   "tavCheckBox1",
                                   "tavDirectoryEdit1"};
        QStringList forward;
        forward << QApplication::focusWidget()->objectName();
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(forward, expected);

        // The walk back starts where the forward one ended, on the folder box again, so the same
        // list read in reverse is the right answer without moving the focus in between.
        QStringList backward;
        backward << QApplication::focusWidget()->objectName();
        for (int i = 1; i < expected.size(); ++i) {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
            // set.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget()->objectName();
        }
        QStringList reversed(expected.rbegin(), expected.rend());
        QCOMPARE(backward, reversed);
    }

    // The listing follows the window's size down to its minimum; the folder box
    // widens with the window, the browse button and the four buttons moving with its
    // right end; narrower than it opened, the "Additional Options" wrap into more
    // rows, the listing starting lower; every other control keeps its place and
    // size; the status bar stays at the bottom at full width.
    void resizeMovesOnlyTheListingAndStatusBar_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(800, 600);
        // With a wide default font the window may open wider than 530. This row then makes it
        // narrower as well as taller, and the wrapping branch of the test applies.
        QTest::newRow("taller") << QSize(530, 700);
        QTest::newRow("wider") << QSize(900, 400);
        QTest::newRow("smaller: stops at the minimum") << QSize(300, 200);
    }

    void resizeMovesOnlyTheListingAndStatusBar() {
        QFETCH(QSize, size);
        auto* memo = control<OutputView>("tavMemo1");
        std::vector<std::pair<QWidget*, QRect>> before;
        for (auto* widget : form_->centralWidget()->findChildren<QWidget*>()) {
            // Left out are separate windows among the descendants, which have no fixed place on
            // the form, and the listing with its inner parts, which is meant to change and is
            // measured on its own at the end.
            if (widget->isWindow() || widget == memo || memo->isAncestorOf(widget)) continue;
            before.emplace_back(widget, tavrin::test::ClientRect(form_.get(), widget));
        }
        // Keeps the comparison loop from passing merely because few or no widgets were collected.
        QVERIFY(before.size() >= 11);
        // Width and height are limited separately: with a minimum of 480 by 320, a request for 300
        // by 200 should end at 480 by 320, and one for 900 by 200 at 900 by 320.
        const QSize expected = size.expandedTo(form_->minimumSize());
        QVERIFY(form_->minimumSize().isValid());
        const int startWidth = form_->width();  // as laid out for the font
        form_->resize(size);
        // A resize may take effect only after events have been handled, so this keeps the event
        // loop running until the size arrives or the wait times out. Measuring sooner could read
        // the old layout.
        QTRY_COMPARE(form_->size(), expected);
        auto* folderBox = control<QWidget>("tavDirectoryEdit1");
        const std::vector<QWidget*> moving{
            control<QWidget>("tavDirectoryEdit1Button"), control<QWidget>("tavList"),
            control<QWidget>("tavCopy"), control<QWidget>("tavAbout"), control<QWidget>("tavQuit")};
        // Growth from 530 to 800 gives 270, added to the folder box's width and to the position of
        // the buttons beside it. When the window shrinks this is 0, so those controls are expected
        // exactly where they were.
        const int extra = std::max(0, expected.width() - startWidth);
        auto* group = control<QGroupBox>("tavCheckGroup2");
        const bool narrower = expected.width() < startWidth;
        for (const auto& [widget, rect] : before) {
            if (folderBox->isAncestorOf(widget)) continue;  // the box's own parts
            if (narrower && (widget == group || group->isAncestorOf(widget))) {
                // Wrapped: no wider than the window leaves, no lower than it was.
                const QRect now = tavrin::test::ClientRect(form_.get(), widget);
                QVERIFY2(now.right() < expected.width(), qPrintable(widget->objectName()));
                if (widget == group) QVERIFY(now.height() >= rect.height());
                continue;
            }
            QRect wanted = rect;
            if (widget == folderBox) wanted.setWidth(rect.width() + extra);
            if (std::find(moving.begin(), moving.end(), widget) != moving.end())
                wanted.translate(extra, 0);
            QCOMPARE(tavrin::test::ClientRect(form_.get(), widget), wanted);
        }
        const QRect bar = tavrin::test::ClientRect(form_.get(), statusBar());
        QCOMPARE(bar, QRect(0, expected.height() - bar.height(), expected.width(), bar.height()));
        // The listing spans the width from below the options to the status bar's top row.
        const QRect listing = tavrin::test::ClientRect(form_.get(), memo);
        // bottom() is the group's last pixel row, so adding 9 leaves 8 empty rows: a group ending
        // at row 120 puts the listing's top at row 129.
        QCOMPARE(listing.top(), tavrin::test::ClientRect(form_.get(), group).bottom() + 9);
        QCOMPARE(listing.left(), 0);
        QCOMPARE(listing.width(), expected.width());
        // Both values name a pixel row, so the listing's last row shares the bar's first. In a
        // window 600 high with a bar of 23, both are row 577.
        QCOMPARE(listing.bottom(), bar.top());
        QVERIFY(listing.height() >= memo->minimumSizeHint().height());
    }

    void listingGrowsWithTheWindow() {
        auto* memo = control<OutputView>("tavMemo1");
        const QSize small = memo->size();
        form_->resize(form_->width() + 200, form_->height() + 150);
        QTRY_COMPARE(memo->size(), small + QSize(200, 150));
        // The new size is worked out from the current one, so the wait above has to finish first;
        // otherwise the window would not come back to the size it started with.
        form_->resize(form_->width() - 200, form_->height() - 150);
        QTRY_COMPARE(memo->size(), small);
    }

    void folderBrowser_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");  // empty: cancelled
        QTest::addColumn<QString>("expected");
        QTest::newRow("cancel keeps text") << "/some/typed path"
                                           << ""
                                           << "/some/typed path";
        QTest::newRow("cancel keeps empty box") << ""
                                                << ""
                                                << "";
        QTest::newRow("ok replaces text") << "/old"
                                          << "/chosen/folder"
                                          << "/chosen/folder";
        QTest::newRow("ok fills empty box") << ""
                                            << "/tmp"
                                            << "/tmp";
    }

    void folderBrowser() {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        int calls = 0;
        QString title;
        QString start;
        QWidget* owner = nullptr;
        // Stands in for the folder dialog, which would otherwise wait for a user. It notes what it
        // was given and returns the row's answer at once, so the checks can follow the click
        // directly.
        tavrin::SetFolderChooser([&](QWidget* o, const QString& t, const QString& s) {
            ++calls;
            owner = o;
            title = t;
            start = s;
            return answer;
        });
        auto* edit = control<QLineEdit>("tavDirectoryEdit1");
        edit->setText(typed);
        QTest::mouseClick(control<QToolButton>("tavDirectoryEdit1Button"), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(owner, form_.get());
        QCOMPARE(title, QStringLiteral("Select Folder To List"));
        // The typed text is passed on as the starting folder unchanged, even when it is empty.
        QCOMPARE(start, typed);
        QCOMPARE(edit->text(), expected);
        QCOMPARE(statusBar()->currentMessage(), DefaultStatusText);
    }

    void hints_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("hint");
        QTest::newRow("List") << "tavList"
                              << "List the contents of the selected folder";
        QTest::newRow("Copy") << "tavCopy"
                              << "Copy the folder listing to the clipboard";
        QTest::newRow("About") << "tavAbout"
                               << "About Tavrin Utility";
        QTest::newRow("Quit") << "tavQuit"
                              << "Quit Tavrin Utility";
    }

    void hints() {
        QFETCH(QString, button);
        QFETCH(QString, hint);
        auto* target = form_->findChild<QPushButton*>(button);
        QVERIFY(target);
        // The event is sent straight to the button, so the result does not depend on where the
        // real mouse pointer happens to be.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(target, &enter);
        QCOMPARE(statusBar()->currentMessage(), hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target, &leave);
        QCOMPARE(statusBar()->currentMessage(), DefaultStatusText);
        // The same words for keyboard and screen-reader users.
        QCOMPARE(target->toolTip(), hint);
        QCOMPARE(target->accessibleDescription(), hint);
        // Hovering must not act as a press: the row for Quit would have closed the window and the
        // row for About would have opened a box.
        QVERIFY(form_->isVisible());
        QVERIFY(boxes_.empty());
    }

    void hintFollowsTheMouseAcrossButtons() {
        auto* list = control<QPushButton>("tavList");
        auto* copy = control<QPushButton>("tavCopy");
        QEnterEvent enterList(QPointF(5, 5), QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(list, &enterList);
        QEvent leave(QEvent::Leave);
        // Qt tells the old widget that the mouse left before it tells the new one that it entered.
        // The reset to the default text therefore comes first and must not wipe out the hint of
        // the second button.
        QApplication::sendEvent(list, &leave);
        QEnterEvent enterCopy(QPointF(5, 5), QPointF(5, 5), copy->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(copy, &enterCopy);
        QCOMPARE(statusBar()->currentMessage(),
                 QStringLiteral("Copy the folder listing to the clipboard"));
    }

    // Only the hints write the status bar: status tips from elsewhere are dropped.
    void statusTipsDoNotReachTheStatusBar() {
        // An unhandled status tip travels up through the parents to the main window, where
        // QMainWindow by default writes it to the status bar.
        QStatusTipEvent tip(QStringLiteral("something else"));
        QApplication::sendEvent(control<QLineEdit>("tavDirectoryEdit1"), &tip);
        QCOMPARE(statusBar()->currentMessage(), DefaultStatusText);
        // An empty tip is a case of its own: shown in the usual way it would clear the bar,
        // leaving no text instead of a wrong one.
        QStatusTipEvent empty{QString()};
        QApplication::sendEvent(control<OutputView>("tavMemo1"), &empty);
        QCOMPARE(statusBar()->currentMessage(), DefaultStatusText);
    }
};

// Supplies main() with a QApplication, which widgets need before they can be created. The
// generated moc file is included after it because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_mainwindow.moc"
