// The four commands of the main window, driven through its controls, with every
// message box answered through the message seam.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"
#include "tavrin/version.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/clipboard/ListingHtml.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

// Drives the main window's List, Copy, About and Quit buttons against a small folder tree on disk
// and checks the lines shown, the clipboard and the recorded message boxes. init() builds the tree
// and opens a window, a test sets the controls and clicks, and cleanup() takes both down again.
// For List, most expected lines come from running the lister directly on an equal request,
// collected by the sink below, so window and lister are compared line by line. Tests that count
// boxes rely on boxes_ being empty at the start, or clear it after a preparatory listing.
class VectorSink : public tavrin::LineSink {
  public:
    // Decodes as UTF-8 with a replacement character for bad bytes, so the collected lines are
    // QStrings that compare directly with memoLines().
    void append(std::string_view line) override { lines.emplace_back(QString::fromUtf8(line)); }
    QStringList lines;
};

const QString kListingComplete = QStringLiteral("Listing Complete");
const QString kListingCompleteText =
    QStringLiteral("Listing of the selected folder is now complete.");

// Restores the current folder when a test changed it.
class CurrentFolderGuard {
  public:
    // Has to be constructed before the folder is changed, since it saves whatever is current at
    // that moment.
    CurrentFolderGuard() : saved_(QDir::currentPath()) {}
    // A failed QVERIFY or QCOMPARE returns from the test at once; restoring in the destructor
    // covers that exit too, so later tests start in the same folder.
    ~CurrentFolderGuard() { QDir::setCurrent(saved_); }

  private:
    QString saved_;
};

}  // namespace

