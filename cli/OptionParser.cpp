// getopt_long over the option table, and messages of our own for what it cannot
// take: getopt's are the C library's, in its catalogue's words, and go to the
// process's standard error rather than the run's.
#include <getopt.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Translate.h"

namespace tavrin {
namespace {

// getopt's value for the row at `index`: its short name, else one past every byte.
int valueOf(const OptionRow& row, std::size_t index) {
    return row.shortName != 0 ? static_cast<unsigned char>(row.shortName)
                              : 256 + static_cast<int>(index);
}

const OptionRow* findByValue(std::span<const OptionRow> table, int value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (valueOf(table[i], i) == value) return &table[i];
    return nullptr;
}

std::string longForm(const OptionRow& row) { return std::string("--") + row.longName; }

// The usage error for what getopt refused: it returned ':' (`missingArgument`) or
// '?', with `value` in optopt, after reading `word` (the last argument it stepped
// past). optopt is 0 for an unknown or ambiguous long option, the row's value for a
// long option given an argument it does not take, and the letter of a short one.
UsageError refused(std::span<const OptionRow> table, bool missingArgument, int value,
                   std::string_view word) {
    const OptionRow* row = findByValue(table, value);
    const std::string letter = Escaped(std::string(1, static_cast<char>(value)));
    if (missingArgument) {
        // Only the last argument can lack one, so `word` is the option itself.
        if (word.substr(0, 2) == "--" && row != nullptr)
            return {Format(_("option '%s' requires an argument"), longForm(*row).c_str()), {}};
        return {Format(_("option requires an argument -- '%s'"), letter.c_str()), {}};
    }
    if (value != 0 && row != nullptr)
        return {Format(_("option '%s' doesn't allow an argument"), longForm(*row).c_str()), {}};
    if (value != 0) return {Format(_("invalid option -- '%s'"), letter.c_str()), {}};
    // Unknown or ambiguous: which options the word abbreviates.
    const std::string_view typed = word.substr(0, word.find('='));
    const std::string_view name = typed.substr(std::min<std::size_t>(2, typed.size()));
    std::string candidates;
    int matches = 0;
    for (const OptionRow& option : table) {
        if (std::string_view(option.longName).substr(0, name.size()) != name) continue;
        candidates += (matches++ == 0 ? "'" : " '") + longForm(option) + "'";
    }
    if (matches > 1)
        return {Format(_("option '%s' is ambiguous; possibilities: %s"), Escaped(typed).c_str(),
                       candidates.c_str()),
                {}};
    return {Format(_("unrecognized option '%s'"), Escaped(word).c_str()), {}};
}

// What the options ask of each other, once all are read.
void checkTogether(const CommandOptions& options) {
    if (options.request.maxDepth != 0 && !options.request.scanSubFolders)
        throw UsageError{Format(_("option '%s' requires '%s'"), "--max-depth", "--recursive"), {}};
    const OutputFormat format = options.request.format;
    if (options.request.nulSeparated && format != OutputFormat::kTsv)
        throw UsageError{Format(_("option '%s' requires '%s'"), "--null", "--format=tsv"), {}};
    for (const auto& [on, name] : {std::pair{options.request.byteOrderMark, "--bom"},
                                   std::pair{options.request.csvSafe, "--csv-safe"}}) {
        if (on && format != OutputFormat::kCsv)
            throw UsageError{Format(_("option '%s' requires '%s'"), name, "--format=csv"), {}};
    }
    if (options.folderList && !options.folders.empty()) {
        const auto count = static_cast<unsigned long>(options.folders.size());
        throw UsageError{Format(ngettext("cannot combine '%s' with %lu folder argument",
                                         "cannot combine '%s' with %lu folder arguments", count),
                                "--files0-from", count),
                         {}};
    }
}

// The request's columns, of --columns and today's three switches (see
// CommandOptions::columnList).
void resolveColumns(CommandOptions& options) {
    if (!options.columnList) {
        options.request.columns = ColumnsOf(options.switches);
        return;
    }
    std::vector<Column> columns = *options.columnList;
    const std::pair<bool, Column> switched[] = {{options.switches.fullPath, Column::kPath},
                                                {options.switches.size, Column::kSize},
                                                {options.switches.date, Column::kModified}};
    for (const auto& [on, column] : switched) {
        if (on && !HasColumn(columns, column)) columns.push_back(column);
    }
    options.request.columns = std::move(columns);
}

}  // namespace

CommandOptions ParseCommandLine(int argc, const char* const* argv) {
    const std::span<const OptionRow> table = CommandOptionTable();
    std::vector<option> longOptions;
    // ':' first: a missing argument is told apart from an unknown option, and
    // getopt prints nothing.
    std::string shortOptions = ":";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const OptionRow& row = table[i];
        const int hasArgument = row.argument == OptionArgument::kNone       ? no_argument
                                : row.argument == OptionArgument::kRequired ? required_argument
                                                                            : optional_argument;
        longOptions.push_back({row.longName, hasArgument, nullptr, valueOf(row, i)});
        if (row.shortName == 0) continue;
        shortOptions += row.shortName;
        if (row.argument != OptionArgument::kNone) shortOptions += ':';
        if (row.argument == OptionArgument::kOptional) shortOptions += ':';
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    // getopt moves the pointers (FOLDERs after the options), never the texts.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
    arguments.push_back(nullptr);

    CommandOptions options;
    optind = 0;  // 0, not 1: getopt starts afresh, also after an earlier parse
    opterr = 0;
    for (;;) {
        int index = -1;
        const int value =
            getopt_long(argc, arguments.data(), shortOptions.c_str(), longOptions.data(), &index);
        if (value == -1) break;
        if (value == '?' || value == ':') {
            const char* word =
                optind > 0 && optind <= argc ? arguments[static_cast<std::size_t>(optind - 1)] : "";
            throw refused(table, value == ':', optopt, word);
        }
        const OptionRow* row =
            index >= 0 ? &table[static_cast<std::size_t>(index)] : findByValue(table, value);
        row->apply(options, optarg);
        if (options.action != CommandOptions::Action::kList) return options;
    }
    for (int i = optind; i < argc; ++i) {
        options.folders.emplace_back(arguments[static_cast<std::size_t>(i)]);
    }
    checkTogether(options);
    resolveColumns(options);
    // "--type d" means folders without "--show folders" too; an explicit --show
    // still has its say.
    if (options.request.filter.types != 0 && !options.showChosen)
        options.request.show = kShowFilesAndFolders;
    if (options.folders.empty() && !options.folderList) options.folders.emplace_back(".");
    return options;
}

}  // namespace tavrin
