#include "app/Startup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ExternalStops.h"
#include "app/ReadMe.h"
#include "app/StartupLimits.h"
#include "app/TavrinApplication.h"
#include "app/Translations.h"
#include "lister/time/TimeSeparator.h"
#include "tavrin/version.h"
#include "window/commands/SaveJob.h"
#include "window/form/MainWindow.h"
#include "window/session/BackgroundListing.h"
#include "window/settings/RememberedSettings.h"
#include "window/settings/SettingsKeeper.h"

namespace tavrin {
namespace {

constexpr char kProgram[] = "tavrin-utility";

// How long the last save of the settings may take at the end, and after the display
// went away, before the program leaves without it (a home folder that does not answer).
constexpr std::chrono::seconds kLastSaveTime{3};

// While the application object starts, the toolkit's messages are held back: if no
// platform starts, the toolkit ends with a fatal message and an abort, and we end
// with one clear line and status 1 instead.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage>& heldMessages() {
    static std::vector<HeldMessage> messages;
    return messages;
}
QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}
// The environment as the program found it, before it chose a platform itself.
QProcessEnvironment& startEnvironment() {
    static QProcessEnvironment environment;
    return environment;
}

// What the window was found to need before the toolkit started.
WindowRoom& startRoom() {
    static WindowRoom room;
    return room;
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The display is blamed only when it, not the limit on descriptors, failed.
        const QString line =
            DescriptorsRanOut(startRoom()).value_or(NoDisplayMessage(startEnvironment()));
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        // Before anything of ours exists: nothing to save or tidy.
        std::_Exit(1);
    }
    heldMessages().push_back({type, context.category ? context.category : "default", text});
}

// Installs the handler for the life of the object; on the way out the held messages
// go to the handler before it (the platform started, so they were only warnings).
class StartupMessageGuard {
  public:
    StartupMessageGuard() { previousHandler() = qInstallMessageHandler(startupMessageHandler); }
    ~StartupMessageGuard() {
        qInstallMessageHandler(previousHandler());
        for (const HeldMessage& message : heldMessages()) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
            if (previousHandler()) previousHandler()(message.type, context, message.text);
        }
        heldMessages().clear();
    }
    StartupMessageGuard(const StartupMessageGuard&) = delete;
    StartupMessageGuard& operator=(const StartupMessageGuard&) = delete;
};

// The index of the argument that holds the first unknown option (as typed, with
// its dashes); 0 when none can be told.
qsizetype firstUnknownOption(const QStringList& arguments, const QStringList& unknown) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--")) break;
        QString name = arguments[i];
        if (!name.startsWith(QLatin1Char('-'))) continue;
        name.remove(0, name.startsWith(QStringLiteral("--")) ? 2 : 1);
        name = name.section(QLatin1Char('='), 0, 0);
        if (unknown.contains(name)) return i;
    }
    return 0;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // The toolkit's own options are single-dash words (-platform xcb), so ours are
    // read the same way: -V and -h are one-letter words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("V"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // The toolkit takes these out of the command line when the application object
    // starts; before that (for --help, --version and usage errors, which need no
    // display) they are known here so that they are no usage error.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                             "session", "display", "geometry", "style", "stylesheet"})
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::UsageError;
        const QStringList unknown = parser.unknownOptionNames();
        result.text = unknown.isEmpty()
                          ? parser.errorText()
                          : StartupText(QT_TRANSLATE_NOOP("tavrin", "unrecognized option '%1'"))
                                .arg(arguments.value(firstUnknownOption(arguments, unknown)));
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        result.text =
            StartupText(
                QT_TRANSLATE_NOOP(
                    "tavrin",
                    "Lists the contents of a folder as plain text, in a window.\n"
                    "Usage: %1 [OPTIONS] [FOLDER]\n"
                    "\n"
                    "  FOLDER          the folder to list at once, as if chosen and listed\n"
                    "  -h, --help      print this help and exit\n"
                    "  -V, --version   print the version and exit\n"
                    "\n"
                    "The toolkit's own options, such as -platform xcb, are accepted too.\n"
                    "Without a display, tavrin-list lists folders on the command line.\n"
                    "Exit status: 0 when the window was closed, 1 when no display could be\n"
                    "reached, 2 for a usage error."))
                .arg(QString::fromLatin1(kProgram));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = QStringLiteral("%1 %2").arg(QString::fromLatin1(kProgram),
                                                  QString::fromLatin1(kVersion));
        return result;
    }
    const QStringList folders = parser.positionalArguments();
    if (folders.size() > 1) {
        result.action = CommandLine::Action::UsageError;
        result.text = StartupText(QT_TRANSLATE_NOOP("tavrin", "only one folder can be given"));
        return result;
    }
    if (!folders.isEmpty()) result.folder = folders.front();
    return result;
}

