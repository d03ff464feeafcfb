// A listing's life without a window, under a plain core application: the lines
// reach the receiver in walk order once the folder is found, the progress text
// follows them, and each way a listing ends (complete, stopped, not found, a failed
// walk, a receiver out of memory, no thread to be had) is told once, with its box
// and status line; a walk held by a file system that stopped answering is let go
// of at once.
#include <QCoreApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "lister/fs/Paths.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/ScriptedEnumeration.h"
#include "window/session/ListingSession.h"

namespace {

using tavrin::ListingEnding;
using tavrin::test::GeneratedFolderEnumeration;

// What the window would do with the lines: keep them, or run out of memory once
// `failAfter` lines are held.
class Receiver final : public tavrin::ListingReceiver {
  public:
    void listingOpened(const QByteArray& typed, const std::string& folder) override {
        opened.push_back(typed + " -> " + QByteArray::fromStdString(folder));
        lines.clear();
    }
    void listingCleared() override {
        ++cleared;
        lines.clear();
    }
    void takeLines(tavrin::LineStore&& batch) override {
        if (failAfter >= 0 && qsizetype(lines.size()) + batch.lineCount() > failAfter)
            throw std::bad_alloc();
        batch.forEachLine([this](std::string_view line) { lines.emplace_back(line); });
    }
    qsizetype lineCount() const override { return qsizetype(lines.size()); }

    std::vector<QByteArray> opened;
    int cleared = 0;  // times told that the listing ended before its folder was found
    std::vector<std::string> lines;
    qsizetype failAfter = -1;
};

// The typed folder as found, without asking the file system.
tavrin::StartFolder found(const std::string& typed) { return {typed, 0}; }

}  // namespace

Q_DECLARE_METATYPE(ListingEnding::How)

class ListingSessionTest : public QObject {
    Q_OBJECT

  private:
    Receiver receiver_;
    std::unique_ptr<tavrin::ListingSession> session_;
    std::vector<ListingEnding> endings_;

    tavrin::ListingRequest request(const char* folder = "/fake") const {
        tavrin::ListingRequest r;
        r.folder = folder;
        r.show = tavrin::kShowFilesAndFolders;
        r.scanSubFolders = true;
        return r;
    }
    void start(const tavrin::ListingRequest& r) {
        ListingEnding failure;
        QVERIFY(session_->start(r, &failure));
        QVERIFY(session_->isRunning());
    }
    void waitForTheEnd() { QTRY_VERIFY_WITH_TIMEOUT(!session_->isRunning(), 20000); }

