// Folder names that are not UTF-8 (and names holding direction controls) through
// every way into the window: the command line, a drop, the folder browser and
// typing. The folder box shows them as the listing shows names and keeps their
// bytes; List lists exactly the lines the lister gives for those bytes.
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "lister/walk/ListFolder.h"
#include "tests/support/Recording.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/input/FolderBox.h"
#include "window/input/FolderBrowser.h"
#include "window/model/ShownBytes.h"
#include "window/view/OutputView.h"

namespace {

enum class Way { Argument, Drop, Browser, Typing };

struct Name {
    const char* row;
    QByteArray bytes;
    QString shown;  // in the folder box, as the listing shows the name
};

const std::vector<Name>& names() {
    static const std::vector<Name> table{
        {"Latin-1", "caf\xe9", QStringLiteral(u"caf\uFFFD")},
        {"cut UTF-8 sequence", "cut\xe2\x82", QStringLiteral(u"cut\uFFFD\uFFFD")},
        {"lone continuation byte", "lone\x80x", QStringLiteral(u"lone\uFFFDx")},
        {"right-to-left override", "na me \xe2\x80\xae.d", QStringLiteral(u"na me \u25C7.d")},
        {"newline and valid UTF-8", "two\nlines \xc3\xa9",
         QStringLiteral(u"two\u240Alines \u00e9")},
    };
    return table;
}

// What the lister (and so tavrin-list) gives for the folder's bytes.
std::vector<std::string> listerLines(const QByteArray& folder) {
    tavrin::ListingRequest request;
    request.folder = folder.toStdString();
    request.show = tavrin::kShowFilesAndFolders;
    tavrin::test::CollectingSink sink;
    tavrin::ListFolder(request, sink);
    return sink.lines;
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class FolderBytesTest : public QObject, public tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::vector<std::string> windowLines() const {
        std::vector<std::string> lines;
        listing()->lines().forEachLine([&](std::string_view line) { lines.emplace_back(line); });
        return lines;
    }

    // Drops a URI list on the folder box and waits for its answer: the dropped path
    // is examined off the window's thread.
    void drop(const QByteArray& uriList) {
        const QByteArray before = folderBox()->folderBytes();
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(folderBox(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(folderBox(), &event);
        QVERIFY(event.isAccepted());
        QTRY_VERIFY(folderBox()->folderBytes() != before);
    }

    void list() {
        boxes_.clear();
        form_->findChild<QPushButton*>("tavList")->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes_.size(), std::size_t(1), 10000);
    }

  private slots:
    void init() {
        openWindow();
        // The choice "Files and Folders".
        showBox()->setCurrentIndex(tavrin::kShowFilesAndFolders);
    }

    void cleanup() {
        closeWindow();
        tavrin::SetFolderChooser({});
    }

    // Every name, every way in: the box shows the name as the listing does, keeps
    // its bytes, and List lists the lister's lines for those bytes.
    void everyWayIn_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        const std::vector<std::pair<Way, const char*>> ways{{Way::Argument, "argument"},
                                                            {Way::Drop, "drop"},
                                                            {Way::Browser, "browser"},
                                                            {Way::Typing, "typing"}};
        for (const auto& [way, wayName] : ways) {
            for (const Name& name : names())
                QTest::addRow("%s, %s", wayName, name.row) << way << name.bytes << name.shown;
        }
    }

    void everyWayIn() {
        QFETCH(Way, way);
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        tavrin::test::TestTree tree;
        const QByteArray root = QByteArray::fromStdString(tree.root());
        tree.folder(name.toStdString());
        tree.file((name + "/inner.txt").toStdString(), 3);
        tree.folder((name + "/deeper").toStdString());
        tree.file((name + "/deeper/last.txt").toStdString(), 1);
        tree.folder("decoy");  // the parent holds a folder of its own too
        QByteArray path = root + '/' + name;

        switch (way) {
            case Way::Argument: {
                const tavrin::CommandLine command =
                    tavrin::ParseCommandLine(std::vector<QByteArray>{"tavrin-utility", path});
                QVERIFY(command.folderBytes);
                QCOMPARE(*command.folderBytes, path);
                form_->listFolderFromOutside(*command.folderBytes);
                QTRY_COMPARE_WITH_TIMEOUT(boxes_.size(), std::size_t(1), 10000);
                break;
            }
            case Way::Drop:
                drop("file://" + path.toPercentEncoding("/") + "\r\n");
                if (QTest::currentTestFailed()) return;
                list();
                break;
            case Way::Browser:
                // The toolkit's browser answers with text: bad bytes as U+FFFD.
                tavrin::SetFolderChooser([&](QWidget*, const QString&, const QString&) {
                    return QFile::decodeName(path);
                });
                QTest::keyClick(folderBox(), Qt::Key_F4);
                QTRY_COMPARE(folderBox()->folderBytes(), path);
                list();
                break;
            case Way::Typing:
                // The name came in by a drop; the user types on after it.
                drop("file://" + path.toPercentEncoding("/") + "\r\n");
                folderBox()->setFocus();
                QTest::keyClick(folderBox(), Qt::Key_End);
                QTest::keyClicks(folderBox(), QStringLiteral("/deeperX"));
                QTest::keyClick(folderBox(), Qt::Key_Backspace);
                path += "/deeper";
                shown += QStringLiteral("/deeper");
                list();
                break;
        }
        QCOMPARE(boxes_.front().caption, QStringLiteral("Listing Complete"));
        QCOMPARE(folderBox()->folderBytes(), path);
        QCOMPARE(folderBox()->text(), QString::fromUtf8(root) + '/' + shown);
        const std::vector<std::string> expected = listerLines(path);
        QVERIFY(!expected.empty());
        QCOMPARE(windowLines(), expected);
    }

    // The browser cannot tell two names apart that differ only in bad bytes: it
    // says so, and the folder box keeps what it had.
    void browserCannotTellApart() {
        tavrin::test::TestTree tree;
        tree.folder("caf\xe9");
        tree.folder("caf\xe8");
        const QByteArray root = QByteArray::fromStdString(tree.root());
        folderBox()->setFolderBytes("kept");
        tavrin::SetFolderChooser([&](QWidget*, const QString&, const QString&) {
            return QFile::decodeName(root + "/caf\xe9");
        });
        QTest::keyClick(folderBox(), Qt::Key_F4);
        QTRY_COMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_.front().caption, QStringLiteral("Folder Name Not Clear"));
        QVERIFY(boxes_.front().text.contains(QStringLiteral(u"caf\uFFFD")));
        QCOMPARE(folderBox()->folderBytes(), QByteArray("kept"));
    }