// QObject stands first among the bases because moc requires it. The fixture is a private base, so
// its members serve the tests here and are not part of the class's interface. Qt Test calls init()
// and cleanup() around each data row, so no row sees the window or tree of another.
class CommandsTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    // Null outside a test: the _data() functions run before init(), which is why their rows cannot
    // call root() and write "{root}" or a path relative to it instead.
    std::unique_ptr<tavrin::test::TestTree> tree_;

    OutputView* memo() const { return listing(); }
    QComboBox* combo() const { return showBox(); }
    QCheckBox* groupItem(int i) const { return option(i); }
    // Returns once the form reports that no listing is running, so the tests read memoLines() and
    // boxes_ straight after a click without waiting themselves.
    void click(const char* button) { clickButton(button); }
    QString root() const { return QString::fromStdString(tree_->root()); }
    QStringList memoLines() const { return listedLines(); }

    // Runs the lister in the calling thread, without the window. A relative folder in the request
    // depends on the process's current folder, so call this while the folder the window listed
    // under is still current.
    static QStringList listDirectly(const tavrin::ListingRequest& request) {
        VectorSink sink;
        tavrin::ListFolder(request, sink);
        return sink.lines;
    }

    // Lists the fixture's root with the window's start-up options.
    void listRoot() {
        // Sets only the folder text. The show, scan and column choices stay as the controls hold
        // them, so listOptions() and the copy tests set those first and then call this.
        folderBox()->setText(root());
        click("tavList");
    }

  private slots:
    void init() {
        // Several tests depend on these exact entries: two files directly in the root, only c.txt
        // as a file in sub, no folder inside sub/deeper or other. Adding an entry there changes
        // the expected lines of secondListingReplacesFirst(), timeSeparator(),
        // emptyFolderCompletes() or copyEmptyAreaLeavesClipboard().
        tree_ = std::make_unique<tavrin::test::TestTree>(
            "f a.txt 3 1336122420\n"
            "d sub 1336122420\n"
            "f sub/c.txt 1 1336122420\n"
            "d sub/deeper\n"
            "f sub/deeper/d.txt 7\n"
            "d other\n"
            "f other/e.txt 0\n");
        // A name with a blank, which the description format cannot spell.
        tree_->file("b file.txt", 1536);
        // The same time as a.txt, so that timeSeparator() can expect a date of the same form on
        // both lines. The size of 1536 is the one copyOffersHtmlTable() looks for in a table cell.
        tree_->setTime("b file.txt", 1336122420);
        openWindow();
    }

    void cleanup() {
        // The window goes first, while the folder it may have listed still exists.
        closeWindow();
        tree_.reset();
    }

    // A folder box that names no folder: its box, nothing else changes. An unknown
    // folder's box names the path as typed (control bytes escaped, as in the
    // listing) and why it is no folder.
    void listRejects_data() {
        QTest::addColumn<QString>("folder");  // "{root}" stands for the fixture's root
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");  // the path the box names; empty: none
        QTest::addColumn<int>("error");      // and why
        const QString unknown = QStringLiteral("Unknown Folder");
        QTest::newRow("empty folder box") << ""
                                          << "Choose A Folder"
                                          << "" << 0;
        QTest::newRow("missing folder")
            << "{root}/missing" << unknown << "{root}/missing" << ENOENT;
        QTest::newRow("a file") << "{root}/a.txt" << unknown << "{root}/a.txt" << ENOTDIR;
        // The slash asks for a folder, and a.txt exists but is none, hence ENOTDIR rather than
        // ENOENT.
        QTest::newRow("a file with a trailing slash")
            << "{root}/a.txt/" << unknown << "{root}/a.txt/" << ENOTDIR;
        QTest::newRow("blanks only") << "   " << unknown << "   " << ENOENT;
        // With the blank kept, the text no longer begins with a slash, so it is a relative path
        // whose first part is a folder named by a single blank, and that does not exist.
        QTest::newRow("leading blank, not trimmed") << " {root}" << unknown << " {root}" << ENOENT;
        QTest::newRow("trailing blank, not trimmed") << "{root} " << unknown << "{root} " << ENOENT;
        // Built from pieces because a NUL inside a plain string literal would end the text there.
        // The box is expected to spell it as a backslash and three octal digits, \000, and the
        // reason is EINVAL, not a missing file.
        QTest::newRow("NUL inside") << QStringLiteral("{root}") + QChar(0) + QStringLiteral("/x")
                                    << unknown << "{root}\\000/x" << EINVAL;
    }

    void listRejects() {
        QFETCH(QString, folder);
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(int, error);
        // A good listing first, so that there are lines which a rejected folder could wrongly
        // clear. Its own completion box is dropped below, leaving boxes_ to hold just the
        // rejection.
        listRoot();
        const QStringList before = memoLines();
        QVERIFY(!before.isEmpty());
        boxes_.clear();

        // Replaces in a copy, because QString::replace() changes the string it is called on.
        folderBox()->setText(QString(folder).replace(QStringLiteral("{root}"), root()));
        click("tavList");
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, caption);
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the path is not
        // taken for a place marker. The reason is the system's own text for the error number,
        // which keeps the check independent of the system's wording.
        const QString text =
            shown.isEmpty() ? QStringLiteral("Please choose a folder first.")
                            : QStringLiteral(
                                  "Unable to locate the selected directory!\r\n'%1': %2\r\n\r\n"
                                  "Please choose again.")
                                  .arg(shown.replace(QStringLiteral("{root}"), root()),
                                       QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(boxes_[0].text, text);
        QCOMPARE(boxes_[0].owner, form_.get());
        QCOMPARE(boxes_[0].buttons, tavrin::MessageBoxButtons::Ok);
        QCOMPARE(memoLines(), before);
    }

    // The folder text goes to the lister as typed.
    void listAccepts_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("workingFolder");  // empty: unchanged
        QTest::newRow("absolute") << "{root}"
                                  << "";
        QTest::newRow("trailing slash") << "{root}/"
                                        << "";
        QTest::newRow("dot-dot segment") << "{root}/sub/.."
                                         << "";
        // Relative folders are resolved against the process's current folder, so this row and the
        // next name the one to switch to: "sub" from the root and "." from inside sub both mean
        // the same folder.
        QTest::newRow("relative") << "sub"
                                  << "{root}";
        QTest::newRow("dot") << "."
                             << "{root}/sub";
    }

    void listAccepts() {
        QFETCH(QString, folder);
        QFETCH(QString, workingFolder);
        // Declared ahead of setCurrent() so that it remembers the folder from before the change.
        // It lives to the end of the test, so the window and listDirectly() both resolve a
        // relative folder from the same place.
        CurrentFolderGuard guard;
        if (!workingFolder.isEmpty())
            QVERIFY(QDir::setCurrent(workingFolder.replace(QStringLiteral("{root}"), root())));
        folder.replace(QStringLiteral("{root}"), root());
        folderBox()->setText(folder);
        click("tavList");

        // Sets nothing but the folder: the request's defaults have to agree with the window's
        // start-up options for the two listings to match.
        tavrin::ListingRequest request;
        request.folder = folder.toStdString();
        const QStringList expected = listDirectly(request);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(memoLines(), expected);
        QCOMPARE(folderBox()->text(), folder);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kListingComplete);
        // Both forms of the count occur: the root holds two files, giving "2 entries listed",
        // while sub holds one, giving "1 entry listed". The number goes through QLocale because
        // the window's count follows the locale.
        QCOMPARE(boxes_[0].text,
                 kListingCompleteText + (expected.size() == 1
                                             ? QStringLiteral("\r\n1 entry listed")
                                             : QStringLiteral("\r\n%1 entries listed")
                                                   .arg(QLocale().toString(expected.size()))));
        QCOMPARE(boxes_[0].owner, form_.get());
        // The box comes after the walk: every line is there already.
        QCOMPARE(boxes_[0].linesShown, expected.size());
    }

    // The start-up options list the files of the folder itself, in directory order.
    void listStartUpOptions() {
        listRoot();
        QStringList files;
        // The expected order is read from the directory itself and not from the lister, so this
        // also checks the order that listDirectly() would merely repeat. The filter drops the
        // folders sub and other.
        for (const std::string& name : tree_->readdirOrder("")) {
            if (name == "a.txt" || name == "b file.txt") files << QString::fromStdString(name);
        }
        QCOMPARE(memoLines(), files);
    }

    void listOptions_data() {
        QTest::addColumn<int>("show");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("fullPath");
        QTest::addColumn<bool>("size");
        QTest::addColumn<bool>("date");
        // The first number is the index in the show box and also the value of request.show: 0 for
        // files, 1 for folders, 2 for both.
        QTest::newRow("files") << 0 << false << false << false << false;
        QTest::newRow("folders") << 1 << false << false << false << false;
        QTest::newRow("files and folders") << 2 << false << false << false << false;
        QTest::newRow("files, scanned") << 0 << true << false << false << false;
        QTest::newRow("folders, scanned") << 1 << true << false << false << false;
        QTest::newRow("both, scanned, all columns") << 2 << true << true << true << true;
        QTest::newRow("full path only") << 2 << false << true << false << false;
        QTest::newRow("size only") << 2 << false << false << true << false;
        QTest::newRow("date only") << 2 << false << false << false << true;
        QTest::newRow("size and date, scanned") << 0 << true << false << true << true;
    }

    void listOptions() {
        QFETCH(int, show);
        QFETCH(bool, scan);
        QFETCH(bool, fullPath);
        QFETCH(bool, size);
        QFETCH(bool, date);
        combo()->setCurrentIndex(show);
        control<QCheckBox>("tavCheckBox1")->setChecked(scan);
        groupItem(0)->setChecked(fullPath);
        groupItem(1)->setChecked(size);
        groupItem(2)->setChecked(date);
        listRoot();

        // Mirrors the controls set above field by field. An option added to the window needs a
        // line here as well, or the two listings part ways.
        tavrin::ListingRequest request;
        request.folder = tree_->root();
        request.show = show;
        request.scanSubFolders = scan;
        request.columns = tavrin::ColumnsOf({fullPath, size, date});
        const QStringList expected = listDirectly(request);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(memoLines(), expected);
        // Each chosen column adds one tab to a line, and no name in the tree contains a tab. With
        // all three columns that makes 3 tabs, with size and date 2, with none 0.
        const int tabs = int(fullPath) + int(size) + int(date);
        for (const QString& line : expected) QCOMPARE(line.count(QLatin1Char('\t')), tabs);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kListingComplete);
    }

    void secondListingReplacesFirst() {
        listRoot();
        QVERIFY(memo()->lineCount() > 0);
        folderBox()->setText(root() + QStringLiteral("/sub"));
        click("tavList");
        QCOMPARE(memoLines(), QStringList{QStringLiteral("c.txt")});
        QCOMPARE(boxes_.size(), std::size_t(2));
        QCOMPARE(boxes_[1].caption, kListingComplete);
        // The same folder twice gives its lines once.
        click("tavList");
        QCOMPARE(memoLines(), QStringList{QStringLiteral("c.txt")});
    }

    // Typing an item's caption, as a user may instead of choosing it, lists what
    // the item lists (it used to list nothing, looking just like the item).
    void typedItemCaptionActsAsTheItem() {
        // Scanning with both kinds shown reaches files and folders at several levels, so a listing
        // that fell back to files only, or to nothing, would differ from the chosen one.
        control<QCheckBox>("tavCheckBox1")->setChecked(true);
        combo()->setCurrentIndex(2);
        listRoot();
        const QStringList chosen = memoLines();
        QVERIFY(!chosen.isEmpty());
        boxes_.clear();
        // Focus by Tab selects the text already in the box, so the typed caption replaces it
        // instead of being added to it.
        combo()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(combo(), QStringLiteral("Files and Folders"));
        // Confirms the case under test: no item is chosen, so the index cannot say what to list
        // and the typed text has to.
        QCOMPARE(combo()->currentIndex(), -1);
        click("tavList");
        QCOMPARE(memoLines(), chosen);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kListingComplete);
        // The tree has only eight entries below its root, so the number has no thousands separator
        // and needs no QLocale here.
        QCOMPARE(boxes_[0].text,
                 kListingCompleteText + QStringLiteral("\r\n%1 entries listed").arg(chosen.size()));
    }

    void emptyFolderCompletes() {
        folderBox()->setText(root() + QStringLiteral("/sub/deeper"));
        // The folder does hold a file, d.txt, but folders only are shown, so the listing ends with
        // no lines and still reports its completion.
        combo()->setCurrentIndex(1);
        click("tavList");
        QCOMPARE(memo()->lineCount(), 0);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, kListingComplete);
    }

    // The separator given at construction is the one the date column uses.
    void timeSeparator_data() {
        QTest::addColumn<QString>("separator");
        QTest::newRow("colon") << ":";
        QTest::newRow("dot") << ".";
        // U+2236 takes three bytes in UTF-8, which shows that the separator is handled as a string
        // and not as a single char.
        QTest::newRow("several bytes") << "\u2236";
    }

    void timeSeparator() {
        QFETCH(QString, separator);
        // init() has already opened a window with the default separator, and it is fixed at
        // construction, so a new window is needed. openWindow() also empties boxes_ and installs
        // the message handler again.
        closeWindow();
        openWindow(true, separator.toStdString());
        groupItem(2)->setChecked(true);
        listRoot();
        const QStringList lines = memoLines();
        QCOMPARE(lines.size(), 2);
        // The separator is escaped because an unescaped "." would match any character, and the
        // "dot" row would then pass with a colon too.
        const QRegularExpression date(QStringLiteral("\t\\d{4}-\\d\\d-\\d\\d \\d\\d%1\\d\\d$")
                                          .arg(QRegularExpression::escape(separator)));
        for (const QString& line : lines) QVERIFY2(date.match(line).hasMatch(), qPrintable(line));
        // 1336122420 is 2012-05-04 09:07 UTC.
        QVERIFY(lines.contains(QStringLiteral("a.txt\t2012-05-04 09") + separator +
                               QStringLiteral("07")));
    }

    // Names that are not UTF-8 show a replacement character per bad byte, in the
    // output area and on the clipboard, with the rest of the line intact.
    void nonUtf8Name() {
        tree_->folder("odd");
        // The bytes FF and FE never occur in UTF-8, so each gives one U+FFFD: two in the expected
        // line, followed by a tab and the size, 2.
        tree_->file("odd/bad\xff\xfe-name.txt", 2);
        folderBox()->setText(root() + QStringLiteral("/odd"));
        groupItem(1)->setChecked(true);
        click("tavList");
        const QString expected = QStringLiteral("bad\uFFFD\uFFFD-name.txt\t2");
        QCOMPARE(memoLines(), QStringList{expected});
        click("tavCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), expected + QStringLiteral("\r\n"));
    }

    // Nothing listed (before any listing, and after one that found nothing): the
    // clipboard keeps its text and the box says that nothing was copied.
    void copyEmptyAreaLeavesClipboard() {
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));
        click("tavCopy");
        folderBox()->setText(root() + QStringLiteral("/other"));
        combo()->setCurrentIndex(1);  // folders: there are none
        click("tavList");
        QCOMPARE(memo()->lineCount(), 0);
        click("tavCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("what was there before"));
        // Box 0 is from the Copy before any listing, box 1 is the completion of the empty listing,
        // and box 2 is from the second Copy. Hence the loop looks at 0 and 2.
        QCOMPARE(boxes_.size(), std::size_t(3));
        for (const std::size_t i : {std::size_t(0), std::size_t(2)}) {
            QCOMPARE(boxes_[i].caption, QStringLiteral("Nothing to Copy"));
            QCOMPARE(boxes_[i].text, QStringLiteral("There is nothing to copy."));
            QCOMPARE(boxes_[i].owner, form_.get());
        }
    }

    void copyListing_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("show");
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("columns");
        QTest::newRow("one line") << "/sub" << 0 << false << false;
        QTest::newRow("several lines") << "" << 2 << true << false;
        QTest::newRow("with columns") << "" << 2 << true << true;
    }

    void copyListing() {
        QFETCH(QString, folder);
        QFETCH(int, show);
        QFETCH(bool, scan);
        QFETCH(bool, columns);
        // A known old text, so that a Copy which did nothing cannot pass on what an earlier test
        // left on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        combo()->setCurrentIndex(show);
        control<QCheckBox>("tavCheckBox1")->setChecked(scan);
        for (int i = 0; i < 3; ++i) groupItem(i)->setChecked(columns);
        folderBox()->setText(root() + folder);
        click("tavList");
        const QStringList lines = memoLines();
        QVERIFY(!lines.isEmpty());
        // Makes a selection on purpose: Copy is expected to take the whole listing and leave
        // nothing selected, which the check for length 0 below can show only if something was
        // selected before.
        memo()->selectAll();
        QVERIFY(memo()->selectionLength() > 0);
        boxes_.clear();

        click("tavCopy");
        const QString copied = QGuiApplication::clipboard()->text();
        // Every line ends in CR LF, the last one too. For the single line c.txt the clipboard
        // holds "c.txt" and one CR LF.
        QCOMPARE(copied, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QVERIFY(copied.endsWith(QStringLiteral("\r\n")));
        QVERIFY(!copied.contains(QStringLiteral("\r\n\r\n")));
        QCOMPARE(memo()->selectionLength(), 0);
        QCOMPARE(memoLines(), lines);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Copy Complete"));
    }

    // Copy also offers the listing as an HTML table of the same cells: names and
    // paths as text, sizes aligned right, dates as they are; the text stays as it was.
    void copyOffersHtmlTable_data() {
        QTest::addColumn<bool>("columns");
        QTest::newRow("names") << false;
        QTest::newRow("every column") << true;
    }

    void copyOffersHtmlTable() {
        QFETCH(bool, columns);
        combo()->setCurrentIndex(2);
        control<QCheckBox>("tavCheckBox1")->setChecked(true);
        for (int i = 0; i < 3; ++i) groupItem(i)->setChecked(columns);
        listRoot();
        click("tavCopy");
        // The clipboard owns this object, and the pointer may become invalid when the clipboard's
        // contents change, so nothing may be copied until the last use of it below.
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasFormat(QStringLiteral("text/html")));
        tavrin::LineStore lines;
        for (const QString& line : memoLines()) lines.append(line.toStdString());
        using tavrin::CellKind;
        // One kind for each tab-separated field, in the order of the columns: name, full path,
        // size, date. With no columns a line is just the name, so one kind is enough.
        const std::vector<CellKind> kinds =
            columns ? std::vector<CellKind>{CellKind::kText, CellKind::kText, CellKind::kNumber,
                                            CellKind::kPlain}
                    : std::vector<CellKind>{CellKind::kText};
        const QByteArray html = copied->data(QStringLiteral("text/html"));
        QCOMPARE(html, tavrin::ListingHtmlTable(lines, kinds));
        QCOMPARE(html.count("<tr>"), memoLines().size());
        // The 1536 bytes of "b file.txt" appear as a right-aligned cell only when the size column
        // is on, so the expected value is the row's own flag. This check does not depend on
        // ListingHtmlTable(), which made the expected table above.
        QCOMPARE(html.contains("<td align=right>1536</td>"), columns);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 memoLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    // Where the program found its installed README, the box names it under the line
    // that points to it.
    void about_data() {
        QTest::addColumn<QString>("readMe");
        QTest::newRow("run from the build folder") << QString();
        QTest::newRow("installed") << QStringLiteral("/usr/share/doc/tavrin-utility/README.md");
    }

    void about() {
        QFETCH(QString, readMe);
        // Set in both rows, even when empty, so that the box does not depend on where the test
        // program itself runs from.
        form_->setReadMe(readMe);
        click("tavAbout");
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("About Tavrin Utility 2"));
        QCOMPARE(boxes_[0].owner, form_.get());
        QCOMPARE(boxes_[0].buttons, tavrin::MessageBoxButtons::Ok);
        QStringList lines = boxes_[0].text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), readMe.isEmpty() ? 7 : 8);
        QCOMPARE(lines[0], QStringLiteral("Tavrin Utility 2"));
        QCOMPARE(lines[1], QStringLiteral("    A utility to list the contents of a folder."));
        QCOMPARE(lines[2], QStringLiteral("Please see the \"Read Me\" for more information."));
        // takeAt() removes the README line as it is checked, so the positions from 3 to 6 mean the
        // same in both rows.
        if (!readMe.isEmpty()) QCOMPARE(lines.takeAt(3), QStringLiteral("    ") + readMe);
        QCOMPARE(lines[3], QString());
        QCOMPARE(lines[4], QStringLiteral("Version ") + QString::fromLatin1(tavrin::kVersion));
        QCOMPARE(lines[5], QString());
        QVERIFY(!lines[6].isEmpty());
        // Every line break is CR LF, none after the last line.
        const qsizetype breaks = lines.size() - 1 + (readMe.isEmpty() ? 0 : 1);
        QCOMPARE(boxes_[0].text.count(QStringLiteral("\r\n")), breaks);
        QCOMPARE(boxes_[0].text.count(QLatin1Char('\n')), breaks);
        QCOMPARE(boxes_[0].text.count(QLatin1Char('\r')), breaks);
        QVERIFY(!boxes_[0].text.endsWith(QLatin1Char('\n')));
    }

    // Quit empties the output area before closing; closing by other means leaves it.
    void closing_data() {
        QTest::addColumn<bool>("byQuit");
        QTest::addColumn<bool>("linesAtClose");
        QTest::newRow("Quit") << true << false;
        QTest::newRow("title bar close") << false << true;
    }

    void closing() {
        QFETCH(bool, byQuit);
        QFETCH(bool, linesAtClose);
        listRoot();
        QVERIFY(memo()->lineCount() > 0);
        boxes_.clear();

        // Stays -1 unless a close event arrives, which sets it apart from 0, a close with the
        // output area already empty.
        qsizetype seenAtClose = -1;
        class CloseWatcher : public QObject {
          public:
            CloseWatcher(const OutputView* view, qsizetype* seen) : view_(view), seen_(seen) {}
            bool eventFilter(QObject*, QEvent* event) override {
                // A filter sees the event before the window does, so this is the line count at the
                // moment of closing. Returning false lets the window handle the event as usual.
                if (event->type() == QEvent::Close) *seen_ = view_->lineCount();
                return false;
            }

          private:
            const OutputView* view_;
            qsizetype* seen_;
        } watcher(memo(), &seenAtClose);
        form_->installEventFilter(&watcher);

        if (byQuit)
            click("tavQuit");
        else
            form_->close();
        form_->removeEventFilter(&watcher);
        QVERIFY(!form_->isVisible());
        QCOMPARE(seenAtClose > 0, linesAtClose);
        // Needed beside the check above: with no close event at all, -1 > 0 is false too, which
        // the Quit row would accept.
        QVERIFY(seenAtClose >= 0);
        QVERIFY(boxes_.empty());
    }
};

// Supplies main(), which creates the application object that widgets need and runs the private
// slots. The moc include after it is required because a class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(CommandsTest)
#include "test_commands.moc"
