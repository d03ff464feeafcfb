// tavrin-list's option table and what is made of it, in the process: the parser
// (getopt_long over the table), the values each option takes, and the help.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/Options.h"

namespace {

using tavrin::CommandOptions;
using tavrin::CommandOptionTable;
using tavrin::HelpGroup;
using tavrin::OptionArgument;
using tavrin::OptionRow;
using tavrin::ParseCommandLine;
using tavrin::UsageError;

CommandOptions Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tavrin-list");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

// Every field an option sets today, as text, to compare two parses.
std::string Describe(const CommandOptions& o) {
    std::ostringstream s;
    const auto& r = o.request;
    s << "action=" << static_cast<int>(o.action) << " show=" << r.show
      << " recursive=" << r.scanSubFolders << " columns=";
    for (const tavrin::Column c : r.columns) s << tavrin::ColumnName(c) << ",";
    s << " hidden=" << r.showHidden << " depth=" << r.maxDepth << " xdev=" << r.oneFileSystem
      << " nul=" << r.nulSeparated << " sort=" << tavrin::SortKeyName(r.sort.key)
      << (r.sort.reverse ? ",reverse" : "") << (r.sort.foldersFirst ? ",folders-first" : "")
      << " follow=" << r.followLinks << " threads=" << o.limits.threads
      << " list=" << o.folderList.value_or("<none>") << " names=";
    for (const auto& p : r.namePatterns) s << p.glob() << (p.ignoreCase() ? "/i," : ",");
    s << " excludes=";
    for (const auto& p : r.excludePatterns) s << p.glob() << ",";
    const auto& f = r.filter;
    s << " types=" << f.types << " extensions=";
    for (const auto& e : f.extensions) s << e << ",";
    s << " sizes=";
    for (const auto& b : f.sizes) s << static_cast<int>(b.kind) << ":" << b.bytes << ",";
    if (f.changedWithin) s << " within=" << f.changedWithin->ago << ":" << f.changedWithin->seconds;
    if (f.changedBefore) s << " before=" << f.changedBefore->ago << ":" << f.changedBefore->seconds;
    s << " folders=";
    for (const auto& f : o.folders) s << f << ",";
    s << " time=" << tavrin::TimeStyleName(r.timeStyle)
      << " sizes=" << tavrin::SizeStyleName(r.sizeStyle) << " header=" << r.header
      << " format=" << tavrin::OutputFormatName(r.format) << " bom=" << r.byteOrderMark
      << " safe=" << r.csvSafe;
    return s.str();
}

std::string UsageText(const std::vector<std::string>& args) {
    try {
        Parse(args);
    } catch (const UsageError& e) {
        return e.text + (e.detail.empty() ? "" : " | " + e.detail);
    }
    return "<no error>";
}

// ---------------------------------------------------------------------------
// The table itself: what the parser and the help rely on.

TEST(OptionTable, RowsAreWhole) {
    std::set<std::string> longNames;
    std::set<char> shortNames;
    for (const OptionRow& row : CommandOptionTable()) {
        SCOPED_TRACE(row.longName ? row.longName : "<no long name>");
        ASSERT_NE(row.longName, nullptr);
        EXPECT_TRUE(longNames.insert(row.longName).second) << "twice";
        if (row.shortName != 0) {
            EXPECT_TRUE(shortNames.insert(row.shortName).second) << "short name twice";
        }
        EXPECT_EQ(row.argument == OptionArgument::kNone, row.argumentName == nullptr);
        ASSERT_NE(row.help, nullptr);
        const std::string help = row.help;
        EXPECT_FALSE(help.empty());
        EXPECT_TRUE(help.back() != '.' || help.ends_with("..."))
            << "the help's texts end without a full stop";
        EXPECT_NE(row.apply, nullptr);
        if (row.accumulates) {
            EXPECT_NE(row.argument, OptionArgument::kNone);
        }
    }
    // -h is left free: ls has it for --human-readable.
    EXPECT_EQ(shortNames.count('h'), 0u);
}

// Two values each option with an argument takes, the second unlike the first.
// A new option with an argument needs its row here.
const std::map<std::string, std::pair<std::string, std::string>> kSampleValues{
    {"show", {"both", "folders"}},
    {"files0-from", {"a", "b"}},
    {"name", {"*.a", "*.b"}},
    {"iname", {"*.a", "*.b"}},
    {"exclude", {"a", "b"}},
    {"max-depth", {"2", "3"}},
    {"threads", {"4", "1"}},
    {"sort", {"name", "size"}},
    {"type", {"f", "d"}},
    {"extension", {"txt", "gz"}},
    {"file-size", {"+1k", "-2m"}},
    {"changed-within", {"2d", "2024-05-04"}},
    {"changed-before", {"3h", "2024-05-04 10:00"}},
    {"columns", {"name,size", "size,name"}},
    {"time-style", {"full-iso", "+%Y"}},
    {"format", {"csv", "json"}},
};

// Of a single-valued option given twice, the last counts (so an alias's choice can
// be overridden); a repeatable one keeps every value.
TEST(OptionTable, LastOfARepeatedOptionWinsUnlessItAccumulates) {
    for (const OptionRow& row : CommandOptionTable()) {
        if (row.argument == OptionArgument::kNone) continue;
        SCOPED_TRACE(row.longName);
        const auto sample = kSampleValues.find(row.longName);
        ASSERT_NE(sample, kSampleValues.end()) << "no sample values for this option";
        const std::string option = std::string("--") + row.longName + "=";
        const std::vector<std::string> extra{"-r", "/"};  // --max-depth needs -r
        auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), extra.begin(), extra.end());
            if (row.longName == std::string("files0-from")) args.pop_back();  // no FOLDER then
            return Describe(Parse(args));
        };
        const std::string first = with({option + sample->second.first});
        const std::string second = with({option + sample->second.second});
        const std::string both =
            with({option + sample->second.first, option + sample->second.second});
        ASSERT_NE(first, second);
        if (row.accumulates) {
            EXPECT_NE(both, second);
            EXPECT_NE(both, first);
        } else {
            EXPECT_EQ(both, second);
        }
    }
}

