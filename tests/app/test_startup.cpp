// The program's start: its command line, the display platform it asks for, the
// line and status it ends with without a display or room under the system's
// limits, and the toolkit's translations for the user's language.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/ReadMe.h"
#include "app/Startup.h"
#include "app/StartupLimits.h"
#include "app/Translations.h"
#include "tavrin/version.h"
#include "tests/app/ProgramChild.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RunnableCopy.h"
#include "tests/support/TestTree.h"
#include "window/form/MainWindow.h"

Q_DECLARE_METATYPE(tavrin::CommandLine::Action)

namespace {

// The processors a limited child runs on: four where the machine has them.
int childProcessors() { return std::min(QThread::idealThreadCount(), 4); }

QProcessEnvironment environmentOf(const QStringList& assignments) {
    QProcessEnvironment environment;
    for (const QString& assignment : assignments) {
        const qsizetype at = assignment.indexOf(QLatin1Char('='));
        environment.insert(assignment.left(at), assignment.mid(at + 1));
    }
    return environment;
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void commandLine_data() {
        using Action = tavrin::CommandLine::Action;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("folder");  // "<none>": no folder
        QTest::newRow("nothing") << QStringList{} << Action::Run << "<none>";
        QTest::newRow("a folder") << QStringList{"/tmp/some folder"} << Action::Run
                                  << "/tmp/some folder";
        QTest::newRow("relative, unchanged")
            << QStringList{"./a/../b/"} << Action::Run << "./a/../b/";
        QTest::newRow("non-ASCII")
            << QStringList{"/tmp/caf\u00e9"} << Action::Run << "/tmp/caf\u00e9";
        QTest::newRow("an empty folder text") << QStringList{""} << Action::Run << "";
        QTest::newRow("a folder that looks like an option, after --")
            << QStringList{"--", "-odd"} << Action::Run << "-odd";
        QTest::newRow("two folders") << QStringList{"/a", "/b"} << Action::UsageError << "<none>";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::UsageError << "<none>";
        QTest::newRow("--help") << QStringList{"--help"} << Action::ShowHelp << "<none>";
        QTest::newRow("--version") << QStringList{"--version"} << Action::ShowVersion << "<none>";
        QTest::newRow("-h") << QStringList{"-h"} << Action::ShowHelp << "<none>";
        QTest::newRow("-V") << QStringList{"-V"} << Action::ShowVersion << "<none>";
        QTest::newRow("-v is no option") << QStringList{"-v"} << Action::UsageError << "<none>";
        QTest::newRow("--help-all is no option")
            << QStringList{"--help-all"} << Action::UsageError << "<none>";
        QTest::newRow("a toolkit option and a folder")
            << QStringList{"-platform", "offscreen", "/tmp"} << Action::Run << "/tmp";
        QTest::newRow("toolkit options in both forms")
            << QStringList{"--style=fusion", "-reverse", "/tmp"} << Action::Run << "/tmp";
        QTest::newRow("a toolkit option without its value")
            << QStringList{"-platform"} << Action::UsageError << "<none>";
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(tavrin::CommandLine::Action, action);
        QFETCH(QString, folder);
        arguments.prepend(QStringLiteral("tavrin-utility"));
        const tavrin::CommandLine result = tavrin::ParseCommandLine(arguments);
        QCOMPARE(result.action, action);
        QCOMPARE(result.folder.has_value(), folder != QStringLiteral("<none>"));
        if (result.folder) QCOMPARE(*result.folder, folder);
        if (action != tavrin::CommandLine::Action::Run) QVERIFY(!result.text.isEmpty());
    }

    void platform_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("pluginInstalled");
        QTest::addColumn<QString>("platform");  // empty: the toolkit's own choice
        QTest::newRow("X11 only") << QStringList{"DISPLAY=:0"} << true << "";
        QTest::newRow("Wayland display")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << true << "wayland;xcb";
        QTest::newRow("Wayland session (GNOME)")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME"} << true
            << "wayland;xcb";
        QTest::newRow("Wayland without the plugin")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << false << "";
        QTest::newRow("the user's choice wins")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb"} << true << "";
        QTest::newRow("no display at all") << QStringList{} << true << "";
    }

    void platform() {
        QFETCH(QStringList, environment);
        QFETCH(bool, pluginInstalled);
        QFETCH(QString, platform);
        const std::optional<QByteArray> chosen =
            tavrin::PreferredPlatform(environmentOf(environment), pluginInstalled);
        QCOMPARE(chosen.has_value(), !platform.isEmpty());
        if (chosen) QCOMPARE(QString::fromLatin1(*chosen), platform);
    }

