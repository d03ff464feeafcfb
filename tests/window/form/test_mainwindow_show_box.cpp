// The main window's "Show:" drop-down: its items, text typed into it (never matched
// against the items nor inserted), the caret while typing, and an item chosen
// again with the arrow keys or from its list; Tab into it selects its text.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "tests/support/WindowFixture.h"
#include "window/form/MainWindow.h"

class MainWindowShowBoxTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    QComboBox* combo() const { return control<QComboBox>("tavComboBox1"); }

  private slots:
    void init() {
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() { closeWindow(); }

    void tabIntoDropDownSelectsItsText() {
        control<QCheckBox>("tavCheckGroup2Item3")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), combo());
        QCOMPARE(combo()->lineEdit()->selectedText(), QStringLiteral("Files"));
    }

    void dropDownSettings() {
        QVERIFY(combo()->isEditable());
        QCOMPARE(combo()->count(), 3);
        QCOMPARE(combo()->itemText(0), QStringLiteral("Files"));
        QCOMPARE(combo()->itemText(1), QStringLiteral("Folders"));
        QCOMPARE(combo()->itemText(2), QStringLiteral("Files and Folders"));
        QCOMPARE(combo()->maxVisibleItems(), 8);
        QCOMPARE(combo()->insertPolicy(), QComboBox::NoInsert);
        QVERIFY(!combo()->completer());
    }

    // Typing deselects the item; neither Return nor leaving the box matches the
    // typed text against the items or inserts it. (Return lists, as List does:
    // here with no folder chosen.)
    void dropDownTypedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("pressReturn");
        QTest::addColumn<bool>("leave");
        QTest::newRow("free text") << "abc" << false << false;
        QTest::newRow("an item's caption") << "Folders" << false << false;
        QTest::newRow("an item's caption, Return") << "Folders" << true << false;
        QTest::newRow("an item's caption, focus leaves") << "Files and Folders" << false << true;
        QTest::newRow("free text, Return") << "anything" << true << false;
        QTest::newRow("the selected item's caption") << "Files" << true << true;
    }

    void dropDownTypedText() {
        QFETCH(QString, typed);
        QFETCH(bool, pressReturn);
        QFETCH(bool, leave);
        combo()->setFocus(Qt::TabFocusReason);
        QVERIFY(combo()->hasFocus());
        QTest::keyClicks(combo(), typed);  // replaces the selected "Files"
        QCOMPARE(combo()->currentIndex(), -1);
        QCOMPARE(combo()->currentText(), typed);
        if (pressReturn) QTest::keyClick(combo(), Qt::Key_Return);
        if (leave) control<QCheckBox>("tavCheckBox1")->setFocus(Qt::TabFocusReason);
        QCOMPARE(combo()->currentIndex(), -1);
        QCOMPARE(combo()->currentText(), typed);
        QCOMPARE(combo()->count(), 3);
        QCOMPARE(boxCaptions(), pressReturn ? QStringList{"Choose A Folder"} : QStringList{});
    }

    void dropDownTypingKeepsCaret() {
        combo()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo(), Qt::Key_End);
        QTest::keyClick(combo(), Qt::Key_Left);
        QTest::keyClick(combo(), 'X');
        QCOMPARE(combo()->currentText(), QStringLiteral("FileXs"));
        QCOMPARE(combo()->lineEdit()->cursorPosition(), 5);
        QTest::keyClick(combo(), 'Y');
        QCOMPARE(combo()->currentText(), QStringLiteral("FileXYs"));
        QCOMPARE(combo()->currentIndex(), -1);
    }

    void dropDownItemChosenAgain_data() {
        QTest::addColumn<int>("downPresses");
        QTest::addColumn<int>("index");
        QTest::newRow("arrow down once") << 1 << 0;
        QTest::newRow("arrow down twice") << 2 << 1;
        QTest::newRow("arrow down three times") << 3 << 2;
    }

    void dropDownItemChosenAgain() {
        QFETCH(int, downPresses);
        QFETCH(int, index);
        combo()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(combo(), QStringLiteral("typed"));
        QCOMPARE(combo()->currentIndex(), -1);
        for (int i = 0; i < downPresses; ++i) QTest::keyClick(combo(), Qt::Key_Down);
        QCOMPARE(combo()->currentIndex(), index);
        QCOMPARE(combo()->currentText(), combo()->itemText(index));
    }

    void dropDownChosenFromList() {
        combo()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(combo(), QStringLiteral("typed"));
        QCOMPARE(combo()->currentIndex(), -1);
        combo()->showPopup();
        QAbstractItemView* list = combo()->view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex item = list->model()->index(1, 0);
        list->setCurrentIndex(item);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(combo()->currentIndex(), 1);
        QCOMPARE(combo()->currentText(), QStringLiteral("Folders"));
    }
};

QTEST_MAIN(MainWindowShowBoxTest)
#include "test_mainwindow_show_box.moc"
