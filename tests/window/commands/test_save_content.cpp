// The bytes of a saved listing: the lines as shown (a header line before them
// where the request asks for one), and a listing walked again by the lister with
// its request (the way the record formats besides the text form are saved), each
// byte for byte what tavrin-list prints for the same options; a stopped listing
// saved as far as it went; a cancelled save leaves nothing.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <map>
#include <string>
#include <vector>

#include "lister/format/RecordFormat.h"
#include "lister/walk/ListFolder.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestTree.h"
#include "window/commands/SaveContent.h"
#include "window/commands/SaveFile.h"

namespace {

QByteArray tavrinList(std::vector<std::string> arguments) {
    tavrin::test::ProgramRun run;
    run.program = TAVRIN_LIST_PROGRAM;
    run.arguments = std::move(arguments);
    run.env = {"TZ=UTC", "LC_ALL=C.UTF-8"};
    return QByteArray::fromStdString(tavrin::test::RunProgram(run).out);
}

class StoreSink final : public tavrin::LineSink {
  public:
    void append(std::string_view line) override { store.append(line); }
    tavrin::LineStore store;
};

QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What `write` puts in a new file.
QByteArray written(const tavrin::ContentWriter& write, int* error = nullptr) {
    tavrin::test::TestTree out;
    const tavrin::WriteOutcome outcome = tavrin::WriteSaveFile(out.path("saved"), write);
    if (error) *error = outcome.error;
    return outcome.error == 0 ? readFile(out.path("saved")) : QByteArray();
}

// A tree with names that need escaping, and a few levels.
void fill(tavrin::test::TestTree& tree) {
    tree.build(
        "f a.txt 3 1336122420\nd sub 1336122420\nf sub/c.txt 1 1336122420\n"
        "d sub/deep\nf sub/deep/d.txt 7\n");
    tree.file("tab\there", 1);
    tree.file("new\nline", 2);
    tree.file("back\\011slash", 2);
    tree.file("bad\xff\xfe.txt", 3);
}

}  // namespace

class SaveContentTest : public QObject {
    Q_OBJECT

