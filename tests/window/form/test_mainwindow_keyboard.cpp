// The main window from the keyboard alone: mnemonics, Enter in the folder box, the
// folder browser's keys, and F6 into the listing to select and copy.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/input/FolderBrowser.h"
#include "window/view/OutputView.h"

class MainWindowKeyboardTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    int browserCalls_ = 0;

    QWidget* focused() const { return QApplication::focusWidget(); }

    // Types `keys` where the focus is, as the user would.
    void press(QKeyCombination keys) {
        QTest::keyClick(focused(), keys.key(), keys.keyboardModifiers());
    }

  private slots:
    void init() {
        browserCalls_ = 0;
        tavrin::SetFolderChooser([this](QWidget*, const QString&, const QString&) {
            ++browserCalls_;
            return QStringLiteral("/chosen");
        });
        openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(focused(), folderBox());
    }

    void cleanup() {
        closeWindow();
        tavrin::SetFolderChooser({});
    }

    // Alt + the underlined letter reaches each control; no letter is used twice.
    void mnemonics_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("target");   // the control that gets the focus
        QTest::addColumn<QString>("toggled");  // the check box that toggles, if any
        QTest::addColumn<QString>("box");      // the message box the button shows, if any
        QTest::newRow("Alt+D: folder box") << int(Qt::Key_D) << "tavDirectoryEdit1"
                                           << ""
                                           << "";
        QTest::newRow("Alt+S: drop-down") << int(Qt::Key_S) << "tavComboBox1"
                                          << ""
                                          << "";
        QTest::newRow("Alt+F: Scan Sub-folders") << int(Qt::Key_F) << "tavCheckBox1"
                                                 << "tavCheckBox1"
                                                 << "";
        QTest::newRow("Alt+O: Additional Options") << int(Qt::Key_O) << "tavCheckGroup2Item0"
                                                   << ""
                                                   << "";
        QTest::newRow("Alt+P: Show Full Path") << int(Qt::Key_P) << "tavCheckGroup2Item0"
                                               << "tavCheckGroup2Item0"
                                               << "";
        QTest::newRow("Alt+Z: Show File Size") << int(Qt::Key_Z) << "tavCheckGroup2Item1"
                                               << "tavCheckGroup2Item1"
                                               << "";
        QTest::newRow("Alt+M: Show Modification Date") << int(Qt::Key_M) << "tavCheckGroup2Item2"
                                                       << "tavCheckGroup2Item2"
                                                       << "";
        QTest::newRow("Alt+N: Sort by Name") << int(Qt::Key_N) << "tavCheckGroup2Item3"
                                             << "tavCheckGroup2Item3"
                                             << "";
        QTest::newRow("Alt+L: List") << int(Qt::Key_L) << ""
                                     << ""
                                     << "Choose A Folder";
        QTest::newRow("Alt+C: Copy") << int(Qt::Key_C) << ""
                                     << ""
                                     << "Nothing to Copy";
        QTest::newRow("Alt+A: About") << int(Qt::Key_A) << ""
                                      << ""
                                      << "About Tavrin Utility 2";
    }

    void mnemonics() {
        QFETCH(int, key);
        QFETCH(QString, target);
        QFETCH(QString, toggled);
        QFETCH(QString, box);
        // Start away from the target.
        control<QWidget>("tavQuit")->setFocus(Qt::OtherFocusReason);
        press(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
        if (!target.isEmpty()) QTRY_COMPARE(focused(), form_->findChild<QWidget*>(target));
        if (!toggled.isEmpty()) QTRY_VERIFY(form_->findChild<QCheckBox*>(toggled)->isChecked());
        if (box.isEmpty()) {
            QVERIFY(boxes_.empty());
        } else {
            QTRY_COMPARE(boxes_.size(), std::size_t(1));
            QCOMPARE(boxes_[0].caption, box);
        }
    }

    void altQClosesTheWindow() {
        press(QKeyCombination(Qt::AltModifier, Qt::Key_Q));
        QTRY_VERIFY(!form_->isVisible());
    }

    // Every mnemonic letter is unique among the window's captions (a dialog of its
    // own, such as Columns, is a window of its own letters).
    void noMnemonicClashes() {
        QStringList captions;
        for (auto* label : form_->findChildren<QLabel*>())
            if (label->window() == form_.get()) captions << label->text();
        for (auto* button : form_->findChildren<QAbstractButton*>())
            if (button->window() == form_.get()) captions << button->text();
        captions << control<QGroupBox>("tavCheckGroup2")->title();
        QStringList letters;
        for (const QString& caption : captions) {
            const qsizetype at = caption.indexOf(QLatin1Char('&'));
            if (at < 0 || at + 1 >= caption.size()) continue;
            const QString letter = caption.mid(at + 1, 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(QStringLiteral("Alt+") + letter +
                                                           QStringLiteral(" twice: ") + caption));
            letters << letter;
        }
        QCOMPARE(letters.size(), 17);  // the window's 12 and the find bar's 5
    }

    void enterInTheFolderBoxLists() {
        tavrin::test::TestTree tree("f one.txt 1\nf two.txt 2\n");
        QTest::keyClicks(folderBox(), QString::fromStdString(tree.root()));
        QTest::keyClick(folderBox(), Qt::Key_Return);
        QTRY_COMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Listing Complete"));
        QCOMPARE(listing()->lineCount(), 2);
    }

    void enterInAnEmptyFolderBoxAsksForAFolder() {
        QTest::keyClick(folderBox(), Qt::Key_Enter);
        QTRY_COMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Choose A Folder"));
    }

    // The browser's keys: Ctrl+O anywhere in the window, F4 and Alt+Down in the
    // folder box only (elsewhere they are the drop-down's).
    void browserKeys_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<int>("calls");
        QTest::newRow("Ctrl+O in the folder box")
            << "tavDirectoryEdit1" << QKeyCombination(Qt::ControlModifier, Qt::Key_O) << 1;
        QTest::newRow("Ctrl+O on Scan Sub-folders")
            << "tavCheckBox1" << QKeyCombination(Qt::ControlModifier, Qt::Key_O) << 1;
        QTest::newRow("F4 in the folder box")
            << "tavDirectoryEdit1" << QKeyCombination(Qt::Key_F4) << 1;
        QTest::newRow("Alt+Down in the folder box")
            << "tavDirectoryEdit1" << QKeyCombination(Qt::AltModifier, Qt::Key_Down) << 1;
        QTest::newRow("F4 on List") << "tavList" << QKeyCombination(Qt::Key_F4) << 0;
    }

    void browserKeys() {
        QFETCH(QString, from);
        QFETCH(QKeyCombination, keys);
        QFETCH(int, calls);
        form_->findChild<QWidget*>(from)->setFocus(Qt::OtherFocusReason);
        press(keys);
        QCOMPARE(browserCalls_, calls);
        QCOMPARE(folderBox()->text(), calls ? QStringLiteral("/chosen") : QString());
    }

    // F6 moves into the listing and back to where the focus was; there the keys
    // select, and Ctrl+C copies the selection.
    void f6IntoTheListingSelectAndCopy() {
        tavrin::test::TestTree tree("f alpha.txt 1\nf beta.txt 2\nf gamma.txt 3\n");
        folderBox()->setText(QString::fromStdString(tree.root()));
        QTest::keyClick(folderBox(), Qt::Key_Return);
        QTRY_COMPARE(listing()->lineCount(), 3);
        QTRY_COMPARE(boxes_.size(), std::size_t(1));

        control<QWidget>("tavCheckBox1")->setFocus(Qt::OtherFocusReason);
        press(QKeyCombination(Qt::Key_F6));
        QCOMPARE(focused(), listing());
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_Home));
        press(QKeyCombination(Qt::ShiftModifier, Qt::Key_Down));
        press(QKeyCombination(Qt::ShiftModifier, Qt::Key_Down));
        const QString expected =
            listing()->lineText(0) + QLatin1Char('\n') + listing()->lineText(1) + QLatin1Char('\n');
        QCOMPARE(listing()->selectedText(), expected);
        QApplication::clipboard()->clear();
        press(QKeyCombination(Qt::ControlModifier, Qt::Key_C));
        QCOMPARE(QApplication::clipboard()->text(), expected);

        press(QKeyCombination(Qt::Key_F6));
        QCOMPARE(focused(), control<QWidget>("tavCheckBox1"));
    }

    // The Tab order is unchanged: the listing is still passed by.
    void tabPassesTheListingBy() {
        control<QWidget>("tavQuit")->setFocus(Qt::TabFocusReason);
        press(QKeyCombination(Qt::Key_Tab));
        QCOMPARE(focused(), control<QWidget>("tavCheckGroup2Item0"));
    }
};

QTEST_MAIN(MainWindowKeyboardTest)
#include "test_mainwindow_keyboard.moc"
