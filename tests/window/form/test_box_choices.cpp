// "Don't show this again" on the boxes that say no more than the status bar: the
// "Listing Complete" box of a listing without anything to add to its count, and
// the "Copy Complete" box. Offered, not ticked, from the first start; once ticked
// the box is left out and the status bar tells; it is remembered as an option; the
// status bar's context menu turns it back. Boxes with more to say always come.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <memory>

#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/form/MainWindow.h"
#include "window/settings/RememberedSettings.h"

class BoxChoicesTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;

    void list() { listFolder(QString::fromStdString(tree_->root())); }
    void copy() { QTest::mouseClick(control<QPushButton>("tavCopy"), Qt::LeftButton); }
    // Runs the command `which` ("list" or "copy").
    void run(const QString& which) {
        if (which == QStringLiteral("list")) {
            list();
        } else {
            copy();
        }
    }

  private slots:
    void init() {
        tree_ = std::make_unique<tavrin::test::TestTree>("f a.txt 1\nf b.txt 1\nf c.txt 1\n");
        openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        closeWindow();
        tree_.reset();
    }

    void boxes_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("choice");  // the control holding it
        QTest::addColumn<QString>("status");  // after the command once its box is left out
        QTest::newRow("listing") << "list"
                                 << "Listing Complete"
                                 << "tavQuietListingComplete"
                                 << "3 entries listed";
        QTest::newRow("copy") << "copy"
                              << "Copy Complete"
                              << "tavQuietCopyComplete"
                              << "3 entries copied to the clipboard";
    }

    // The box comes, offering the choice not ticked; ticked, the next time there is
    // no box and the status bar says the outcome; untouched, the box comes again.
    void boxes() {
        QFETCH(QString, command);
        QFETCH(QString, caption);
        QFETCH(QString, choice);
        QFETCH(QString, status);
        auto* chosen = control<QCheckBox>(qPrintable(choice));
        QVERIFY(chosen);
        QVERIFY(chosen->isHidden());
        QVERIFY(!chosen->isChecked());
        if (command == QStringLiteral("copy")) list();
        boxes_.clear();

        run(command);
        QCOMPARE(boxCaptions(), QStringList{caption});
        QVERIFY(boxes_[0].offeredDontShowAgain);
        run(command);  // left as it was: the box again
        QCOMPARE(boxCaptions(), (QStringList{caption, caption}));
        QVERIFY(!chosen->isChecked());

        boxTicksDontShowAgain_ = true;
        run(command);
        QVERIFY(chosen->isChecked());
        boxes_.clear();
        run(command);
        QCOMPARE(boxCaptions(), QStringList{});
        QCOMPARE(statusText(), status);
        QCOMPARE(listing()->lineCount(), 3);  // the listing as it always is

        // Remembered with the other options.
        const QString key = command == QStringLiteral("list")
                                ? QStringLiteral("quietListingComplete")
                                : QStringLiteral("quietCopyComplete");
        QCOMPARE(tavrin::WindowSettingsSnapshot(*form_).values.at(key), QByteArray("true"));
    }

    // A listing whose box says more than its count always has its box, and offers
    // no choice; so does "Nothing to Copy".
    void boxesWithMoreToSayStay() {
        control<QCheckBox>("tavQuietListingComplete")->setChecked(true);
        control<QCheckBox>("tavQuietCopyComplete")->setChecked(true);
        tavrin::test::TestTree empty;
        listFolder(QString::fromStdString(empty.root()));
        QCOMPARE(boxCaptions(), QStringList{"Listing Complete"});
        QVERIFY(boxes_[0].text.contains(QStringLiteral("The folder is empty")));
        QVERIFY(!boxes_[0].offeredDontShowAgain);
        copy();
        QCOMPARE(boxCaptions(), (QStringList{"Listing Complete", "Nothing to Copy"}));
        QVERIFY(!boxes_[1].offeredDontShowAgain);
    }

    // The status bar's context menu holds each choice; unticking one brings its box back.
    void statusBarMenuTurnsItBack() {
        auto* chosen = control<QCheckBox>("tavQuietListingComplete");
        chosen->setChecked(true);
        list();
        QCOMPARE(boxCaptions(), QStringList{});
        auto* bar = control<QStatusBar>("tavStatusBar");
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                bar->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(bar, &event);
        QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("boxChoicesMenu"));
        QVERIFY(menu);
        auto* action = menu->findChild<QAction*>(QStringLiteral("tavQuietListingCompleteAction"));
        QVERIFY(action);
        QVERIFY(action->isChecked());
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("tavQuietCopyCompleteAction")));
        action->trigger();
        QVERIFY(!chosen->isChecked());
        menu->close();
        list();
        QCOMPARE(boxCaptions(), QStringList{"Listing Complete"});
    }
};

QTEST_MAIN(BoxChoicesTest)
#include "test_box_choices.moc"