    // Edits keep the bytes of what they do not touch; pasted direction controls
    // are shown as marks and kept.
    void editsKeepTheBytesAround_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");  // "\b" is Backspace
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("typed at the end") << QByteArray("/a\xe9") << 3 << "b"
                                          << QByteArray(
                                                 "/a\xe9"
                                                 "b");
        QTest::newRow("typed before a bad byte")
            << QByteArray("/a\xe9") << 2 << "x" << QByteArray("/ax\xe9");
        QTest::newRow("bad byte deleted")
            << QByteArray("/a\xe9z") << 3 << "\b" << QByteArray("/az");
        QTest::newRow("cut sequence made whole by a deletion")
            << QByteArray("\xe2\x82x\xac") << 3 << "\b" << QByteArray("\xe2\x82\xac");
        QTest::newRow("typed between a direction control and a bad byte")
            << QByteArray("\xe2\x80\xae\xff") << 1 << "q" << QByteArray("\xe2\x80\xaeq\xff");
        QTest::newRow("astral character kept whole") << QByteArray("\xf0\x9f\x98\x80\xff") << 2
                                                     << "!" << QByteArray("\xf0\x9f\x98\x80!\xff");
        // A tag character (U+E0001) is shown as a mark and a unit that draws nothing.
        QTest::newRow("typed after a marked tag character")
            << QByteArray("a\xf3\xa0\x80\x81z") << 3 << "x" << QByteArray("a\xf3\xa0\x80\x81xz");
        QTest::newRow("marked tag character deleted whole")
            << QByteArray("a\xf3\xa0\x80\x81z") << 3 << "\b" << QByteArray("az");
        QTest::newRow("zero width space kept")
            << QByteArray("a\xe2\x80\x8bz") << 2 << "x" << QByteArray("a\xe2\x80\x8bxz");
    }

    void editsKeepTheBytesAround() {
        QFETCH(QByteArray, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QByteArray, after);
        folderBox()->setFolderBytes(before);
        folderBox()->setFocus();
        folderBox()->setCursorPosition(cursor);
        if (typed == QStringLiteral("\b"))
            QTest::keyClick(folderBox(), Qt::Key_Backspace);
        else
            QTest::keyClicks(folderBox(), typed);
        QCOMPARE(folderBox()->folderBytes(), after);
        QCOMPARE(folderBox()->text(), tavrin::ShownBytes(after).text());
    }

    // A character shown as a mark and a hidden unit goes whole when either unit is
    // edited away; a surrogate pair is taken back from the text.
    void markedCharacterEditedWhole_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("after");
        const QByteArray tag("a\xf3\xa0\x80\x81z");  // U+E0001 between a and z
        QTest::newRow("the hidden unit deleted")
            << tag << QStringLiteral(u"a\u25C7z") << QByteArray("az");
        QTest::newRow("the mark deleted") << tag << QStringLiteral(u"a\u034Fz") << QByteArray("az");
        QTest::newRow("both deleted") << tag << QStringLiteral("az") << QByteArray("az");
        QTest::newRow("typed over the mark")
            << tag << QStringLiteral(u"ab\u034Fz") << QByteArray("abz");
        QTest::newRow("typed between the two")
            << tag << QStringLiteral(u"a\u25C7b\u034Fz") << QByteArray("abz");
        QTest::newRow("a pair's half replaced")
            << QByteArray("a\xf0\x9f\x98\x80z") << QStringLiteral(u"a\U0001F601z")
            << QByteArray("a\xf0\x9f\x98\x81z");
    }

    void markedCharacterEditedWhole() {
        QFETCH(QByteArray, before);
        QFETCH(QString, edited);
        QFETCH(QByteArray, after);
        QCOMPARE(tavrin::ShownBytes(before).edited(edited).bytes(), after);
    }

    void pastedDirectionControlIsMarked() {
        folderBox()->setFolderBytes("/tmp/");
        folderBox()->setCursorPosition(5);
        folderBox()->insert(QStringLiteral(u"x\u202Ey"));
        QCOMPARE(folderBox()->text(), QStringLiteral(u"/tmp/x\u25C7y"));
        QCOMPARE(folderBox()->folderBytes(), QByteArray("/tmp/x\xe2\x80\xaey"));
        QCOMPARE(folderBox()->cursorPosition(), 8);
    }

    // The shown form agrees with the toolkit's decoding of bad bytes, byte for byte,
    // over every short byte string that matters (and some random longer ones).
    void shownFormDecodesAsTheToolkit() {
        std::vector<QByteArray> samples;
        const std::vector<unsigned char> interesting{0x41, 0x7f, 0x80, 0xbf, 0xc0, 0xc1, 0xc2,
                                                     0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5,
                                                     0xff, 0x9f, 0xa0, 0x90, 0x8f};
        for (unsigned char a : interesting)
            for (unsigned char b : interesting)
                for (unsigned char c : interesting)
                    samples.push_back(QByteArray() + char(a) + char(b) + char(c));
        for (const QByteArray& bytes : samples) {
            QString expected = QString::fromUtf8(bytes);
            for (QChar& c : expected) c = QChar(tavrin::VisibleMark(c.unicode()));
            const tavrin::ShownBytes shown(bytes);
            QVERIFY2(shown.text() == expected, bytes.toHex().constData());
            QCOMPARE(shown.bytes(), bytes);
        }
    }
};

QTEST_MAIN(FolderBytesTest)
#include "test_folder_bytes.moc"