TEST(OptionTable, RepeatableOptionsKeepEveryValueInOrder) {
    const CommandOptions o =
        Parse({"--name", "a", "--iname", "B", "--name=c", "--exclude", "x", "--exclude=y", "/"});
    EXPECT_EQ(o.request.namePatterns,
              (std::vector<tavrin::NamePattern>{{"a", false}, {"B", true}, {"c", false}}));
    EXPECT_EQ(o.request.excludePatterns,
              (std::vector<tavrin::NamePattern>{{"x", false}, {"y", false}}));
}

// ---------------------------------------------------------------------------
// Command lines the parser takes, each compared with the same request spelt
// plainly.

struct SameCase {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::string> plain;
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.label; }

class SameRequest : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameRequest, AsThePlainForm) {
    EXPECT_EQ(Describe(Parse(GetParam().args)), Describe(Parse(GetParam().plain)));
    EXPECT_NE(Describe(Parse(GetParam().plain)), Describe(Parse({})));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SameRequest,
    ::testing::Values(
        SameCase{"folders_between_options", {"a", "-r", "b", "--size"}, {"-r", "--size", "a", "b"}},
        SameCase{"dash_is_a_folder", {"-", "-r"}, {"-r", "--", "-"}},
        SameCase{"short_group", {"-rx0P"}, {"-r", "-x", "-0", "-P"}},
        SameCase{"short_value_attached", {"-j4"}, {"--threads", "4"}},
        SameCase{"short_value_in_a_group", {"-rj4"}, {"-r", "--threads=4"}},
        SameCase{"abbreviated",
                 {"--rec", "--full", "--max-d=2"},
                 {"--recursive", "--full-path", "--max-depth", "2"}},
        SameCase{"exact_name_before_abbreviation", {"--size"}, {"--siz"}},
        SameCase{"leading_zeros_decimal", {"-r", "--max-depth", "010"}, {"-r", "--max-depth=10"}},
        SameCase{"sort_alone_is_by_name", {"--sort"}, {"--sort=name"}},
        // A word after --sort is a folder, not its value.
        SameCase{"sort_then_folder", {"--sort", "none"}, {"--sort=name", "--", "none"}},
        SameCase{"last_show_wins", {"--show", "both", "--show", "folders"}, {"--show=folders"}},
        SameCase{"last_sort_wins", {"--sort", "--sort=none", "--size"}, {"--size"}},
        SameCase{"sort_key_abbreviated_option", {"--so=time"}, {"--sort=time"}},
        SameCase{"last_key_wins", {"--sort=size", "--sort=extension"}, {"--sort=extension"}},
        SameCase{"reverse_and_folders_first_stay",
                 {"--reverse", "--folders-first", "--sort=size"},
                 {"--sort=size", "--folders-first", "--reverse"}},
        SameCase{"folders_first_alone", {"--folders-first", "--sort=none"}, {"--folders-first"}},
        // --type lists folders too unless --show says otherwise.
        SameCase{"type_shows_both", {"--type", "d"}, {"--type=directory", "--show=both"}},
        SameCase{"type_with_show",
                 {"--show=folders", "--type=d"},
                 {"--type", "folder", "--show", "folders"}},
        SameCase{"types_add_up", {"--type=f", "--type=l"}, {"--type", "link", "--type", "file"}},
        SameCase{"extension_dot_taken_off", {"--extension=.txt"}, {"--extension", "txt"}},
        SameCase{"size_units", {"--file-size=+1KiB"}, {"--file-size=+1024b"}},
        SameCase{"duration_units", {"--changed-within=1w"}, {"--changed-within", "7d"}},
        SameCase{"last_time_wins",
                 {"--changed-before=1h", "--changed-before=60min"},
                 {"--changed-before=3600s"}},
        SameCase{"depth_before_recursive", {"--max-depth", "2", "-r"}, {"-r", "--max-depth=2"}},
        // Today's switches and --columns, in either order, give one list.
        SameCase{"switches_as_columns",
                 {"--date", "--full-path", "--size"},
                 {"--columns=name,path,size,modified"}},
        SameCase{"switches_added_at_the_end",
                 {"--size", "--columns=owner,name", "--full-path"},
                 {"--columns", "owner,name,path,size"}},
        SameCase{
            "switch_of_a_column_listed", {"--columns=size,name", "--size"}, {"--col=size,name"}},
        SameCase{"last_size_style_wins", {"--si", "--human-readable"}, {"--human-readable"}},
        SameCase{"last_time_style_wins",
                 {"--time-style=+%H", "--time-style", "iso8601"},
                 {"--time-style=iso8601"}}),
    [](const auto& info) { return std::string(info.param.label); });

