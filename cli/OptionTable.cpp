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

constexpr OptionRow kTable[] = {
    {"show", 0, kRequired, N_("WHAT"), kWhatToList,
     N_("the entries to list: files (the default), folders, both or none"), false,
     [](Options& o, const char* value) {
         o.showChosen = true;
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

    {"columns", 0, kRequired, N_("LIST"), kColumnsAndFormat,
     N_("the columns, separated by commas, in this order: name, path, size, modified, "
        "created, accessed, extension, type, permissions, owner, group, target, items, "
        "total-items"),
     false,
     [](Options& o, const char* value) {
         o.columnList = ColumnList(value, "columns", AllColumns());
     }},
    {"full-path", 0, kNone, nullptr, kColumnsAndFormat, N_("add the full path column"), false,
     [](Options& o, const char*) { o.switches.fullPath = true; }},
    {"size", 0, kNone, nullptr, kColumnsAndFormat,
     N_("add the size column (bytes; '-' for a folder)"), false,
     [](Options& o, const char*) { o.switches.size = true; }},
    {"folder-sizes", 0, kNone, nullptr, kColumnsAndFormat,
     N_("add the size column, a folder's size being the bytes of the files below it (its "
        "sub-folders are walked for it, listed or not); a '+' after a size marks a total "
        "that misses what could not be read"),
     false,
     [](Options& o, const char*) {
         o.switches.size = true;
         o.request.folderSizes = true;
     }},
    {"date", 0, kNone, nullptr, kColumnsAndFormat,
     N_("add the modification date column (local time)"), false,
     [](Options& o, const char*) { o.switches.date = true; }},
    {"header", 0, kNone, nullptr, kColumnsAndFormat, N_("write a first line naming the columns"),
     false, [](Options& o, const char*) { o.request.header = true; }},
    {"time-style", 0, kRequired, N_("STYLE"), kColumnsAndFormat,
     N_("write times as default (2012-05-04 09:07), long-iso (the same, always with ':'), "
        "full-iso (2012-05-04 09:07:33.000000000 +0200), iso8601 "
        "(2012-05-04T09:07:33+02:00) or +FORMAT (as date writes FORMAT)"),
     false,
     [](Options& o, const char* value) {
         o.request.timeStyle = TimeStyleValue(value, "time-style");
     }},
    {"human-readable", 0, kNone, nullptr, kColumnsAndFormat,
     N_("write sizes in powers of 1024 as ls -h does (1.5K, 23M)"), false,
     [](Options& o, const char*) { o.request.sizeStyle = SizeStyle::kHumanReadable; }},
    {"si", 0, kNone, nullptr, kColumnsAndFormat,
     N_("write sizes in powers of 1000 as ls --si does (1.6k, 24M)"), false,
     [](Options& o, const char*) { o.request.sizeStyle = SizeStyle::kSi; }},
    {"format", 0, kRequired, N_("FORMAT"), kColumnsAndFormat,
     N_("write the records as tsv (TAB-separated lines, the default), csv (RFC 4180, for "
        "spreadsheets), json (JSON Lines: an object a line) or html (one document with a "
        "table)"),
     false,
     [](Options& o, const char* value) {
         o.request.format = Choose<OutputFormat>(value, "format",
                                                 {{"tsv", OutputFormat::kTsv},
                                                  {"csv", OutputFormat::kCsv},
                                                  {"json", OutputFormat::kJson},
                                                  {"html", OutputFormat::kHtml}});
     }},
    {"bom", 0, kNone, nullptr, kColumnsAndFormat,
     N_("with --format=csv: write the UTF-8 byte order mark first, for Excel"), false,
     [](Options& o, const char*) { o.request.byteOrderMark = true; }},
    {"csv-safe", 0, kNone, nullptr, kColumnsAndFormat,
     N_("with --format=csv: put a ' before a name or other text starting with =, +, -, @, "
        "TAB or CR, so that a spreadsheet takes it for no formula"),
     false, [](Options& o, const char*) { o.request.csvSafe = true; }},
    {"null", '0', kNone, nullptr, kColumnsAndFormat,
     N_("write each field raw and followed by a NUL, instead of TAB-separated lines"), false,
     [](Options& o, const char*) { o.request.nulSeparated = true; }},

    {"name", 0, kRequired, N_("GLOB"), kChoosingEntries,
     N_("list only entries whose names match the shell pattern GLOB, or any of several"), true,
     [](Options& o, const char* value) { o.request.namePatterns.emplace_back(value, false); }},
    {"iname", 0, kRequired, N_("GLOB"), kChoosingEntries,
     N_("like --name, but letters match in either case"), true,
     [](Options& o, const char* value) { o.request.namePatterns.emplace_back(value, true); }},
    {"exclude", 0, kRequired, N_("GLOB"), kChoosingEntries,
     N_("neither list nor enter entries whose names match GLOB"), true,
     [](Options& o, const char* value) { o.request.excludePatterns.emplace_back(value, false); }},

    {"type", 0, kRequired, N_("KIND"), kChoosingEntries,
     N_("list only this kind: f file, d folder, l link, p pipe, s socket, b or c device"), true,
     [](Options& o, const char* value) {
         o.request.filter.types |= EntryTypeValue(value, "type");
     }},
    {"extension", 0, kRequired, N_("EXT"), kChoosingEntries,
     N_("list only files whose names end in '.' and EXT, in either case (txt, tar.gz)"), true,
     [](Options& o, const char* value) {
         o.request.filter.extensions.push_back(ExtensionValue(value, "extension"));
     }},
    {"file-size", 0, kRequired, N_("[+-]SIZE"), kChoosingEntries,
     N_("list only files of at least (+), at most (-) or exactly SIZE, such as +10M or -1Ki"), true,
     [](Options& o, const char* value) {
         o.request.filter.sizes.push_back(SizeBoundValue(value, "file-size"));
     }},
    {"changed-within", 0, kRequired, N_("WHEN"), kChoosingEntries,
     N_("list only entries last modified at or after WHEN: a duration back from now (10min, "
        "36h, 2d, 3weeks) or a local date and time (2024-05-04, 2024-05-04 18:30)"),
     false,
     [](Options& o, const char* value) {
         o.request.filter.changedWithin = TimeBoundValue(value, "changed-within");
     }},
    {"changed-before", 0, kRequired, N_("WHEN"), kChoosingEntries,
     N_("list only entries last modified before WHEN (as for --changed-within)"), false,
     [](Options& o, const char* value) {
         o.request.filter.changedBefore = TimeBoundValue(value, "changed-before");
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

    {"sort", 0, kOptional, N_("ORDER"), kOrder,
     N_("sort each folder's entries, and walk its sub-folders in that order: ORDER name "
        "(the locale's order, numbers by value; --sort alone), size (largest first), time "
        "(last modified, newest first), extension, or none (the default: the file "
        "system's order); ties go by name"),
     false,
     [](Options& o, const char* value) {
         o.request.sort.key = value == nullptr
                                  ? SortKey::kName
                                  : Choose<SortKey>(value, "sort",
                                                    {{"name", SortKey::kName},
                                                     {"size", SortKey::kSize},
                                                     {"time", SortKey::kTime},
                                                     {"extension", SortKey::kExtension},
                                                     {"none", SortKey::kNone}});
     }},
    {"reverse", 0, kNone, nullptr, kOrder,
     N_("reverse the order of --sort: smallest or oldest first, names backwards"), false,
     [](Options& o, const char*) { o.request.sort.reverse = true; }},
    {"folders-first", 0, kNone, nullptr, kOrder,
     N_("list each folder's sub-folders before its other entries"), false,
     [](Options& o, const char*) { o.request.sort.foldersFirst = true; }},

    {"help", 0, kNone, nullptr, kOther, N_("print this help and exit"), false,
     [](Options& o, const char*) { o.action = Options::Action::kHelp; }},
    {"version", 'V', kNone, nullptr, kOther, N_("print the version and exit"), false,
     [](Options& o, const char*) { o.action = Options::Action::kVersion; }},
};

}  // namespace

std::span<const OptionRow> CommandOptionTable() { return kTable; }

}  // namespace tavrin
