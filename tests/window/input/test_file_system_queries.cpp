// What the window asks the file system off the GUI thread, through the lister's
// enumeration (a scripted tree here): the sub-folders a folder box completes with,
// the folder a dropped path stands for, and the one thread a FileSystemQueries
// runs its questions on, a newer waiting question replacing an older one.
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <cerrno>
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
                QVERIFY(queries.ask([folder]() -> tavrin::FileSystemQueries::Answer {
                    const auto enumeration = tavrin::FileSystemQueries::MakeEnumeration();
                    tavrin::ReadSubFolderNames(*enumeration, folder, false, 100);
                    return [] {};
                }));
            }
            QTRY_COMPARE(fake->heldCount(), 1);
            QCOMPARE(tavrin::FileSystemQueries::RunningThreads(), 1);
            bool answered = false;
            QVERIFY(queries.ask([&answered]() -> tavrin::FileSystemQueries::Answer {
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
};

QTEST_GUILESS_MAIN(FileSystemQueriesTest)
#include "test_file_system_queries.moc"
