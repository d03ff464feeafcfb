// A typed folder's leading "~" expanded as a shell does: "~" the home folder,
// "~name" the home folder of the user name in the user database, a name it does not
// know left as typed; and that done on the listing's thread, where the folder is
// resolved, so that a slow user database never holds the window.
#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ScriptedEnumeration.h"
#include "window/session/HomeFolders.h"
#include "window/session/ListingSession.h"

namespace {

// The user running the tests as the user database knows them (not through $HOME).
struct Me {
    QByteArray name;
    QByteArray home;
};

Me me() {
    std::vector<char> buffer(1 << 16);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return {found->pw_name, found->pw_dir};
}

class Receiver final : public tavrin::ListingReceiver {
  public:
    void listingOpened(const QByteArray& typed, const std::string& folder) override {
        opened.push_back(typed + " -> " + QByteArray::fromStdString(folder));
    }
    void listingCleared() override {}
    void takeLines(tavrin::LineStore&&) override {}
    qsizetype lineCount() const override { return 0; }
    std::vector<QByteArray> opened;
};

}  // namespace

class HomeFoldersTest : public QObject {
    Q_OBJECT

    QByteArray oldHome_;

  private slots:
    void init() { oldHome_ = qgetenv("HOME"); }
    void cleanup() {
        qputenv("HOME", oldHome_);
        tavrin::SetUserHomeLookup({});
    }

    // "@" stands for $HOME, "#" for the user's home folder in the user database and
    // "me" for the user's name; $HOME is set elsewhere, so the two differ.
    void expansion_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("~") << QByteArray("~") << QByteArray("@");
        QTest::newRow("~/x") << QByteArray("~/x") << QByteArray("@/x");
        QTest::newRow("~me") << QByteArray("~me") << QByteArray("#");
        QTest::newRow("~me/") << QByteArray("~me/") << QByteArray("#/");
        QTest::newRow("~me/x/y") << QByteArray("~me/x/y") << QByteArray("#/x/y");
        QTest::newRow("~me//x") << QByteArray("~me//x") << QByteArray("#//x");
        QTest::newRow("no such user") << QByteArray("~no:such:user") << QByteArray("~no:such:user");
        QTest::newRow("no such user, a path")
            << QByteArray("~no:such:user/x") << QByteArray("~no:such:user/x");
        QTest::newRow("~ inside a path") << QByteArray("a/~me") << QByteArray("a/~me");
        QTest::newRow("a name ending in ~") << QByteArray("me~") << QByteArray("me~");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void expansion() {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, expected);
        const Me user = me();
        QVERIFY(!user.name.isEmpty());
        qputenv("HOME", "/elsewhere/home");
        typed.replace("me", user.name);
        expected.replace("me", user.name).replace("@", "/elsewhere/home").replace("#", user.home);
        QCOMPARE(tavrin::ExpandHome(typed), expected);
    }

    // Without $HOME (or with it empty), "~" is the user's entry in the database.
    void homeUnset() {
        const Me user = me();
        qunsetenv("HOME");
        QCOMPARE(tavrin::ExpandHome("~/x"), user.home + "/x");
        qputenv("HOME", "");
        QCOMPARE(tavrin::ExpandHome("~"), user.home);
    }

    // The user database is asked on the listing's thread, before the folder is
    // resolved there: while it does not answer, the session is "Opening…" and Stop
    // ends it at once; once the folder is found, the receiver is told the expanded
    // text (the folder box remembers it so).
    void askedOnTheListingThread() {
        std::mutex mutex;
        std::vector<std::string> asked;
        const QThread* gui = QThread::currentThread();
        std::atomic<bool> onGui{false};
        std::atomic<bool> answer{false};
        std::atomic<int> asking{0};
        tavrin::SetUserHomeLookup([&](const QByteArray& user) -> std::optional<QByteArray> {
            onGui = onGui || QThread::currentThread() == gui;
            ++asking;
            {
                const std::lock_guard lock(mutex);
                asked.push_back(user.toStdString());
            }
            // Bounded: asked on the GUI thread, it would otherwise never be answered.
            for (int i = 0; !answer && i < 2000; ++i) QThread::msleep(5);
            if (user == "nobody:here") return std::nullopt;
            return QByteArray("/fake");
        });
        auto fake = std::make_shared<tavrin::test::ScriptedEnumeration>("d docs\nf docs/a 1\n");
        Receiver receiver;
        tavrin::ListingSession session(receiver);
        session.setEnumerationFactory([fake] { return fake->forWorker(); });
        std::vector<std::string> resolved;
        session.setFolderResolver([&](const std::string& typed) -> tavrin::StartFolder {
            const std::lock_guard lock(mutex);
            resolved.push_back(typed);
            return {typed, typed.starts_with("/fake") ? 0 : ENOENT};
        });
        std::vector<tavrin::ListingEnding> endings;
        connect(&session, &tavrin::ListingSession::ended, this,
                [&](const tavrin::ListingEnding& ending) { endings.push_back(ending); });

        tavrin::ListingRequest request;
        request.folder = "~someone/docs";
        request.show = tavrin::kShowFilesAndFolders;
        QVERIFY(session.start(request, nullptr));
        QTRY_COMPARE(asking.load(), 1);
        QTest::qWait(50);
        QCOMPARE(session.progressText(), QStringLiteral("Opening\u2026"));
        session.stop();  // at once, though the database does not answer
        QVERIFY(!session.isRunning());
        QCOMPARE(endings.size(), std::size_t(1));

        answer = true;
        QVERIFY(session.start(request, nullptr));
        QTRY_VERIFY(!session.isRunning());
        QCOMPARE(receiver.opened, std::vector<QByteArray>{"/fake/docs -> /fake/docs"});
        QCOMPARE(endings.back().how, tavrin::ListingEnding::How::kComplete);

        request.folder = "~nobody:here/docs";
        QVERIFY(session.start(request, nullptr));
        QTRY_VERIFY(!session.isRunning());
        QCOMPARE(endings.back().how, tavrin::ListingEnding::How::kNotFound);
        QVERIFY(!onGui);
        const std::lock_guard lock(mutex);
        // The stopped listing, once answered, resolves nothing.
        QCOMPARE(asked, (std::vector<std::string>{"someone", "someone", "nobody:here"}));
        QCOMPARE(resolved, (std::vector<std::string>{"/fake/docs", "~nobody:here/docs"}));
    }
};

QTEST_GUILESS_MAIN(HomeFoldersTest)
#include "test_home_folders.moc"
