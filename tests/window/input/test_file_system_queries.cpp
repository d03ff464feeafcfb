// What the window asks the file system off the GUI thread, through the lister's
// enumeration (a scripted tree here): the sub-folders a folder box completes with,
// matched while read, the folder a dropped path stands for, and the threads a
// FileSystemQueries runs its questions on: one question a lane at a time, a newer
// waiting one replacing an older one, a hung lane holding back no other, and never
// more threads than it was given.
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedEnumeration.h"
#include "window/input/FileSystemQueries.h"

namespace {

using Names = std::vector<QByteArray>;

// The completion asks for hidden names too (the folder box leaves them out until a
// dot is typed), so the fake need not tell them apart.
constexpr char kTree[] =
    "d docs\nd docs/old\nf docs/a.txt 1\nd .hidden\nf .profile 2\nl up docs\nf top.txt 3\n"
    "d caf\xe9\nd locked\nd unread\n";

Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

class FileSystemQueriesTest : public QObject {
    Q_OBJECT

  private slots:
    // Folders and links to folders, never files; at most the limit; nothing from a
    // folder that cannot be opened or read; every handle closed.
    void subFolders_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<int>("limit");
        QTest::addColumn<Names>("expected");
        const Names root{".hidden", "caf\xe9", "docs", "locked", "unread", "up"};
        QTest::newRow("the root") << QByteArray("/fake") << 100 << root;
        QTest::newRow("a trailing slash") << QByteArray("/fake/") << 100 << root;
        QTest::newRow("through a link") << QByteArray("/fake/up") << 100 << Names{"old"};
        QTest::newRow("at most the limit") << QByteArray("/fake") << 2 << Names{"docs", ".hidden"};
        QTest::newRow("a file") << QByteArray("/fake/top.txt") << 100 << Names{};
        QTest::newRow("nothing there") << QByteArray("/fake/none") << 100 << Names{};
        QTest::newRow("cannot be opened") << QByteArray("/fake/locked") << 100 << Names{};
        QTest::newRow("cannot be read") << QByteArray("/fake/unread") << 100 << Names{};
    }

    void subFolders() {
        QFETCH(QByteArray, folder);
        QFETCH(int, limit);
        QFETCH(Names, expected);
        tavrin::test::ScriptedEnumeration fake(kTree);
        fake.failOpen("locked", EACCES);
        fake.failStart("unread", EACCES);
        const Names names = tavrin::ReadSubFolderNames(fake, folder, true, std::size_t(limit));
        // In the file system's order; the first ones read when there are more.
        QCOMPARE(limit < 100 ? names : sorted(names), expected);
        QCOMPARE(fake.openHandles(), 0);
        QCOMPARE(fake.misuses(), std::vector<std::string>{});
    }