  private slots:
    void init() {
        receiver_ = Receiver();
        endings_.clear();
        session_ = std::make_unique<tavrin::ListingSession>(receiver_);
        connect(session_.get(), &tavrin::ListingSession::ended, this,
                [this](const ListingEnding& ending) {
                    QVERIFY(!session_->isRunning());  // told once the session is idle
                    endings_.push_back(ending);
                });
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { session_.reset(); }

    // A scripted tree: the lines in walk order, the folder opened once, the end
    // told once with the count, the status line kept until the next start.
    void completeListing() {
        auto fake = std::make_shared<tavrin::test::ScriptedEnumeration>(
            "d a\nf a/one.txt 1\nf top.txt 2\nd b\n");
        session_->setEnumerationFactory([fake] { return fake->forWorker(); });
        session_->setFolderResolver(found);
        QSignalSpy started(session_.get(), &tavrin::ListingSession::started);
        start(request());
        QCOMPARE(started.count(), 1);
        waitForTheEnd();
        QCOMPARE(receiver_.opened, std::vector<QByteArray>{"/fake -> /fake"});
        QCOMPARE(receiver_.lines, (std::vector<std::string>{"a/", "top.txt", "b/", "one.txt"}));
        QCOMPARE(endings_.size(), std::size_t(1));
        QCOMPARE(endings_[0].how, ListingEnding::How::kComplete);
        QCOMPARE(endings_[0].caption, QStringLiteral("Listing Complete"));
        QCOMPARE(endings_[0].text, QStringLiteral("Listing of the selected folder is now "
                                                  "complete.\r\n4 entries listed"));
        QCOMPARE(session_->outcomeText(), QStringLiteral("4 entries listed"));
        session_->setEnumerationFactory(
            [] { return std::make_unique<GeneratedFolderEnumeration>(-1, -1); });
        start(request());
        QVERIFY(session_->outcomeText().isEmpty());
        session_->abandon();
    }

    // How a listing ends, each way: what the box says and how the status bar ends.
    void endings_data() {
        QTest::addColumn<long long>("count");         // entries the folder gives (-1: no end)
        QTest::addColumn<long long>("throwAt");       // the walk fails there (-1: never)
        QTest::addColumn<int>("receiverFailsAfter");  // lines (-1: never)
        QTest::addColumn<int>("notFound");            // the folder test's errno (0: found)
        QTest::addColumn<ListingEnding::How>("how");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("memoryRanOut");
        QTest::newRow("folder not found")
            << 3LL << -1LL << -1 << ENOENT << ListingEnding::How::kNotFound
            << QStringLiteral("Unknown Folder")
            << QStringLiteral(
                   "Unable to locate the selected directory!\r\n'/fake': No such file or "
                   "directory\r\n\r\nPlease choose again.")
            << false;
        QTest::newRow("the walk fails")
            << -1LL << 1234LL << -1 << 0 << ListingEnding::How::kFailed << QString()
            << QStringLiteral("the disk is on fire\r\n\r\nThe listing is incomplete.") << false;
        QTest::newRow("the receiver runs out of memory")
            << -1LL << -1LL << 5000 << 0 << ListingEnding::How::kFailed << QString()
            << QStringLiteral("The listing is incomplete because memory ran out.") << true;
        QTest::newRow("one entry")
            << 1LL << -1LL << -1 << 0 << ListingEnding::How::kComplete
            << QStringLiteral("Listing Complete")
            << QStringLiteral("Listing of the selected folder is now complete.\r\n1 entry listed")
            << false;
    }

    void endings() {
        QFETCH(long long, count);
        QFETCH(long long, throwAt);
        QFETCH(int, receiverFailsAfter);
        QFETCH(int, notFound);
        QFETCH(ListingEnding::How, how);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, memoryRanOut);
        session_->setEnumerationFactory([count, throwAt] {
            return std::make_unique<GeneratedFolderEnumeration>(count, throwAt);
        });
        session_->setFolderResolver([notFound](const std::string& typed) {
            return notFound ? tavrin::StartFolder{{}, notFound} : found(typed);
        });
        receiver_.failAfter = receiverFailsAfter;
        start(request());
        waitForTheEnd();
        QCOMPARE(endings_.size(), std::size_t(1));
        QCOMPARE(endings_[0].how, how);
        QCOMPARE(endings_[0].caption, caption);
        QCOMPARE(endings_[0].text, text);
        QCOMPARE(endings_[0].memoryRanOut, memoryRanOut);
        if (notFound) QVERIFY(receiver_.opened.empty());
        if (throwAt > 0) QCOMPARE(receiver_.lineCount(), qsizetype(throwAt));
        // Only a listing that ran to its end or was stopped tells a status line.
        QCOMPARE(session_->outcomeText().isEmpty(), how != ListingEnding::How::kComplete);
    }

