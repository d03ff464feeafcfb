// The program ended from outside: a signal (SIGTERM, SIGINT, SIGHUP) ends it as
// Quit does, its settings saved, with the status of a program that signal ended;
// a settings file that is a FIFO never holds its start.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "tests/app/ProgramChild.h"

namespace {

using tavrin::test::kReportWindow;
using tavrin::test::kRunProgramFlag;

// The child's environment for a run of the window on the offscreen platform with
// its own home, config folder (`home`/config) and runtime folder.
QProcessEnvironment offscreenEnvironment(const QString& home, const char* report) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QString::fromLatin1(kReportWindow), QString::fromLatin1(report));
    // The sanitizers' own settings (suppressions of the toolkit's hand-overs) reach
    // the child too.
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (own.contains(QString::fromLatin1(name)))
            env.insert(QString::fromLatin1(name), own.value(QString::fromLatin1(name)));
    }
    return env;
}

}  // namespace

class StopsTest : public QObject {
    Q_OBJECT

  private slots:
    // SIGTERM (the session ending), SIGINT (Ctrl+C) and SIGHUP (the terminal gone)
    // end the program as Quit does, a message box open or not: its settings saved,
    // and the status of a program ended by that signal.
    void settingsSavedOnSignal_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int{SIGTERM};
        QTest::newRow("SIGINT") << int{SIGINT};
        QTest::newRow("SIGHUP") << int{SIGHUP};
    }

    void settingsSavedOnSignal() {
        QFETCH(int, signalNumber);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("listed"));
        QVERIFY(QDir().mkpath(folder));
        QProcess child;
        child.setProcessEnvironment(offscreenEnvironment(home.path(), "stay"));
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kRunProgramFlag), folder});
        QVERIFY(child.waitForStarted(10000));
        while (!child.readAllStandardOutput().contains("the window is up"))
            QVERIFY2(child.waitForReadyRead(30000), "the window did not come up");
        // Listed at start: the box that says so is open when the signal comes.
        QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 128 + signalNumber);
        QFile settings(home.filePath(QStringLiteral("config/tavrin-utility/tavrin-utility.conf")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(
            settings.readAll().contains("folder=@ByteArray(" + QFile::encodeName(folder) + ")"));
    }

    // The display connection lost: the toolkit ends the program, and what the window
    // held a moment before (typed and not saved yet) is saved first.
    void settingsSavedWhenDisplayLost_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::newRow("X11: a warning, then exit()") << "x11" << 1;
        QTest::newRow("Wayland: a warning, then _exit()") << "wayland" << 255;
        QTest::newRow("exit() without a warning") << "exit" << 1;
    }

    void settingsSavedWhenDisplayLost() {
        QFETCH(QString, how);
        QFETCH(int, status);
        QTemporaryDir home;
        QProcessEnvironment env = offscreenEnvironment(home.path(), "stay");
        env.insert(QString::fromLatin1(tavrin::test::kLoseDisplay), how);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kRunProgramFlag)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
        QFile settings(home.filePath(QStringLiteral("config/tavrin-utility/tavrin-utility.conf")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("folder=@ByteArray(/typed/just/now)"));
    }

    // A FIFO where the settings file should be: the window comes up all the same
    // (nothing waits on the FIFO), and its end says in one line that the settings
    // were not saved there.
    void settingsFifoWindowAppears() {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/tavrin-utility"))));
        const QString fifo =
            home.filePath(QStringLiteral("config/tavrin-utility/tavrin-utility.conf"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess child;
        child.setProcessEnvironment(offscreenEnvironment(home.path(), "1"));
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kRunProgramFlag)});
        const bool ended = child.waitForFinished(30000);
        if (!ended) child.kill();
        QVERIFY2(ended, "the program neither opened its window nor ended");
        QCOMPARE(child.readAllStandardOutput(), QByteArray("the window is up\n"));
        QCOMPARE(child.exitCode(), 0);
        // The toolkit's own warnings aside, the program says one thing.
        QStringList ours;
        for (const QString& line :
             QString::fromLocal8Bit(child.readAllStandardError()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("tavrin-utility:"))) ours << line;
        }
        QCOMPARE(ours, QStringList{QStringLiteral("tavrin-utility: %1 is a FIFO, not a regular "
                                                  "file; the settings are not saved")
                                       .arg(fifo)});
        QFileInfo after(fifo);
        QVERIFY(!after.isFile() && after.exists());
    }
};

int main(int argc, char** argv) {
    if (const std::optional<int> status = tavrin::test::RunProgramChild(argc, argv)) return *status;
    QApplication application(argc, argv);
    StopsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stops.moc"