    // The names that start as asked, matched while read: the limit counts those
    // alone; hidden ones only when asked; whether they are all there are; a read
    // stopped or past its deadline gives up.
    void matchingSubFolders_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("limit");
        QTest::addColumn<Names>("expected");
        QTest::addColumn<int>("end");  // SubFolderNames::End
        using End = tavrin::SubFolderNames::End;
        const auto whole = int(End::kWhole);
        const auto part = int(End::kPart);
        const auto givenUp = int(End::kGivenUp);
        QTest::newRow("all") << QByteArray("/fake") << QByteArray() << false << 100
                             << Names{"docs", "up", "caf\xe9", "locked", "unread"} << whole;
        QTest::newRow("started as typed") << QByteArray("/fake/") << QByteArray("u") << false << 100
                                          << Names{"up", "unread"} << whole;
        QTest::newRow("the limit counts matches")
            << QByteArray("/fake") << QByteArray("u") << false << 1 << Names{"up"} << part;
        QTest::newRow("hidden when asked")
            << QByteArray("/fake") << QByteArray(".") << true << 100 << Names{".hidden"} << whole;
        QTest::newRow("no hidden unasked")
            << QByteArray("/fake") << QByteArray(".") << false << 100 << Names{} << whole;
        QTest::newRow("a file matches nothing")
            << QByteArray("/fake") << QByteArray("top") << false << 100 << Names{} << whole;
        QTest::newRow("bytes that are not UTF-8") << QByteArray("/fake") << QByteArray("caf\xe9")
                                                  << false << 100 << Names{"caf\xe9"} << whole;
        QTest::newRow("cannot be opened")
            << QByteArray("/fake/locked") << QByteArray() << false << 100 << Names{} << part;
        QTest::newRow("cannot be read")
            << QByteArray("/fake/unread") << QByteArray() << false << 100 << Names{} << part;
        QTest::newRow("stopped") << QByteArray("stop") << QByteArray() << false << 100 << Names{}
                                 << givenUp;
        QTest::newRow("past the deadline")
            << QByteArray("late") << QByteArray() << false << 100 << Names{} << givenUp;
    }

    void matchingSubFolders() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, prefix);
        QFETCH(bool, hidden);
        QFETCH(int, limit);
        QFETCH(Names, expected);
        QFETCH(int, end);
        tavrin::test::ScriptedEnumeration fake(kTree);
        fake.failOpen("locked", EACCES);
        fake.failStart("unread", EACCES);
        std::stop_source stop;
        tavrin::SubFolderMatch match{.prefix = prefix,
                                     .hidden = hidden,
                                     .limit = std::size_t(limit),
                                     .stop = stop.get_token()};
        if (folder == "stop") stop.request_stop();
        if (folder == "late") match.deadline = std::chrono::steady_clock::now();
        if (folder == "stop" || folder == "late") folder = "/fake";
        const tavrin::SubFolderNames found = tavrin::MatchSubFolderNames(fake, folder, match);
        QCOMPARE(found.names, expected);
        QCOMPARE(int(found.end), end);
        QCOMPARE(fake.openHandles(), 0);
        QCOMPARE(fake.misuses(), std::vector<std::string>{});
    }

    // A folder (or a link to one) is itself; anything else there, its folder; what
    // cannot be examined stays as dropped.
    void folderOfPath_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a folder") << QByteArray("/fake/docs/old") << QByteArray("/fake/docs/old");
        QTest::newRow("a link to a folder") << QByteArray("/fake/up") << QByteArray("/fake/up");
        QTest::newRow("a file") << QByteArray("/fake/docs/a.txt") << QByteArray("/fake/docs");
        QTest::newRow("a file at the root") << QByteArray("/fake/top.txt") << QByteArray("/fake");
        QTest::newRow("nothing there") << QByteArray("/fake/none") << QByteArray("/fake/none");
        QTest::newRow("cannot be opened")
            << QByteArray("/fake/locked") << QByteArray("/fake/locked");
    }

    void folderOfPath() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, expected);
        tavrin::test::ScriptedEnumeration fake(kTree);
        fake.failOpen("locked", EACCES);
        QCOMPARE(tavrin::FolderOfPath(fake, path), expected);
        QCOMPARE(fake.openHandles(), 0);
    }

    // One thread a FileSystemQueries: while a question hangs, the newest of those
    // asked meanwhile waits and the others are dropped; its answer comes once the
    // first returns; no thread is left.
    void oneThreadNewestWaiting() {
        auto fake = std::make_shared<tavrin::test::ScriptedEnumeration>(kTree);
        tavrin::FileSystemQueries::SetEnumerationFactory([fake] { return fake->forWorker(); });
        fake->holdOpens();
        {
            tavrin::FileSystemQueries queries;
            for (const char* folder : {"/fake", "/fake/docs", "/fake/up"}) {
                QVERIFY(queries.ask(
                    [folder](const std::stop_token&) -> tavrin::FileSystemQueries::Answer {
                        const auto enumeration = tavrin::FileSystemQueries::MakeEnumeration();
                        tavrin::ReadSubFolderNames(*enumeration, folder, false, 100);
                        return [] {};
                    }));
            }
            QTRY_COMPARE(fake->heldCount(), 1);
            QCOMPARE(tavrin::FileSystemQueries::RunningThreads(), 1);
            bool answered = false;
            QVERIFY(queries.ask(
                [&answered](const std::stop_token&) -> tavrin::FileSystemQueries::Answer {
                    return [&answered] { answered = true; };
                }));
            fake->releaseHeld();
            QTRY_VERIFY(answered);
            QTRY_COMPARE(tavrin::FileSystemQueries::RunningThreads(), 0);
            // The first, then the last: the two between were replaced by it.
            QCOMPARE(fake->reads(), (std::vector<std::string>{""}));
        }
        tavrin::FileSystemQueries::SetEnumerationFactory({});
    }

    // Lanes: while one lane's question hangs, another lane's answers at once; a newer
    // question of the hung lane waits (and the hung one is asked to stop); with
    // every thread held, the newest question of another lane waits for one, the
    // older ones dropped; there are never more threads than given.
    void hungLaneHoldsBackNoOther() {
        auto fake = std::make_shared<tavrin::test::ScriptedEnumeration>(kTree);
        tavrin::FileSystemQueries::SetEnumerationFactory([fake] { return fake->forWorker(); });
        fake->holdOpensOf("docs");
        fake->holdOpensOf("up");
        std::vector<QByteArray> answers;
        std::atomic<int> stopsSeen{0};
        {
            tavrin::FileSystemQueries queries(nullptr, 2);
            const auto read = [&](const char* folder) {
                return
                    [&, folder](const std::stop_token& stop) -> tavrin::FileSystemQueries::Answer {
                        const auto enumeration = tavrin::FileSystemQueries::MakeEnumeration();
                        tavrin::ReadSubFolderNames(*enumeration, folder, false, 100);
                        if (stop.stop_requested()) ++stopsSeen;
                        return [&answers, folder] { answers.emplace_back(folder); };
                    };
            };
            QVERIFY(queries.ask(read("/fake/docs"), "docs"));
            QTRY_COMPARE(fake->heldCount(), 1);
            QVERIFY(queries.ask(read("/fake"), "root"));
            QTRY_COMPARE(answers, Names{"/fake"});
            QVERIFY(queries.ask(read("/fake/docs/"), "docs"));  // waits in its lane
            QVERIFY(queries.ask(read("/fake/up"), "up"));       // the second thread, held
            QTRY_COMPARE(fake->heldCount(), 2);
            QVERIFY(queries.ask(read("/fake/caf\xe9"), "caf"));    // no thread: waits
            QVERIFY(queries.ask(read("/fake/unread"), "unread"));  // replaces it
            QTest::qWait(50);
            QCOMPARE(tavrin::FileSystemQueries::RunningThreads(), 2);
            QCOMPARE(answers, Names{"/fake"});
            fake->releaseHeld();
            QTRY_COMPARE(tavrin::FileSystemQueries::RunningThreads(), 0);
            QCoreApplication::processEvents();
            std::sort(answers.begin(), answers.end());
            QCOMPARE(answers,
                     (Names{"/fake", "/fake/docs", "/fake/docs/", "/fake/unread", "/fake/up"}));
            QCOMPARE(stopsSeen.load(), 1);  // the first of "docs"
        }
        tavrin::FileSystemQueries::SetEnumerationFactory({});
    }
};

QTEST_GUILESS_MAIN(FileSystemQueriesTest)
#include "test_file_system_queries.moc"