// What --columns, --time-style and the size styles make of the request.
TEST(Parse, ColumnsAndStyles) {
    using tavrin::Column;
    const std::pair<std::vector<std::string>, std::vector<Column>> columns[] = {
        {{}, {Column::kName}},
        {{"--columns=size"}, {Column::kSize}},
        {{"--columns=target,type,extension,permissions"},
         {Column::kTarget, Column::kType, Column::kExtension, Column::kPermissions}},
        {{"--columns=created,accessed,owner,group,path,modified,name"},
         {Column::kCreated, Column::kAccessed, Column::kOwner, Column::kGroup, Column::kPath,
          Column::kModified, Column::kName}},
        {{"--date", "--columns=modified"}, {Column::kModified}},
        {{"--columns=items,name"}, {Column::kItems, Column::kName}},
        {{"--columns=total-items"}, {Column::kTotalItems}},
        // --folder-sizes brings the size column where it is missing.
        {{"--folder-sizes"}, {Column::kName, Column::kSize}},
        {{"--columns=path", "--folder-sizes"}, {Column::kPath, Column::kSize}},
        {{"--columns=size,name", "--folder-sizes"}, {Column::kSize, Column::kName}},
    };
    for (const auto& [args, wanted] : columns) {
        EXPECT_EQ(Parse(args).request.columns, wanted) << ::testing::PrintToString(args);
    }
    EXPECT_EQ(Parse({"--time-style=+%H\t%M %N"}).request.timeStyle,
              (tavrin::TimeStyle{tavrin::TimeStyle::Kind::kFormat, "%H\t%M %N"}));
    EXPECT_EQ(Parse({"--time-style=long-iso"}).request.timeStyle.kind,
              tavrin::TimeStyle::Kind::kLongIso);
    EXPECT_EQ(Parse({"--si"}).request.sizeStyle, tavrin::SizeStyle::kSi);
    EXPECT_EQ(Parse({}).request.sizeStyle, tavrin::SizeStyle::kBytes);
    EXPECT_TRUE(Parse({"--header"}).request.header);
    EXPECT_TRUE(Parse({"--folder-sizes"}).request.folderSizes);
    EXPECT_FALSE(Parse({"--size"}).request.folderSizes);
    const CommandOptions csv = Parse({"--format=csv", "--bom", "--csv-safe"});
    EXPECT_EQ(csv.request.format, tavrin::OutputFormat::kCsv);
    EXPECT_TRUE(csv.request.byteOrderMark);
    EXPECT_TRUE(csv.request.csvSafe);
    EXPECT_EQ(Parse({}).request.format, tavrin::OutputFormat::kTsv);
}

