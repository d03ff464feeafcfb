// What the window lists besides its columns: text typed into "Show:" (an item's
// name in any case, name patterns, or nothing usable), the "Sort by Name" box, and
// the hint of "Show:".
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

const QString kUnknownSelection = QStringLiteral("Unknown Selection");
const QString kUnknownSelectionText = QStringLiteral(
    "Please choose what to show from the list, or type name patterns such as *.jpg; *.png.");

}  // namespace

class MainWindowChoicesTest : public QObject, public tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;

    QCheckBox* sortBox() const { return option(3); }
    QString root() const { return QString::fromStdString(tree_->root()); }

    // Lists the fixture's root and waits for the end.
    void list() { listFolder(root()); }

    // Types `text` into "Show:" as a user does, replacing what it shows.
    void typeIntoShow(const QString& text) {
        showBox()->setFocus(Qt::TabFocusReason);  // selects the box's text
        QTest::keyClick(showBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(showBox(), Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(showBox(), c.toLatin1());
            } else {  // a key of a keyboard layout with that letter
                QTest::sendKeyEvent(QTest::Click, showBox(), Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            }
        }
        QCOMPARE(showBox()->currentIndex(), -1);
        QCOMPARE(showBox()->currentText(), text);
    }

  private slots:
    void init() {
        tree_ = std::make_unique<tavrin::test::TestTree>(R"(
f b.JPG 1
f a.jpg 1
f c.png 1
f notes.txt 1
f img10.jpg 1
f img2.jpg 1
d Album.jpg
f Album.jpg/inner.PNG 1
d sub
f sub/deep.jpg 1
f sub/deep.txt 1
)");
        tree_->file("\xc3\x84pfel.JPG", 1);  // "Äpfel.JPG"
        openWindow();
    }

    void cleanup() {
        closeWindow();
        tree_.reset();
    }

    // The fourth box of "Additional Options", unchecked at start, sorts the listing.
    void sortByName() {
        QVERIFY(sortBox());
        QCOMPARE(sortBox()->text(), QStringLiteral("Sort by &Name"));
        QVERIFY(!sortBox()->isChecked());
        list();
        const QStringList asRead = listedLines();
        std::vector<std::string> order = tree_->readdirOrder("");
        QStringList files;
        for (const std::string& name : order) {
            const QString shown = QString::fromStdString(name);
            if (shown != QStringLiteral("sub") && shown != QStringLiteral("Album.jpg"))
                files << shown;
        }
        QCOMPARE(asRead, files);  // the file system's order, as before
        QTest::keyClick(form_.get(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(sortBox()->isChecked());
        scanBox()->setChecked(true);
        list();
        // Byte order here (the tests' C.UTF-8), numbers by value; depth first.
        QCOMPARE(listedLines(),
                 QStringList({"a.jpg", "b.JPG", "c.png", "img2.jpg", "img10.jpg", "notes.txt",
                              "\u00c4pfel.JPG", "inner.PNG", "deep.jpg", "deep.txt"}));
        QCOMPARE(boxes_.size(), std::size_t(2));
        QCOMPARE(boxes_[1].caption, QStringLiteral("Listing Complete"));
    }

    // Typed text that names an item, in any case and with blanks around it, is that
    // item.
    void typedItemName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("item");
        QTest::newRow("Files") << "Files" << 0;
        QTest::newRow("folders, lower case") << "folders" << 1;
        QTest::newRow("FILES AND FOLDERS") << "FILES AND FOLDERS" << 2;
        QTest::newRow("blanks around") << "  Folders " << 1;
    }

    void typedItemName() {
        QFETCH(QString, typed);
        QFETCH(int, item);
        sortBox()->setChecked(true);
        scanBox()->setChecked(true);
        showBox()->setCurrentIndex(item);
        list();
        const QStringList chosen = listedLines();
        QVERIFY(!chosen.isEmpty());
        listing()->clear();
        typeIntoShow(typed);
        list();
        QCOMPARE(listedLines(), chosen);
        QCOMPARE(boxes_.size(), std::size_t(2));
        QCOMPARE(boxes_[1].caption, QStringLiteral("Listing Complete"));
        QCOMPARE(showBox()->currentText(), typed);  // the typed text stays as typed
    }

    // Other typed text: ";"-separated patterns of the files to list, letters in either
    // case, in every sub-folder when "Scan Sub-folders" is on.
    void typedPatterns_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("photos, this folder")
            << "*.jpg; *.png" << false
            << QStringList{"a.jpg", "b.JPG", "c.png", "img2.jpg", "img10.jpg", "\u00c4pfel.JPG"};
        QTest::newRow("photos, sub-folders too")
            << "*.jpg; *.png" << true
            << QStringList{"a.jpg",     "b.JPG",          "c.png",     "img2.jpg",
                           "img10.jpg", "\u00c4pfel.JPG", "inner.PNG", "deep.jpg"};
        QTest::newRow("one pattern, capitals")
            << "*.JPG" << false
            << QStringList{"a.jpg", "b.JPG", "img2.jpg", "img10.jpg", "\u00c4pfel.JPG"};
        QTest::newRow("non-ASCII letter in either case")
            << "\u00e4pfel*" << false << QStringList{"\u00c4pfel.JPG"};
        QTest::newRow("brackets and question mark")
            << "[ab].*;img?.jpg" << false << QStringList{"a.jpg", "b.JPG", "img2.jpg"};
        QTest::newRow("empty pieces skipped") << ";;notes.*; ;" << true << QStringList{"notes.txt"};
        QTest::newRow("nothing matches") << "*.gif" << true << QStringList{};
        // A folder whose name matches is still no file.
        QTest::newRow("folder names do not count") << "album*" << true << QStringList{};
        // An item's name before the patterns: entries of that kind.
        QTest::newRow("folders by pattern")
            << "Folders: album*" << true << QStringList{"Album.jpg/"};
        QTest::newRow("both kinds by pattern") << "files and folders: *.png; album*" << true
                                               << QStringList{"Album.jpg/", "c.png", "inner.PNG"};
    }

    void typedPatterns() {
        QFETCH(QString, typed);
        QFETCH(bool, scan);
        QFETCH(QStringList, expected);
        sortBox()->setChecked(true);
        scanBox()->setChecked(scan);
        typeIntoShow(typed);
        list();
        QCOMPARE(listedLines(), expected);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Listing Complete"));
    }

    // Typed text that is an entry's real name finds it, also when the name holds
    // what patterns take as special; as a pattern it still matches what it matches.
    void typedRealName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("brackets") << "bracket[1].png"
                                  << QStringList{"bracket1.png", "bracket[1].png"};
        QTest::newRow("brackets, other case")
            << "BRACKET[1].PNG" << QStringList{"bracket1.png", "bracket[1].png"};
        QTest::newRow("brackets and a blank")
            << "[draft] plan.txt" << QStringList{"[draft] plan.txt"};
        QTest::newRow("a star") << "what*.txt" << QStringList{"what*.txt", "whatever.txt"};
    }

    void typedRealName() {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        tavrin::test::TestTree tree(
            "f bracket[1].png 1\nf bracket1.png 1\nf bracket2.png 1\nf what*.txt 1\n"
            "f whatever.txt 1\nf d.txt 1\n");
        tree.file("[draft] plan.txt", 1);  // a blank: the description cannot spell it
        sortBox()->setChecked(true);
        typeIntoShow(typed);
        listFolder(QString::fromStdString(tree.root()));
        QCOMPARE(listedLines(), expected);
    }

    // Enter in "Show:" lists, as List does.
    void enterInShowLists() {
        folderBox()->setText(root());
        typeIntoShow(QStringLiteral("*.png"));
        QTest::keyClick(showBox(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isListing() && !boxes_.empty(), 20000);
        QCOMPARE(listedLines(), QStringList{"c.png"});
        QCOMPARE(boxCaptions(), QStringList{"Listing Complete"});
    }

    // Typed text with nothing to go by: a box says what to do; the listing stays.
    void blankTypedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("separators only") << " ; ;";
    }

    void blankTypedText() {
        QFETCH(QString, typed);
        list();
        const QStringList before = listedLines();
        QVERIFY(!before.isEmpty());
        boxes_.clear();
        typeIntoShow(QStringLiteral("x"));
        QTest::keyClick(showBox(), Qt::Key_Backspace);
        QTest::keyClicks(showBox(), typed);
        QCOMPARE(showBox()->currentIndex(), -1);
        list();
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kUnknownSelection);
        QCOMPARE(boxes_[0].text, kUnknownSelectionText);
        QCOMPARE(listedLines(), before);
    }

    // Emptied, "Show:" says in grey what may be typed.
    void showBoxPlaceholder() {
        typeIntoShow(QString());
        QCOMPARE(showBox()->lineEdit()->placeholderText(),
                 QStringLiteral("Name patterns: *.jpg; *.png or Folders: album*"));
    }

    // The hint of "Show:" says what may be typed; it goes when the mouse leaves.
    void showBoxHint() {
        QStatusBar* bar = control<QStatusBar>("tavStatusBar");
        const QString resting = bar->currentMessage();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), showBox()->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(showBox(), &enter);
        const QString hint = bar->currentMessage();
        QCOMPARE(hint, QStringLiteral("Choose what to list, or type name patterns such as *.jpg; "
                                      "*.png, or for folders Folders: album*"));
        QCOMPARE(showBox()->toolTip(), hint);
        QCOMPARE(showBox()->accessibleDescription(), hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(showBox(), &leave);
        QCOMPARE(bar->currentMessage(), resting);
    }

    // While a listing runs the sort box is locked like the other options.
    void sortBoxLockedWhileListing() {
        tavrin::test::TestTree big;
        for (int i = 0; i < 3000; ++i) big.file("f" + std::to_string(i), i);
        control<QLineEdit>("tavDirectoryEdit1")->setText(QString::fromStdString(big.root()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        if (form_->isListing()) QVERIFY(!sortBox()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!form_->isListing(), 60000);
        QVERIFY(sortBox()->isEnabled());
    }
};

QTEST_MAIN(MainWindowChoicesTest)
#include "test_mainwindow_choices.moc"