CommandLine ParseCommandLine(const std::vector<QByteArray>& arguments) {
    QStringList text;
    for (const QByteArray& argument : arguments) text << QString::fromLocal8Bit(argument);
    CommandLine result = ParseCommandLine(text);
    if (result.action != CommandLine::Action::Run || !result.folder) return result;
    // The one positional argument, found as the parser finds it: after "--", or
    // anything but an option ("-" alone is a name).
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            result.folderBytes = argument;
            break;
        }
    }
    return result;
}

std::optional<QByteArray> PreferredPlatform(const QProcessEnvironment& environment,
                                            bool waylandPluginInstalled) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) return std::nullopt;
    const bool wayland =
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
        environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QStringLiteral("wayland");
    if (!wayland || !waylandPluginInstalled) return std::nullopt;
    // The toolkit tries the list in order.
    return QByteArrayLiteral("wayland;xcb");
}

bool WaylandPluginInstalled() {
    const QString platforms =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
    return QFileInfo::exists(platforms + QStringLiteral("libqwayland-generic.so")) ||
           QFileInfo::exists(platforms + QStringLiteral("libqwayland-egl.so"));
}

QString NoDisplayMessage(const QProcessEnvironment& environment) {
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const QString x11 = environment.value(QStringLiteral("DISPLAY"));
    const QString wayland = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    QString why;
    if (!platform.isEmpty())
        why = StartupText(
                  QT_TRANSLATE_NOOP("tavrin", "platform \"%1\" from QT_QPA_PLATFORM did not start"))
                  .arg(platform);
    else if (x11.isEmpty() && wayland.isEmpty())
        why =
            StartupText(QT_TRANSLATE_NOOP("tavrin", "neither DISPLAY nor WAYLAND_DISPLAY is set"));
    else if (!wayland.isEmpty() && !x11.isEmpty())
        why = StartupText(
                  QT_TRANSLATE_NOOP("tavrin", "none answers at WAYLAND_DISPLAY=%1 or DISPLAY=%2"))
                  .arg(wayland, x11);
    else if (!wayland.isEmpty())
        why = StartupText(QT_TRANSLATE_NOOP("tavrin", "none answers at WAYLAND_DISPLAY=%1"))
                  .arg(wayland);
    else
        why = StartupText(QT_TRANSLATE_NOOP("tavrin", "none answers at DISPLAY=%1")).arg(x11);
    return StartupText(QT_TRANSLATE_NOOP("tavrin",
                                         "%1: cannot connect to a display (%2); tavrin-list "
                                         "lists folders without one"))
        .arg(QString::fromLatin1(kProgram), why);
}

namespace {

// Answers --help, --version and usage errors; none when the window is to run.
std::optional<int> answerCommandLine(const CommandLine& commandLine) {
    switch (commandLine.action) {
        case CommandLine::Action::ShowHelp:
        case CommandLine::Action::ShowVersion:
            std::fprintf(stdout, "%s\n", commandLine.text.trimmed().toLocal8Bit().constData());
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
        case CommandLine::Action::UsageError: {
            // In the form of ls and tavrin-list: the pointer to --help on a line of its own.
            const QString tryHelp =
                StartupText(QT_TRANSLATE_NOOP("tavrin", "Try '%1 --help' for more information."))
                    .arg(QString::fromLatin1(kProgram));
            std::fprintf(stderr, "%s: %s\n%s\n", kProgram,
                         commandLine.text.toLocal8Bit().constData(),
                         tryHelp.toLocal8Bit().constData());
            return 2;
        }
        case CommandLine::Action::Run:
            break;
    }
    return std::nullopt;
}

}  // namespace

