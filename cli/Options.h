// The command line of tavrin-list: one table of options (OptionTable.cpp) from
// which the parser's tables, the parsing itself and the help are all made. Adding
// an option is a row of that table and its handling there.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lister/walk/ListFolder.h"

namespace tavrin {

// What a command line asks for.
struct CommandOptions {
    enum class Action {
        kList,     // list the folders
        kHelp,     // print the help
        kVersion,  // print the version
    };
    Action action = Action::kList;
    // The listing asked for; its folder and time separator are the run's to set.
    ListingRequest request;
    WalkLimits limits;
    // The FOLDER arguments as typed; "." when none is given and no list is read.
    std::vector<std::string> folders;
    // --files0-from FILE: the file naming the folders ("-": standard input).
    std::optional<std::string> folderList;
    // --show was given: without it, --type lists files and folders alike.
    bool showChosen = false;
    // --columns LIST as given (none: the name alone), and today's --full-path,
    // --size and --date. Once every option is read, the request's columns are the
    // list with each switched column not in it added at its end, in the order
    // path, size, modified (without a list: today's line, the name first).
    std::optional<std::vector<Column>> columnList;
    ListingColumns switches;
};

// How an option takes its argument.
enum class OptionArgument {
    kNone,      // --recursive
    kRequired,  // --show WHAT, --show=WHAT, -j N, -jN
    kOptional,  // --sort or --sort=ORDER only (a word after it is no value of its)
};

// The groups of the help, in its order; kOther is listed last, without a heading.
enum class HelpGroup {
    kWhatToList,
    kColumnsAndFormat,
    kChoosingEntries,
    kOrder,
    kWalking,
    kOutput,
    kOther,
};

// One option of the command.
struct OptionRow {
    const char* longName;  // without "--"; every option has one
    char shortName;        // 0: none
    OptionArgument argument;
    const char* argumentName;  // "N", "GLOB", ... (in English; the help translates it);
                               // null without an argument
    HelpGroup group;
    const char* help;  // in English, lower case, no full stop; translated and
                       // wrapped by the help
    // Repeatable, each one adding to the others (--name); otherwise the last one
    // given wins (as with ls), so an alias's choice can be overridden.
    bool accumulates;
    // Applies the option to `options`; `value` is its argument (null when it has
    // none). Throws UsageError (cli/Messages.h) for a value it does not take.
    void (*apply)(CommandOptions& options, const char* value);
};

// Every option of the command, in the help's order within each group.
std::span<const OptionRow> CommandOptionTable();

// Reads `argv` (the program's name first) the way getopt_long reads GNU command
// lines: options and FOLDERs in any order, "--" ending the options, long options
// also as unambiguous abbreviations and with "=VALUE". --help and --version take
// effect where they stand (what follows them is not read). Throws UsageError for
// a command line it cannot take, naming the option and what it accepts.
// Not thread-safe (getopt's state is the process's).
CommandOptions ParseCommandLine(int argc, const char* const* argv);

// The help, in the user's language: usage, the options by group, the exit
// statuses and examples; every line at most kHelpWidth columns wide.
std::string HelpText();
inline constexpr int kHelpWidth = 80;

}  // namespace tavrin