    // Without a display: one line on standard error, status 1, no abort.
    void noDisplay_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("reason");
        QTest::newRow("nothing set")
            << QStringList{} << "neither DISPLAY nor WAYLAND_DISPLAY is set";
        QTest::newRow("an X display nobody serves")
            << QStringList{"DISPLAY=:1999"} << "none answers at DISPLAY=:1999";
        QTest::newRow("a Wayland display nobody serves")
            << QStringList{"WAYLAND_DISPLAY=tavrin-test-none"}
            << "none answers at WAYLAND_DISPLAY=tavrin-test-none";
        QTest::newRow("X11 asked for, no display")
            << QStringList{"QT_QPA_PLATFORM=xcb"}
            << "platform \"xcb\" from QT_QPA_PLATFORM did not start";
        QTest::newRow("a folder given, no display")
            << QStringList{"DISPLAY=:1999", "TAVRIN_TEST_FOLDER=/tmp"}
            << "none answers at DISPLAY=:1999";
    }

    void noDisplay() {
        QFETCH(QStringList, environment);
        QFETCH(QString, reason);
        QProcessEnvironment env = environmentOf(environment);
        env.insert(QStringLiteral("HOME"), QDir::tempPath());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        QStringList arguments{QString::fromLatin1(tavrin::test::kRunProgramFlag)};
        if (env.contains(QStringLiteral("TAVRIN_TEST_FOLDER")))
            arguments << env.value(QStringLiteral("TAVRIN_TEST_FOLDER"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);  // no abort, no core
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(err, QStringLiteral("tavrin-utility: cannot connect to a display (%1); "
                                     "tavrin-list lists folders without one\n")
                          .arg(reason));
    }

    // Under tight limits the window opens, or the program ends at once with the one
    // line naming the short limit: never an abort, a black window or a wait for ever
    // (the watchdog's SIGALRM). The child runs unprivileged (RLIMIT_NPROC binds only
    // such a user; under it, one who has no other process) on four processors, with
    // 8 MiB thread stacks and the standard streams alone, so that it needs the same on
    // every machine.
    void limits_data() {
        QTest::addColumn<int>("resource");  // RLIMIT_NOFILE, RLIMIT_AS or RLIMIT_NPROC
        QTest::addColumn<qulonglong>("limit");
        QTest::addColumn<QString>("line");  // standard error (a pattern); empty: the window
        const QString window;
        const QString files = QStringLiteral(
            "tavrin-utility: cannot open the window: too few file descriptors allowed "
            "(ulimit -n is %1; it needs at least %2)");
        const int descriptorsNeeded = 3 + tavrin::kWindowDescriptors + tavrin::kPaintingThreads;
        for (const int limit : {4, 8, 10, 13})
            QTest::addRow("%d descriptors", limit)
                << int{RLIMIT_NOFILE} << qulonglong(limit)
                << QRegularExpression::escape(files.arg(limit).arg(descriptorsNeeded));
        QTest::newRow("64 descriptors: the window") << int{RLIMIT_NOFILE} << 64ull << window;

        // What it needs depends on what is mapped when it looks; more than the limit.
        const QString addressSpace = QStringLiteral(
            "tavrin-utility: cannot open the window: not enough address space \\(ulimit -v is "
            "%1; it needs at least ([0-9]+)\\)");
        for (const qulonglong mib : {96ull, 128ull})
            QTest::addRow("%llu MiB of address space", mib)
                << int{RLIMIT_AS} << (mib << 20) << addressSpace.arg(mib << 10);
        QTest::newRow("512 MiB of address space: the window")
            << int{RLIMIT_AS} << (512ull << 20) << window;

        // Its main thread, the toolkit's, the window's and the painting one.
        const int processesNeeded =
            1 + tavrin::kToolkitThreads + tavrin::kWindowThreads + tavrin::kPaintingThreads;
        const QString noThreads = QRegularExpression::escape(QStringLiteral(
            "tavrin-utility: cannot open the window: the system gives it no more threads "
            "(Resource temporarily unavailable)"));
        for (const int limit : {1, 2, 3, 4, 5, 6})
            QTest::addRow("%d processes", limit) << int{RLIMIT_NPROC} << qulonglong(limit)
                                                 << (limit < processesNeeded ? noThreads : window);
        QTest::newRow("64 processes: the window") << int{RLIMIT_NPROC} << 64ull << window;
    }

    void limits() {
        QFETCH(int, resource);
        QFETCH(qulonglong, limit);
        QFETCH(QString, line);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer maps terabytes first; the sanitizers read memory through a pipe.
        if (resource == RLIMIT_AS || (resource == RLIMIT_NOFILE && limit < 5))
            QSKIP("the sanitizers need more room than this limit leaves");
#endif
        const tavrin::test::RunnableCopy program(
            QCoreApplication::applicationFilePath().toStdString(), "tavrin-utility");
        // A home and runtime folder of its own.
        tavrin::test::TestTree tree("d home");
        const uid_t user =
            resource == RLIMIT_NPROC ? tavrin::test::UidWithoutProcesses() : tavrin::test::kNobody;
        QCOMPARE(chown(tree.path("home").c_str(), user, tavrin::test::kNobody), 0);
        QCOMPARE(chmod(tree.path("home").c_str(), 0700), 0);
        tavrin::test::ProgramRun run;
        run.program = program.path();
        run.arguments = {tavrin::test::kRunProgramFlag};
        // The leak check at exit needs a thread of its own.
        run.env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + tree.path("home"),
                   "XDG_RUNTIME_DIR=" + tree.path("home"), "ASAN_OPTIONS=detect_leaks=0",
                   std::string(tavrin::test::kReportWindow) + "=1"};
        run.unprivileged = true;
        run.user = user;
        if (resource == RLIMIT_NOFILE) run.openFiles = limit;
        if (resource == RLIMIT_AS) run.addressSpace = limit;
        if (resource == RLIMIT_NPROC) run.processes = limit;
        run.processors = childProcessors();
        run.stackBytes = rlim_t{8} << 20;
        run.standardStreamsOnly = true;
        run.watchdogSeconds = 30;
        const tavrin::test::ProgramResult result = tavrin::test::RunProgram(run);
        QVERIFY2(result.status != 128 + SIGALRM, "the program neither opened its window nor ended");
        QVERIFY2(WIFEXITED(result.waitStatus), qPrintable(QString::fromStdString(result.err)));
        const QString err = QString::fromStdString(result.err);
        if (line.isEmpty()) {
            QVERIFY2(!err.contains(QStringLiteral("tavrin-utility:")), qPrintable(err));
            QCOMPARE(QString::fromStdString(result.out), QStringLiteral("the window is up\n"));
            QCOMPARE(result.status, 0);
            return;
        }
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("\\A") + line + QStringLiteral("\n\\z")).match(err);
        QVERIFY2(match.hasMatch(), qPrintable(err));
        // In KiB as `ulimit -v` takes it, whole MiB, and more than it had.
        const qulonglong needed = match.captured(1).toULongLong();
        QVERIFY2(resource != RLIMIT_AS || (needed > limit >> 10 && needed % 1024 == 0),
                 qPrintable(err));
        QCOMPARE(QString::fromStdString(result.out), QString());
        QCOMPARE(result.status, 1);
    }

    // With no descriptor free the line names the descriptor limit, before the toolkit
    // starts and after it failed to start; with one free, the display is to blame.
    void noDescriptorFree() {
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        const int lowest = fcntl(0, F_DUPFD_CLOEXEC, 0);
        QVERIFY(lowest >= 0 && ::close(lowest) == 0);
        const tavrin::WindowRoom room = tavrin::NeededWindowRoom();
        const rlimit tight{static_cast<rlim_t>(lowest), saved.rlim_max};
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
        const std::optional<QString> before = tavrin::MissingWindowRoom(room);
        const std::optional<QString> after = tavrin::DescriptorsRanOut(room);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
        const QString line = QStringLiteral(
            "tavrin-utility: cannot open the window: too few file descriptors allowed (ulimit "
            "-n is %1; it needs at least %2)");
        QCOMPARE(before.value_or(QString()), line.arg(lowest).arg(lowest + room.descriptors));
        QCOMPARE(after.value_or(QString()),
                 line.arg(lowest).arg(std::max(lowest + 1, 3 + room.descriptors)));
        QCOMPARE(tavrin::DescriptorsRanOut(room), std::nullopt);
    }

    // --version and --help need no display.
    void versionWithoutADisplay() {
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment());
        child.start(
            QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(tavrin::test::kRunProgramFlag), QStringLiteral("--version")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(),
                 QByteArray("tavrin-utility ") + tavrin::kVersion + '\n');
    }

    // Help, version and usage errors as the process answers them, with a display
    // (offscreen) and without one: the program's own name, status 0 or 2.
    void commandLineProcess_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");  // standard output starts with this; empty: none
        QTest::addColumn<QString>("err");  // standard error, exactly
        const QString tryHelp =
            QStringLiteral("Try 'tavrin-utility --help' for more information.\n");
        struct Row {
            const char* name;
            QStringList arguments;
            int status;
            QString out;
            QString err;
        };
        const QString version =
            QStringLiteral("tavrin-utility ") + QString::fromLatin1(tavrin::kVersion) + '\n';
        const Row rows[] = {
            {"--help",
             {"--help"},
             0,
             "Lists the contents of a folder as plain text, in a window.\n"
             "Usage: tavrin-utility [OPTIONS] [FOLDER]\n",
             ""},
            {"-h", {"-h"}, 0, "Lists the contents", ""},
            {"--version", {"--version"}, 0, version, ""},
            {"-V", {"-V"}, 0, version, ""},
            {"-v", {"-v"}, 2, "", "tavrin-utility: unrecognized option '-v'\n" + tryHelp},
            {"--help-all",
             {"--help-all"},
             2,
             "",
             "tavrin-utility: unrecognized option '--help-all'\n" + tryHelp},
            {"--bogus=1",
             {"--bogus=1", "/tmp"},
             2,
             "",
             "tavrin-utility: unrecognized option '--bogus=1'\n" + tryHelp},
            {"two folders",
             {"/tmp", "/"},
             2,
             "",
             "tavrin-utility: only one folder can be given\n" + tryHelp},
        };
        for (const char* display : {"no display", "a display"}) {
            for (const Row& row : rows) {
                QStringList arguments = row.arguments;
                if (std::strcmp(display, "a display") == 0)
                    arguments.prepend(QStringLiteral("-platform")),
                        arguments.insert(1, "offscreen");
                QTest::addRow("%s, %s", row.name, display)
                    << arguments << row.status << row.out << row.err;
            }
        }
    }

    void commandLineProcess() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env;
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess child;
        child.setProcessEnvironment(env);
        arguments.prepend(QString::fromLatin1(tavrin::test::kRunProgramFlag));
        child.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(child.waitForFinished(60000));
        const QString stdOut = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardError()), err);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
        if (out.isEmpty())
            QCOMPARE(stdOut, QString());
        else
            QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
        QVERIFY(!stdOut.contains(QStringLiteral("--help-all")));
    }

    // The standard buttons follow the user's language; English stays English.
    void toolkitTranslations_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("German") << "de_DE"
                                << "Abbrechen";
        QTest::newRow("Finnish") << "fi_FI"
                                 << "Peru";
        QTest::newRow("English") << "en_GB"
                                 << "Cancel";
    }

    void toolkitTranslations() {
        QFETCH(QString, locale);
        QFETCH(QString, cancel);
        const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                             QStringLiteral("/qtbase_") + locale.left(2) + QStringLiteral(".qm");
        const bool english = locale.startsWith(QStringLiteral("en"));
        if (!english && !QFileInfo::exists(file))
            QSKIP(qPrintable(file + QStringLiteral(" is not installed (qt6-translations-l10n)")));
        QCOMPARE(tavrin::InstallToolkitTranslations(*qApp, QLocale(locale)),
                 QFileInfo::exists(file));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
        // Leave the next case the English texts.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    // The README is looked for beside the program's folder, as installed under a
    // prefix; anything else names nothing.
    void readMe_data() {
        QTest::addColumn<QString>("made");  // the file (or folder, ending in "/") made
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("found");
        const QString readMe = QStringLiteral("usr/share/doc/tavrin-utility/README.md.gz");
        QTest::newRow("installed") << readMe << "usr/bin" << readMe;
        QTest::newRow("folder given with a slash") << readMe << "usr/bin/" << readMe;
        QTest::newRow("build folder") << QString() << "build/app" << QString();
        QTest::newRow("a folder of that name") << readMe + "/"
                                               << "usr/bin" << QString();
        QTest::newRow("another package's") << "usr/share/doc/other/README.md.gz"
                                           << "usr/bin" << QString();
        // Installed compressed; a read-me left uncompressed is not the installed one.
        QTest::newRow("uncompressed") << "usr/share/doc/tavrin-utility/README.md"
                                      << "usr/bin" << QString();
    }

    void readMe() {
        QFETCH(QString, made);
        QFETCH(QString, programFolder);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir top(root.path());
        QVERIFY(top.mkpath(programFolder));
        if (made.endsWith(QLatin1Char('/'))) {
            QVERIFY(top.mkpath(made));
        } else if (!made.isEmpty()) {
            QVERIFY(top.mkpath(QFileInfo(made).path()));
            QFile file(top.filePath(made));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString expected = found.isEmpty() ? QString() : top.filePath(found);
        QCOMPARE(tavrin::FindReadMe(top.filePath(programFolder)), expected);
    }

    void readMeWithoutAProgramFolder() { QCOMPARE(tavrin::FindReadMe(QString()), QString()); }
};

int main(int argc, char** argv) {
    if (const std::optional<int> status = tavrin::test::RunProgramChild(argc, argv)) return *status;
    QApplication application(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