// Unknown names are told with the names that would do.
TEST(Parse, UnknownColumnsAndStylesListTheValidOnes) {
    const std::string columns =
        " | Valid arguments are: 'name', 'path', 'size', 'modified', 'created', 'accessed', "
        "'extension', 'type', 'permissions', 'owner', 'group', 'target', 'items', 'total-items'";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--columns=name,sise"}, "invalid argument 'sise' for '--columns'" + columns},
        {{"--columns=Name"}, "invalid argument 'Name' for '--columns'" + columns},
        {{"--columns="}, "invalid argument '' for '--columns'" + columns},
        {{"--columns=name,"}, "invalid argument '' for '--columns'" + columns},
        {{"--columns=size,name,size"}, "the column 'size' is named twice in '--columns'"},
        {{"--format=xml"},
         "invalid argument 'xml' for '--format' | Valid arguments are: 'tsv', 'csv', 'json', "
         "'html'"},
        {{"--bom"}, "option '--bom' requires '--format=csv'"},
        {{"--format=json", "--csv-safe"}, "option '--csv-safe' requires '--format=csv'"},
        {{"-0", "--format=csv"}, "option '--null' requires '--format=tsv'"},
        {{"--time-style=iso"},
         "invalid argument 'iso' for '--time-style' | Valid arguments are: 'default', "
         "'long-iso', 'full-iso', 'iso8601', '+FORMAT'"},
    };
    for (const auto& [args, text] : cases) EXPECT_EQ(UsageText(args), text);
}

TEST(Parse, FoldersAsTypedAndTheCurrentOneByDefault) {
    EXPECT_EQ(Parse({}).folders, std::vector<std::string>{"."});
    EXPECT_EQ(Parse({"b", "-r", "a", "--", "-x"}).folders,
              (std::vector<std::string>{"b", "a", "-x"}));
    // After "--" nothing is an option.
    const CommandOptions ended = Parse({"--", "-r", "--size"});
    EXPECT_EQ(ended.folders, (std::vector<std::string>{"-r", "--size"}));
    EXPECT_FALSE(ended.request.scanSubFolders);
    EXPECT_FALSE(tavrin::HasColumn(ended.request.columns, tavrin::Column::kSize));
    const CommandOptions list = Parse({"--files0-from", "-"});
    EXPECT_TRUE(list.folders.empty());
    EXPECT_EQ(list.folderList, "-");
}

