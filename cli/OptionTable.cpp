// The one table of tavrin-list's options. A new option is a row here: its names,
// argument, help group and text, whether it accumulates, and what it does to
// CommandOptions (reading its value with cli/OptionValues.h). The parser, the
// help and the tests of both are made from this table; the completions in
// cli/completions and the manual page are kept in step by hand (the completion
// test compares them with the help).
#include <climits>

#include "cli/OptionValues.h"
#include "cli/Options.h"
#include "cli/Translate.h"

namespace tavrin {
namespace {

using enum OptionArgument;
using enum HelpGroup;
using Options = CommandOptions;

constexpr int kMaxThreads = 256;

constexpr OptionSpec kTable[] = {
    {"show", 0, kRequired, N_("WHAT"), kWhatToList,
     N_("the entries to list: files (the default), folders, both or none"), false,
     [](Options& o, const char* value) {
         o.request.show = Choose<ShowMode>(value, "show",
                                           {{"files", kShowFiles},
                                            {"folders", kShowFolders},
                                            {"both", kShowFilesAndFolders},
                                            {"none", kShowNothing}});
     }},
    {"recursive", 'r', kNone, nullptr, kWhatToList, N_("also list every sub-folder, depth first"),
     false, [](Options& o, const char*) { o.request.scanSubFolders = true; }},
    {"hidden", 0, kNone, nullptr, kWhatToList, N_("also list, and enter, names starting with '.'"),
     false, [](Options& o, const char*) { o.request.showHidden = true; }},
    {"files0-from", 0, kRequired, N_("FILE"), kWhatToList,
     N_("list the folders named in FILE instead of FOLDERs, each followed by a NUL "
        "(as find -print0 writes them); - reads standard input"),
     false, [](Options& o, const char* value) { o.folderList = value; }},

    {"full-path", 0, kNone, nullptr, kColumnsAndFormat, N_("add the full path column"), false,
     [](Options& o, const char*) { SwitchColumn(o.request.columns, Column::kPath, true); }},
    {"size", 0, kNone, nullptr, kColumnsAndFormat,
     N_("add the size column (bytes; '-' for a folder)"), false,
     [](Options& o, const char*) { SwitchColumn(o.request.columns, Column::kSize, true); }},
    {"date", 0, kNone, nullptr, kColumnsAndFormat,
     N_("add the modification date column (local time)"), false,
     [](Options& o, const char*) { SwitchColumn(o.request.columns, Column::kModified, true); }},
    {"null", '0', kNone, nullptr, kColumnsAndFormat,
     N_("write each field raw and followed by a NUL, instead of TAB-separated lines"), false,
     [](Options& o, const char*) { o.request.nulSeparated = true; }},

    {"name", 0, kRequired, N_("GLOB"), kChoosingEntries,
     N_("list only entries whose names match the shell pattern GLOB, or any of several"), true,
     [](Options& o, const char* value) {
         o.request.namePatterns.push_back({value, false});
     }},
    {"iname", 0, kRequired, N_("GLOB"), kChoosingEntries,
     N_("like --name, but letters match in either case"), true,
     [](Options& o, const char* value) {
         o.request.namePatterns.push_back({value, true});
     }},
    {"exclude", 0, kRequired, N_("GLOB"), kChoosingEntries,
     N_("neither list nor enter entries whose names match GLOB"), true,
     [](Options& o, const char* value) {
         o.request.excludePatterns.push_back({value, false});
     }},

    {"max-depth", 0, kRequired, N_("N"), kWalking,
     N_("with --recursive: 1 lists each FOLDER's own entries, 2 also those of its "
        "sub-folders, ..."),
     false,
     [](Options& o, const char* value) {
         o.request.maxDepth = DecimalNumber(value, "max-depth", 1, INT_MAX);
     }},
    {"one-file-system", 'x', kNone, nullptr, kWalking,
     N_("list folders on other file systems, but do not enter them"), false,
     [](Options& o, const char*) { o.request.oneFileSystem = true; }},
    {"no-follow", 'P', kNone, nullptr, kWalking,
     N_("list links as entries of their own (their own size and date), never following "
        "them"),
     false, [](Options& o, const char*) { o.request.followLinks = false; }},
    {"threads", 'j', kRequired, N_("N"), kWalking,
     N_("threads reading folders: 1 reads in one thread, 0 (the default) chooses for the "
        "machine; at most 256"),
     false,
     [](Options& o, const char* value) {
         o.limits.threads = DecimalNumber(value, "threads", 0, kMaxThreads);
     }},

    {"sort", 0, kOptional, N_("ORDER"), kOutput,
     N_("sort each folder's entries by name (the locale's order, numbers by value) and "
        "walk its sub-folders in that order; ORDER none (the default) keeps the file "
        "system's order"),
     false,
     [](Options& o, const char* value) {
         o.request.sortByName =
             value == nullptr || Choose<bool>(value, "sort", {{"name", true}, {"none", false}});
     }},

    {"help", 0, kNone, nullptr, kOther, N_("print this help and exit"), false,
     [](Options& o, const char*) { o.action = Options::Action::kHelp; }},
    {"version", 'V', kNone, nullptr, kOther, N_("print the version and exit"), false,
     [](Options& o, const char*) { o.action = Options::Action::kVersion; }},
};

}  // namespace

std::span<const OptionSpec> CommandOptionTable() { return kTable; }

}  // namespace tavrin
