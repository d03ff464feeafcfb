// The folder box's help while a path is typed, on a scripted tree: completion that
// one hung folder never holds back for the others, matches found past any count of
// sub-folders, Tab and Enter taking the offered folder, sub-folders offered right
// after a "/", and the recent folders' list, which can be cleared.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedEnumeration.h"
#include "window/input/FileSystemQueries.h"
#include "window/input/FolderBox.h"

namespace {

constexpr char kTree[] =
    "d university\nd university/law\nd university/medicine\nd unicorn\nd other\n"
    "d other/sub\nd other/sun\nd other/x\nd hung\nd hung/aa\nf uniform.txt\n";

}  // namespace

class FolderBoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> host_;
    FolderBox* box_ = nullptr;
    QLineEdit* after_ = nullptr;  // the next control in the keyboard order
    std::shared_ptr<tavrin::test::ScriptedEnumeration> fake_;

    // A box over `tree`, shown and focused, with a line edit after it.
    void open(const std::string& tree = kTree) {
        fake_ = std::make_shared<tavrin::test::ScriptedEnumeration>(tree);
        tavrin::FileSystemQueries::SetEnumerationFactory(
            [fake = fake_] { return fake->forWorker(); });
        host_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host_.get());
        box_ = new FolderBox(host_.get());
        after_ = new QLineEdit(host_.get());
        layout->addWidget(box_);
        layout->addWidget(after_);
        host_->resize(500, 100);
        host_->show();
        QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
        QApplication::setActiveWindow(host_.get());
        box_->setFocus();
        QTRY_VERIFY(box_->hasFocus());
    }

    QCompleter* completer() const { return box_->completer(); }
    QAbstractItemView* offered() const { return completer()->popup(); }

    // Where the keyboard's events go: the open list, as with a real keyboard, or the box.
    QWidget* keys() const {
        QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup : box_;
    }
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(keys(), c.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(keys(), key, modifiers);
    }
    void retype(const QString& text) {
        press(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }
    // The folders offered, as shown.
    QStringList offeredTexts() const {
        QStringList texts;
        for (int row = 0; row < completer()->completionCount(); ++row) {
            completer()->setCurrentRow(row);
            texts << completer()->currentCompletion();
        }
        return texts;
    }

  private slots:
    void cleanup() {
        if (fake_) fake_->releaseHeld();
        host_.reset();
        tavrin::FileSystemQueries::SetEnumerationFactory({});
        QTRY_COMPARE(tavrin::FileSystemQueries::RunningThreads(), 0);
        fake_.reset();
    }

    // While one folder's read hangs (a share that stopped answering), typing more in
    // it asks it nothing more, another folder's sub-folders come at once, and the
    // hung folder's late answer is dropped. However many hung folders are typed,
    // the box's threads stay few.
    void hungFolderHoldsBackNoOther() {
        open();
        fake_->holdOpensOf("hung");
        type(QStringLiteral("/fake/hung/a"));
        QTRY_COMPARE(fake_->heldCount(), 1);
        type(QStringLiteral("ab"));
        press(Qt::Key_Backspace);
        QTest::qWait(50);
        QCOMPARE(fake_->heldCount(), 1);
        retype(QStringLiteral("/fake/other/s"));
        QTRY_VERIFY(offered()->isVisible());
        QCOMPARE(offeredTexts(), (QStringList{"/fake/other/sub", "/fake/other/sun"}));
        QCOMPARE(fake_->heldCount(), 1);  // the hung folder still hangs

        const std::string moreHung = "hung/aa";
        fake_->holdOpensOf(moreHung);
        retype(QStringLiteral("/fake/hung/aa/"));
        QTest::qWait(50);
        QVERIFY(tavrin::FileSystemQueries::RunningThreads() <= FolderBox::kCompletionThreads);

        fake_->releaseHeld();
        QTRY_COMPARE(tavrin::FileSystemQueries::RunningThreads(), 0);
        QCoreApplication::processEvents();
        retype(QStringLiteral("/fake/other/su"));
        QTRY_VERIFY(offered()->isVisible());
        QCOMPARE(offeredTexts(), (QStringList{"/fake/other/sub", "/fake/other/sun"}));
        QCOMPARE(fake_->misuses(), std::vector<std::string>{});
        QTRY_COMPARE(fake_->openHandles(), 0);
    }

    // The typed part of the name is matched while the folder is read: in a folder of
    // 20,000 sub-folders, those typed are offered wherever they stand, and at most
    // kMostCompletions are.
    void matchesPastAnyCount() {
        std::string tree;
        for (int i = 0; i < 20000; ++i) tree += "d sub_" + std::to_string(i) + "\n";
        open(tree);
        type(QStringLiteral("/fake/sub_1999"));
        QTRY_VERIFY(offered()->isVisible());
        QStringList expected{"/fake/sub_1999"};
        for (int i = 0; i < 10; ++i) expected << QStringLiteral("/fake/sub_1999%1").arg(i);
        QCOMPARE(offeredTexts(), expected);
        retype(QStringLiteral("/fake/sub_"));
        QTRY_COMPARE(completer()->completionCount(), int(FolderBox::kMostCompletions));
    }

    // Tab takes the folder offered (the highlighted one, else the first), and the box
    // keeps the focus; "/" then offers its sub-folders.
    void tabTakesTheOffered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("downs");  // Down presses in the list before Tab
        QTest::addColumn<QString>("taken");
        QTest::newRow("the one offered") << "univ" << 0 << "/fake/university";
        QTest::newRow("the first of two") << "uni" << 0 << "/fake/unicorn";
        QTest::newRow("the one highlighted") << "uni" << 2 << "/fake/university";
    }

    void tabTakesTheOffered() {
        QFETCH(QString, typed);
        QFETCH(int, downs);
        QFETCH(QString, taken);
        open();
        type(QStringLiteral("/fake/") + typed);
        QTRY_VERIFY(offered()->isVisible());
        for (int i = 0; i < downs; ++i) press(Qt::Key_Down);
        press(Qt::Key_Tab);
        QCOMPARE(box_->text(), taken);
        QTRY_VERIFY(!offered()->isVisible());
        QVERIFY(box_->hasFocus());
        QVERIFY(!after_->hasFocus());
        if (taken.endsWith(QLatin1String("university"))) {
            type(QStringLiteral("/"));
            QTRY_VERIFY(offered()->isVisible());
            QCOMPARE(offeredTexts(),
                     (QStringList{"/fake/university/law", "/fake/university/medicine"}));
        }
        // With nothing offered, Tab goes on to the next control.
        retype(QStringLiteral("zzz"));
        press(Qt::Key_Tab);
        QTRY_VERIFY(after_->hasFocus());
    }

    // Enter on an offered folder only takes it; the next Enter lists (returnPressed,
    // which the window's List follows). With nothing highlighted, Enter lists.
    void enterTakesTheOfferedThenLists() {
        open();
        QSignalSpy lists(box_, &QLineEdit::returnPressed);
        type(QStringLiteral("/fake/univ"));
        QTRY_VERIFY(offered()->isVisible());
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QCOMPARE(box_->folderBytes(), QByteArray("/fake/university"));
        QTRY_VERIFY(!offered()->isVisible());
        QCOMPARE(lists.count(), 0);
        press(Qt::Key_Return);
        QCOMPARE(lists.count(), 1);
        QCOMPARE(box_->folderBytes(), QByteArray("/fake/university"));

        retype(QStringLiteral("/fake/o"));
        QTRY_VERIFY(offered()->isVisible());
        press(Qt::Key_Enter);
        QCOMPARE(lists.count(), 2);
        QCOMPARE(box_->folderBytes(), QByteArray("/fake/o"));
    }

    // Right after a "/", the folder's sub-folders are offered (hidden ones once a dot
    // is typed), as after a letter.
    void slashOffersSubFolders() {
        open(std::string(kTree) + "d .config\n");
        type(QStringLiteral("/fake/"));
        QTRY_VERIFY(offered()->isVisible());
        QCOMPARE(offeredTexts(),
                 (QStringList{"/fake/hung", "/fake/other", "/fake/unicorn", "/fake/university"}));
        type(QStringLiteral("other/"));
        QTRY_COMPARE(offeredTexts(),
                     (QStringList{"/fake/other/sub", "/fake/other/sun", "/fake/other/x"}));
        retype(QStringLiteral("/fake/."));
        QTRY_COMPARE(offeredTexts(), QStringList{"/fake/.config"});
    }

    // The list of recent folders ends in "Clear Recent Folders", reached by keyboard:
    // it empties the list, and Down then opens none.
    void clearRecentFolders() {
        open();
        box_->setRecentFolders({"/fake/other", "/fake/hung"});
        press(Qt::Key_Down);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("tavRecentFolders"));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3]->objectName(), QStringLiteral("tavClearRecentFolders"));
        QCOMPARE(actions[3]->text(), QStringLiteral("&Clear Recent Folders"));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), actions[3]);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(box_->recentFolders(), std::vector<QByteArray>{});
        QCOMPARE(box_->text(), QString());
        press(Qt::Key_Down);
        QVERIFY(!QApplication::activePopupWidget());
        // Listing again fills it again.
        box_->noteListed("/fake/other");
        QCOMPARE(box_->recentFolders(), std::vector<QByteArray>{"/fake/other"});
    }
};

QTEST_MAIN(FolderBoxTest)
#include "test_folder_box.moc"