// --help and --version answer where they stand, as with ls: what follows is not read.
TEST(Parse, HelpAndVersionTakeEffectWhereTheyStand) {
    EXPECT_EQ(Parse({"--help", "--colour"}).action, CommandOptions::Action::kHelp);
    EXPECT_EQ(Parse({"--max-depth=2", "--vers"}).action, CommandOptions::Action::kVersion);
    EXPECT_EQ(Parse({"-V", "--help"}).action, CommandOptions::Action::kVersion);
    EXPECT_EQ(UsageText({"--colour", "--help"}), "unrecognized option '--colour'");
}

// The parser starts afresh each time, also after an error in a group of short
// options, where getopt stopped within a word.
TEST(Parse, EachParseStartsAfresh) {
    EXPECT_EQ(UsageText({"-rk"}), "invalid option -- 'k'");
    EXPECT_EQ(Describe(Parse({"-x"})), Describe(Parse({"--one-file-system"})));
    EXPECT_EQ(UsageText({"-r", "--max-depth"}), "option '--max-depth' requires an argument");
    EXPECT_EQ(Parse({"a"}).folders, std::vector<std::string>{"a"});
}

// ---------------------------------------------------------------------------
// The help, as the C locale has it (English): every row of the table under its
// group's heading, and no line wider than 80 columns.

const std::map<HelpGroup, std::string> kHeadings{
    {HelpGroup::kWhatToList, "What to list:"},
    {HelpGroup::kColumnsAndFormat, "Columns and format:"},
    {HelpGroup::kChoosingEntries, "Choosing entries:"},
    {HelpGroup::kOrder, "Order:"},
    {HelpGroup::kWalking, "Walking:"},
    {HelpGroup::kOutput, "Output:"},
};

TEST(Help, EveryOptionUnderItsHeading) {
    const std::string help = tavrin::HelpText();
    std::vector<std::string> lines;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    for (const OptionRow& row : CommandOptionTable()) {
        SCOPED_TRACE(row.longName);
        std::string syntax = row.shortName != 0 ? std::string("  -") + row.shortName + ", --"
                                                : std::string("      --");
        syntax += row.longName;
        if (row.argument == OptionArgument::kRequired)
            syntax += std::string("=") + row.argumentName;
        if (row.argument == OptionArgument::kOptional)
            syntax += std::string("[=") + row.argumentName + "]";
        std::size_t at = 0;
        while (at < lines.size() && lines[at].rfind(syntax + " ", 0) != 0 && lines[at] != syntax)
            ++at;
        ASSERT_LT(at, lines.size()) << "not in the help: " << syntax;
        // The nearest heading above it is its group's.
        std::size_t heading = at;
        while (heading > 0 && !lines[heading].empty()) --heading;
        const auto expected = kHeadings.find(row.group);
        if (expected == kHeadings.end()) {
            EXPECT_TRUE(lines[heading].empty()) << "an option without a heading";
        } else {
            EXPECT_EQ(lines[heading + 1], expected->second);
        }
        if (row.accumulates) {
            EXPECT_NE(lines[at].find("(repeatable)") == std::string::npos &&
                          lines[at + 1].find("(repeatable)") == std::string::npos,
                      true)
                << "repeatable, but its text does not say so";
        }
    }
    for (const char* part : {"Usage: tavrin-list [OPTION]... [FOLDER]...\n", "\nExit status:\n",
                             "\nExamples:\n  tavrin-list ~/Documents\n",
                             "  tavrin-list -r --show both --exclude build --exclude '*.o' .\n"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

}  // namespace
