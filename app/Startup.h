// The program's start: the command line, the choice of display platform, a clear
// message instead of an abort when there is no display, the translations, and the
// window with a folder from outside.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tavrin {

// What the command line asks for.
struct CommandLine {
    enum class Action {
        Run,          // open the window (with `folder` listed when given)
        ShowHelp,     // print `text` on standard output, exit 0
        ShowVersion,  // print `text` on standard output, exit 0
        UsageError,   // print `text` on standard error, exit 2
    };
    Action action = Action::Run;
    std::optional<QString> folder;  // FOLDER exactly as given (as text)
    // FOLDER's bytes exactly as given, for the file system; set by the byte form of
    // ParseCommandLine.
    std::optional<QByteArray> folderBytes;
    QString text;
};

// Reads `arguments` (the program's name first): `[-h | --help | -V | --version |
// [--] [FOLDER]]`, beside the toolkit's own options (-platform NAME, -style NAME,
// ...), which are let through. More than one FOLDER or an unknown option is a usage
// error. The texts are in the language of the startup catalogue (Translations.h).
CommandLine ParseCommandLine(const QStringList& arguments);
// The same over the arguments' bytes (argv), which also sets `folderBytes`: a FOLDER
// whose name is not valid in the locale's encoding keeps every byte.
CommandLine ParseCommandLine(const std::vector<QByteArray>& arguments);

// The platform list to ask the toolkit for, or none to leave it the choice. With a
// Wayland display and the toolkit's Wayland plugin installed: Wayland, then X11 if
// that fails. The user's own QT_QPA_PLATFORM always wins.
std::optional<QByteArray> PreferredPlatform(const QProcessEnvironment& environment,
                                            bool waylandPluginInstalled);
// Whether the toolkit's Wayland platform plugin is installed.
bool WaylandPluginInstalled();

// The one line printed when no display can be reached, naming what was tried (in
// the language of the startup catalogue).
QString NoDisplayMessage(const QProcessEnvironment& environment);

// The whole program: start-up, the window and its event loop. Returns the exit
// status: 0 after the window closed or for --help/--version, 1 when no display can
// be reached or the system's limits leave the window no room (StartupLimits.h; one
// line on standard error), 2 for a usage error (with or without a display).
int RunTavrinUtility(int& argc, char** argv);

}  // namespace tavrin