  private slots:
    // The lines shown (as the window's walk made them) and the listing walked
    // again, for the same options: tavrin-list's bytes both.
    void sameBytesAsTavrinList_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("files") << QStringList{};
        QTest::newRow("both, recursive, every column")
            << QStringList{"--show", "both", "--recursive", "--full-path", "--size", "--date"};
        QTest::newRow("folders, sizes")
            << QStringList{"--show", "folders", "--recursive", "--size"};
        QTest::newRow("a header line")
            << QStringList{"--show", "both", "--recursive", "--full-path", "--size", "--header"};
        QTest::newRow("NUL-separated fields")
            << QStringList{"--show", "both", "--recursive", "--full-path", "-0"};
    }

    void sameBytesAsTavrinList() {
        QFETCH(QStringList, options);
        tavrin::test::TestTree tree;
        fill(tree);
        tavrin::ListingRequest request;
        request.folder = tree.root();
        std::vector<std::string> arguments;
        for (qsizetype i = 0; i < options.size(); ++i) {
            const QString& option = options[i];
            if (option == "--header") {
                // The command has no switch for it: the lister's own header line.
                request.header = true;
                continue;
            }
            arguments.push_back(option.toStdString());
            if (option == "--show") {
                const QString value = options[++i];
                arguments.push_back(value.toStdString());
                request.show = value == "both"      ? tavrin::kShowFilesAndFolders
                               : value == "folders" ? tavrin::kShowFolders
                                                    : tavrin::kShowFiles;
            }
            if (option == "--recursive") request.scanSubFolders = true;
            if (option == "--full-path")
                tavrin::SwitchColumn(request.columns, tavrin::Column::kPath, true);
            if (option == "--size")
                tavrin::SwitchColumn(request.columns, tavrin::Column::kSize, true);
            if (option == "--date")
                tavrin::SwitchColumn(request.columns, tavrin::Column::kModified, true);
            if (option == "-0") request.nulSeparated = true;
        }
        arguments.push_back(tree.root());
        QByteArray expected = tavrinList(arguments);
        QVERIFY(!expected.isEmpty());
        if (request.header) {
            const std::string start =
                tavrin::RecordFormatFor(request)->documentStart(tavrin::DocumentTitleOf(request));
            QCOMPARE(QByteArray::fromStdString(start), QByteArray("name\tpath\tsize\n"));
            expected.prepend(QByteArray::fromStdString(start));
        }

        QCOMPARE(written([&](int fd) { return tavrin::WriteWalkedListing(fd, request, -1); }),
                 expected);
        if (!request.nulSeparated) {
            StoreSink shown;
            tavrin::ListFolder(request, shown);
            QCOMPARE(written([&](int fd) {
                         return tavrin::WriteShownListing(fd, shown.store, request);
                     }),
                     expected);
            if (!request.header)
                QCOMPARE(written([&](int fd) { return tavrin::WriteLines(fd, shown.store); }),
                         expected);
        }
    }

    // Every type the save dialog offers, through the plumbing a save uses: the
    // shown listing's writer, and the listing walked again with its request made to
    // ask for the type; tavrin-list's bytes with the type's switches both. A type
    // that is no record format of the lister fails, writing nothing.
    void offeredTypesThroughTheLister() {
        tavrin::test::TestTree tree;
        fill(tree);
        auto listing = std::make_shared<tavrin::ListingToSave>();
        listing->request.folder = tree.root();
        listing->request.show = tavrin::kShowFilesAndFolders;
        listing->request.scanSubFolders = true;
        listing->request.columns = tavrin::ColumnsOf({true, true, true});
        StoreSink shown;
        tavrin::ListFolder(listing->request, shown);
        listing->lines = std::move(shown.store);
        const std::vector<std::string> options{"--show",      "both",   "--recursive",
                                               "--full-path", "--size", "--date"};
        // tavrin-list's switches for each type.
        const std::map<tavrin::SaveFormat, std::vector<std::string>> switches{
            {tavrin::SaveFormat::kText, {}},
            {tavrin::SaveFormat::kCsv, {"--format=csv"}},
            {tavrin::SaveFormat::kJsonLines, {"--format=json"}},
            {tavrin::SaveFormat::kHtml, {"--format=html"}}};
        for (tavrin::SaveFormat format : tavrin::SavedListingFormats()) {
            QVERIFY(tavrin::ListerMakes(format));
            QVERIFY2(switches.count(format) == 1, "a type offered without its switches here");
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), switches.at(format).begin(),
                             switches.at(format).end());
            arguments.push_back(tree.root());
            const QByteArray expected = tavrinList(arguments);
            QCOMPARE(written(tavrin::ListingContent(listing, format, nullptr, {})), expected);
            tavrin::ListingRequest request = listing->request;
            request.nulSeparated = true;  // asked for the type, whatever it asked before
            QVERIFY(tavrin::AskForFormat(format, request));
            QCOMPARE(written([&](int fd) { return tavrin::WriteWalkedListing(fd, request, -1); }),
                     expected);
        }
        QVERIFY(!tavrin::ListerMakes(tavrin::SaveFormat::kPdf));
        int error = 0;
        QVERIFY(
            written(tavrin::ListingContent(listing, tavrin::SaveFormat::kPdf, nullptr, {}), &error)
                .isEmpty());
        QCOMPARE(error, ENOTSUP);
    }

    // A listing stopped after N lines is walked again only as far.
    void stoppedListingGoesAsFar() {
        tavrin::test::TestTree tree;
        fill(tree);
        tavrin::ListingRequest request;
        request.folder = tree.root();
        request.show = tavrin::kShowFilesAndFolders;
        request.scanSubFolders = true;
        const QByteArray all = tavrinList({"--show", "both", "--recursive", tree.root()});
        const QList<QByteArray> lines = all.split('\n');
        tavrin::JobProgress progress;
        const QByteArray three =
            written([&](int fd) { return tavrin::WriteWalkedListing(fd, request, 3, &progress); });
        QCOMPARE(three, lines[0] + '\n' + lines[1] + '\n' + lines[2] + '\n');
        QCOMPARE(progress.done.load(), qint64(3));
        QCOMPARE(progress.total.load(), qint64(3));
    }

    // Cancelled: ECANCELED, and no file is made (nor a temporary one left).
    void cancelledLeavesNothing() {
        tavrin::LineStore lines;
        for (int i = 0; i < 100000; ++i) lines.append("a line of the listing");
        std::stop_source stop;
        stop.request_stop();
        tavrin::test::TestTree out;
        tavrin::JobProgress progress;
        const tavrin::WriteOutcome outcome = tavrin::WriteSaveFile(out.path("saved"), [&](int fd) {
            return tavrin::WriteLines(fd, lines, &progress, stop.get_token());
        });
        QCOMPARE(outcome.error, ECANCELED);
        QVERIFY(QDir(QString::fromStdString(out.root()))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
        QVERIFY(progress.done.load() < 100000);
        QCOMPARE(progress.total.load(), qint64(100000));
    }
};

QTEST_MAIN(SaveContentTest)
#include "test_save_content.moc"
