// Saving onto a share that is slow to answer (the benchmarks' slow file system,
// mounted as the end-to-end test of a hung share mounts it, every request held for
// a second): the dialog reads the share's folder and examines the name, the writer
// writes, and the window's event loop never stops for longer than 100 ms
// meanwhile; a Close while the save waits on the share ends the window at once,
// the program's end does not wait for a save that stands still, and the save's
// thread ends on its own later. Skips where FUSE cannot be mounted.
#include <signal.h>
#include <sys/wait.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/GapMeter.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/ListingCommands.h"
#include "window/commands/SaveJob.h"

namespace {

constexpr int kLatencyUs = 1000000;

bool mountedAt(const std::string& folder) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray needle = " " + QByteArray::fromStdString(folder) + " ";
    return table.readAll().contains(needle);
}

}  // namespace

class SaveSlowShareTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> files_;
    std::unique_ptr<tavrin::test::StartedProgram> share_;
    std::string mount_;

    void unmount() {
        if (share_) {
            ::kill(share_->pid(), SIGKILL);
            share_.reset();
        }
        if (!mount_.empty()) {
            tavrin::test::ProgramRun run;
            run.program = "/usr/bin/fusermount3";
            run.arguments = {"-u", "-z", mount_};
            tavrin::test::RunProgram(run);
            mount_.clear();
        }
    }

    tavrin::ListingCommands* commands() const {
        return form_->findChild<tavrin::ListingCommands*>();
    }

    // Saves as `name` in the share through the window's dialog and command.
    void startSave(tavrin::test::SaveDialogAnswer& dialogs, const char* name) {
        const QByteArray share = QByteArray::fromStdString(mount_);
        dialogs.before = [share](tavrin::SaveDialog& dialog) { dialog.setFolder(share); };
        dialogs.path = QString::fromStdString(mount_ + "/" + name);
        form_->findChild<QAction*>("saveListingAction")->trigger();
    }

  private slots:
    void initTestCase() {
#ifndef TAVRIN_SLOWFS_PROGRAM
        QSKIP("the slow file system is not built here (no libfuse3)");
#else
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) QSKIP("no /dev/fuse");
        files_ = std::make_unique<tavrin::test::TestTree>("d source\nf source/a.txt 1\nd share\n");
        mount_ = files_->path("share");
        tavrin::test::ProgramRun run;
        run.program = TAVRIN_SLOWFS_PROGRAM;
        run.arguments = {files_->path("source"), mount_, "--latency-us", std::to_string(kLatencyUs),
                         "--interruptible",      "-f"};
        run.watchdogSeconds = 280;
        share_ = std::make_unique<tavrin::test::StartedProgram>(run);
        if (!QTest::qWaitFor([this] { return mountedAt(mount_) || share_->poll(); }, 10000) ||
            !mountedAt(mount_)) {
            const std::optional<tavrin::test::ProgramResult> ended = share_->poll();
            const std::string why = ended ? ended->err : "no mount within 10 s";
            mount_.clear();
            unmount();
            QSKIP(qPrintable("the slow file system could not be mounted here: " +
                             QString::fromStdString(why)));
        }
#endif
    }

    void cleanupTestCase() {
        unmount();
        files_.reset();
    }

    void init() {
        openWindow();
        listFolder(QString::fromStdString(files_->path("source")));
    }
    void cleanup() { closeWindow(); }

    // The whole save, dialog included, with the event loop's longest stop measured.
    void windowKeepsAnswering() {
        tavrin::test::SaveDialogAnswer dialogs;
        tavrin::test::GapMeter meter;
        QElapsedTimer took;
        took.start();
        startSave(dialogs, "saved.txt");
        QTRY_VERIFY_WITH_TIMEOUT(!commands()->isWorking(), 120000);
        const qint64 longest = meter.longest();
        QVERIFY2(took.elapsed() >= 2 * kLatencyUs / 1000,
                 "the save did not wait on the share at all");
        // The share is read-only: the save fails, and says so.
        QCOMPARE(boxCaptions(), (QStringList{"Listing Complete", "Save Failed"}));
        qInfo(
            "save on a share answering in %d ms: %lld ms in all, the GUI thread's longest "
            "gap %lld ms",
            kLatencyUs / 1000, took.elapsed(), longest);
        QVERIFY2(longest <= tavrin::test::kAllowedGapMs,
                 qPrintable(QStringLiteral("the window stopped for %1 ms").arg(longest)));
    }

    // Close while the save waits on the share: the window goes at once.
    void closeWhileSaving() {
        tavrin::test::SaveDialogAnswer dialogs;
        startSave(dialogs, "second.txt");
        QVERIFY(commands()->isWorking());
        QTest::qWait(200);
        QVERIFY(commands()->isWorking());
        QElapsedTimer closing;
        closing.start();
        form_->close();
        form_.reset();
        const qint64 closed = closing.elapsed();
        QVERIFY2(closed < 100, qPrintable(QStringLiteral("Close took %1 ms").arg(closed)));
        // The program's end does not wait for a save that stands still on the share.
        QElapsedTimer waiting;
        waiting.start();
        QVERIFY(!tavrin::SaveJob::WaitForAll(std::chrono::milliseconds(300)));
        QVERIFY2(waiting.elapsed() < 900, qPrintable(QString::number(waiting.elapsed())));
        // The save's thread ends on its own, and tells no one.
        QTRY_COMPARE_WITH_TIMEOUT(tavrin::SaveJob::RunningThreads(), 0, 120000);
    }
};

QTEST_MAIN(SaveSlowShareTest)
#include "test_save_slow_share.moc"