    // Stop while the walk waits on a folder that never answers: the end is told at
    // once with the lines so far, and the session is free for the next listing.
    void stopWhileHeld() {
        auto gate = std::make_shared<tavrin::test::Gate>();
        session_->setEnumerationFactory([gate] {
            return std::make_unique<GeneratedFolderEnumeration>(-1, -1, "file", gate, 100);
        });
        session_->setFolderResolver(found);
        QSignalSpy progress(session_.get(), &tavrin::ListingSession::progressChanged);
        QCOMPARE(session_->isOpened(), false);
        start(request());
        QCOMPARE(session_->progressText(), QStringLiteral(u"Opening\u2026"));
        QTRY_COMPARE(receiver_.lineCount(), 100);
        QTRY_VERIFY(progress.count() >= 1);
        QCOMPARE(session_->progressText(), QStringLiteral(u"Listing\u2026 100 entries"));
        QVERIFY(session_->isRunning());
        session_->stop();
        QVERIFY(!session_->isRunning());
        QCOMPARE(endings_.size(), std::size_t(1));
        QCOMPARE(endings_[0].how, ListingEnding::How::kStopped);
        QCOMPARE(endings_[0].caption, QStringLiteral("Listing Stopped"));
        QCOMPARE(endings_[0].text, QStringLiteral("The listing was stopped before it was "
                                                  "complete.\r\n100 entries listed"));
        QCOMPARE(session_->outcomeText(), QStringLiteral("Listing stopped: 100 entries"));
        session_->stop();  // nothing runs: nothing more is told
        QCOMPARE(endings_.size(), std::size_t(1));
        gate->release();
    }

    // A listing that ends before its folder is found, other than by not finding it,
    // clears what the receiver showed (the previous folder's lines) and says that
    // nothing was listed; one whose folder is not there leaves it.
    void endsBeforeTheFolderIsFound_data() {
        QTest::addColumn<QString>("how");  // stop, throw, memory, absent
        QTest::addColumn<int>("cleared");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::newRow("stopped while the folder test waits")
            << "stop" << 1
            << "The listing was stopped while the folder was being opened: nothing was listed."
            << "Listing stopped while the folder was being opened: nothing listed";
        QTest::newRow("the folder test fails")
            << "throw" << 1 << "the share went away\r\n\r\nNothing was listed."
            << "Listing failed: nothing listed";
        QTest::newRow("memory runs out in the folder test")
            << "memory" << 1 << "Nothing was listed because memory ran out."
            << "Listing failed: nothing listed";
        QTest::newRow("no folder there")
            << "absent" << 0
            << "Unable to locate the selected directory!\r\n'/fake': No such file or "
               "directory\r\n\r\nPlease choose again."
            << "";
    }

    void endsBeforeTheFolderIsFound() {
        QFETCH(QString, how);
        QFETCH(int, cleared);
        QFETCH(QString, text);
        QFETCH(QString, status);
        receiver_.lines = {"old line"};
        auto gate = std::make_shared<tavrin::test::Gate>();
        session_->setEnumerationFactory(
            [] { return std::make_unique<GeneratedFolderEnumeration>(3, -1); });
        session_->setFolderResolver([gate, how](const std::string& typed) -> tavrin::StartFolder {
            if (how == QStringLiteral("stop")) gate->pass();
            if (how == QStringLiteral("throw")) throw std::runtime_error("the share went away");
            if (how == QStringLiteral("memory")) throw std::bad_alloc();
            if (how == QStringLiteral("absent")) return {{}, ENOENT};
            return found(typed);
        });
        start(request());
        if (how == QStringLiteral("stop")) {
            QTRY_COMPARE(gate->waiters(), 1);
            session_->stop();
        }
        waitForTheEnd();
        QCOMPARE(endings_.size(), std::size_t(1));
        QCOMPARE(endings_[0].text, text);
        QCOMPARE(receiver_.cleared, cleared);
        QVERIFY(receiver_.opened.empty());
        QCOMPARE(receiver_.lines.empty(), cleared == 1);
        QCOMPARE(session_->outcomeText(), status);
        gate->release();
    }

    // Abandoning (Quit, Close) tells no end.
    void abandonTellsNothing() {
        session_->setEnumerationFactory(
            [] { return std::make_unique<GeneratedFolderEnumeration>(-1, -1); });
        session_->setFolderResolver(found);
        start(request());
        QTRY_VERIFY(receiver_.lineCount() > 0);
        session_->abandon();
        QVERIFY(!session_->isRunning());
        QTest::qWait(100);
        QVERIFY(endings_.empty());
        QVERIFY(session_->outcomeText().isEmpty());
    }
};

QTEST_GUILESS_MAIN(ListingSessionTest)
#include "test_listing_session.moc"