int RunTavrinUtility(int& argc, char** argv) {
    // The user's language is known before anything starts, so that even the line
    // for a missing display speaks it. The catalogue outlives the application.
    const QLocale userLocale = QLocale::system();
    const std::unique_ptr<QTranslator> ownCatalogue =
        LoadOwnCatalogue(userLocale, CatalogueFolders());
    SetStartupCatalogue(ownCatalogue.get());
    const QLocale windowLocale = WindowLocale(userLocale, ownCatalogue.get());
    // Numbers (the status bar's count) follow the language the window speaks.
    QLocale::setDefault(windowLocale);

    // --help, --version and usage errors need no display. The toolkit's own options
    // are known to the parser, so its answer here is the one for the whole line.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine early = ParseCommandLine(rawArguments);
    if (early.action != CommandLine::Action::Run) return *answerCommandLine(early);

    startEnvironment() = QProcessEnvironment::systemEnvironment();
    if (const std::optional<QByteArray> platform =
            PreferredPlatform(startEnvironment(), WaylandPluginInstalled()))
        qputenv("QT_QPA_PLATFORM", *platform);

    // Asked beforehand: the toolkit aborts when it gets no descriptor and waits for
    // ever on a thread it could not start.
    startRoom() = NeededWindowRoom();
    if (const std::optional<QString> missing = MissingWindowRoom(startRoom())) {
        std::fprintf(stderr, "%s\n", missing->toLocal8Bit().constData());
        return 1;
    }

    std::optional<StartupMessageGuard> guard(std::in_place);
    // Creating the application also applies the user's locale (setlocale).
    TavrinApplication application(argc, argv);
    guard.reset();
    if (!StartPaintingThread(std::chrono::seconds(10))) {
        std::fprintf(stderr, "%s\n", NoThreadsMessage(EAGAIN).toLocal8Bit().constData());
        return 1;
    }
    if (ownCatalogue) QCoreApplication::installTranslator(ownCatalogue.get());
    // The toolkit's dialogs and buttons in the window's language, not another.
    InstallToolkitTranslations(application, windowLocale);

    // The toolkit has taken its own options out of argv by now.
    std::vector<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);
    if (const std::optional<int> status = answerCommandLine(commandLine)) return *status;

    application.setWindowIcon(LoadApplicationIcon());
    // Read once: a change of the regional settings while running changes nothing.
    // The window shows UTF-8, whatever the locale's own character set.
    std::string timeSeparator = ReadLocaleTimeSeparatorUtf8();

    int stoppedBy = 0;  // the signal that ended the program, if one did
    bool settingsSaved = true;
    {
        TtavForm1 tavForm1(std::move(timeSeparator));
        tavForm1.setReadMe(FindReadMe(QCoreApplication::applicationDirPath()));
        // Restores the settings, then saves them as they change.
        auto* keeper = new SettingsKeeper(tavForm1);
        const auto keepOnScreen = [&tavForm1] {
            // A maximized window is where its window manager put it.
            if (!tavForm1.isMaximized() && !tavForm1.isFullScreen()) tavForm1.keepOnScreen();
        };
        keepOnScreen();
        // SIGTERM, SIGINT and SIGHUP end the program as Quit does, the settings saved.
        StopSignals stops;
        QObject::connect(&stops, &StopSignals::stopRequested, &tavForm1,
                         [&tavForm1, &stoppedBy](int signalNumber) {
                             if (stoppedBy == 0) stoppedBy = signalNumber;
                             tavForm1.tavQuitClick();
                             // Also out of a message box's loop, if one is open.
                             QCoreApplication::exit(0);
                         });
        // The desktop's session is ending: what the window holds now is saved.
        QObject::connect(&application, &QGuiApplication::commitDataRequest, keeper,
                         [keeper](QSessionManager&) { keeper->saveNow(); });
        SetDisplayLossSave([keeper] { keeper->finish(kLastSaveTime); });
        tavForm1.show();
        // Again once the window manager has put its frame around the window.
        QTimer::singleShot(0, &tavForm1, keepOnScreen);
        if (commandLine.folderBytes) {
            // Once the loop runs, so the window is up before List's boxes.
            const QByteArray folder = *commandLine.folderBytes;
            QTimer::singleShot(0, &tavForm1,
                               [&tavForm1, folder] { tavForm1.listFolderFromOutside(folder); });
        }
        application.exec();
        settingsSaved = keeper->finish(kLastSaveTime);
        SetDisplayLossSave({});
    }
    const int status = stoppedBy != 0 ? 128 + stoppedBy : 0;
    if (!settingsSaved) {
        std::fprintf(stderr,
                     "%s: the settings could not be saved within %lld s: %s does not answer\n",
                     kProgram, static_cast<long long>(kLastSaveTime.count()),
                     SettingsFilePath().toLocal8Bit().constData());
        // The thread that waits for the file system is left behind.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // A save still being written when the window closed is finished first, as
    // long as it goes on; one held by a share that stopped answering is left (its
    // file keeps what it held). A walk left behind by Stop, Quit or Close may be
    // held by such a file system too; the process must end anyway. Everything of
    // ours is closed by now, so leaving at once loses nothing.
    const bool savesEnded = SaveJob::WaitForAll(std::chrono::seconds(10));
    if (!BackgroundListing::WaitForAllThreads(std::chrono::milliseconds(300)) || !savesEnded) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace tavrin
