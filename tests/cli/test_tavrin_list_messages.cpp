// The tavrin-list command as scripts see it: messages, all in one form, and exit
// statuses, for every way a run can go wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrin/version.h"
#include "tests/cli/CommandRun.h"
#include "tests/support/TestTree.h"

namespace {

using namespace tavrin::test;

// ---------------------------------------------------------------------------
// Messages: one form, "tavrin-list: ...", and the exit status.

struct ErrorCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters, digits and underscores.
    const char* label;
    std::vector<std::string> args;  // "$FILE" is a file, "$R" the tree's root
    std::string err;                // all of stderr; for a usage error, all but the last line
    bool usage = false;             // a usage error: its lines, then the pointer to --help
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case,
// where it would otherwise dump the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

// Adds nothing to the base; the two tables below, StartFolders and Usage, both feed the one test
// body through it.
class Errors : public ::testing::TestWithParam<ErrorCase> {};

// The last line of every usage error, as ls ends its own.
const std::string kTryHelp = "Try 'tavrin-list --help' for more information.\n";

// Runs one row of a table. The placeholders are filled in the arguments and in the expected text
// alike, since the tree's path is known only at run time, and the whole of stderr is compared, so
// an extra line fails as well as a missing one.
TEST_P(Errors, ExitTwoWithAMessageAndNoOutput) {
    TestTree tree("f afile 1\n");
    const ErrorCase& c = GetParam();
    std::vector<std::string> args;
    for (const auto& a : c.args)
        args.push_back(Replace(Replace(a, "$FILE", tree.path("afile")), "$R", tree.root()));
    const ProgramResult r = RunList(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    const std::string err = Replace(Replace(c.err, "$FILE", tree.path("afile")), "$R", tree.root());
    // The pointer to the help is added here and not in the rows, so a usage row that forgets its
    // flag fails on the missing last line.
    EXPECT_EQ(r.err, c.usage ? err + kTryHelp : err);
}

// Folders that cannot be opened are not usage errors, so these rows leave usage false and no help
// line follows. The 300 letters of name_too_long exceed the 255 bytes Linux file systems commonly
// allow for one name. With several bad folders the messages keep the order of the arguments.
INSTANTIATE_TEST_SUITE_P(
    StartFolders, Errors,
    ::testing::Values(
        ErrorCase{"empty", {""}, "tavrin-list: cannot access '': No such file or directory\n"},
        ErrorCase{"missing",
                  {"/no/such/folder"},
                  "tavrin-list: cannot access '/no/such/folder': No such file or directory\n"},
        ErrorCase{"a_file", {"$FILE"}, "tavrin-list: cannot access '$FILE': Not a directory\n"},
        ErrorCase{
            "below_a_file", {"$FILE/x"}, "tavrin-list: cannot access '$FILE/x': Not a directory\n"},
        ErrorCase{
            "name_too_long",
            {"$R/" + std::string(300, 'n')},
            "tavrin-list: cannot access '$R/" + std::string(300, 'n') + "': File name too long\n"},
        // A newline in the name cannot forge a second message.
        ErrorCase{"control_bytes_escaped",
                  {"/no\nsuch"},
                  "tavrin-list: cannot access '/no\\012such': No such file or directory\n"},
        ErrorCase{"every_one_named",
                  {"/no/a", "$FILE", "/no/b"},
                  "tavrin-list: cannot access '/no/a': No such file or directory\n"
                  "tavrin-list: cannot access '$FILE': Not a directory\n"
                  "tavrin-list: cannot access '/no/b': No such file or directory\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// Usage errors in the words of ls and of getopt: the option named as typed in
// full, a value quoted, and what would be accepted.
std::string InvalidValue(const std::string& value, const std::string& option,
                         const std::string& accepted) {
    // Gives two lines; the test adds the third. The value has to be passed as it is shown, not as
    // it was typed: for "a<newline>b" the caller writes "a\\012b", since control bytes come out as
    // octal escapes.
    return "tavrin-list: invalid argument '" + value + "' for '" + option +
           "'\nValid arguments are: " + accepted + "\n";
}
// Zero is outside the range, so "0" gets this same text as "-3", "deep" or a number too big for an
// int.
const std::string kDepths = "whole numbers from 1 up, in decimal digits";
// Both ends are accepted values, so 257 is the first number refused. "0400" is refused because it
// is read as decimal 400; read as octal it would be 256 and pass.
const std::string kThreadCounts = "whole numbers from 0 to 256, in decimal digits";
// The accepted words are listed in this order in the message, and an empty value (--sort=) is
// answered with the same list as an unknown one.
const std::string kSortKeys = "'name', 'size', 'time', 'extension', 'none'";
const std::string kTypes =
    "'f' (file), 'd' (folder), 'l' (link), 'p' (pipe), 's' (socket), 'b' (block-device), 'c' "
    "(char-device), or the word in brackets";
// The unit is required, so "+10" is refused although its sign is fine. "9223373t" is 9,223,373 x
// 10^12, just above the largest signed 64-bit number, about 9,223,372.04 x 10^12, and is refused
// instead of wrapping round.
const std::string kSizes =
    "a number and its unit, '+' before it for at least, '-' for at most: b (bytes), k, m, g, t "
    "(powers of 1000), ki, mi, gi, ti (powers of 1024), in either case (+10M, -1KiB, 0b)";
// A bare "10" is refused for want of a unit, and "2023-02-29" although its form is right, because
// 2023 is not a leap year.
const std::string kTimes =
    "a duration such as 10min, 36h, 2d or 3weeks (units s, min, h, d, w, M for months, y), or a "
    "local date and time YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS";

// Every row sets usage, so each expects the help pointer after its own lines. An abbreviation that
// fits one option is reported under the full name: --rec as --recursive, --thr as --threads, and a
// bad value for -j is reported for --threads. Only a missing value after -j keeps the short form,
// "option requires an argument -- 'j'".
INSTANTIATE_TEST_SUITE_P(
    Usage, Errors,
    ::testing::Values(
        ErrorCase{"unknown_option",
                  {"--colour", "/"},
                  "tavrin-list: unrecognized option '--colour'\n",
                  true},
        ErrorCase{"unknown_option_with_value",
                  {"--colour=always", "/"},
                  "tavrin-list: unrecognized option '--colour=always'\n",
                  true},
        ErrorCase{
            "unknown_short_option", {"-k", "/"}, "tavrin-list: invalid option -- 'k'\n", true},
        // Within a group of short options, after a long one.
        ErrorCase{"unknown_short_option_in_a_group",
                  {"--size", "-rk", "/"},
                  "tavrin-list: invalid option -- 'k'\n",
                  true},
        // -h is left for --human-readable, as ls has it.
        ErrorCase{"no_short_help", {"-h"}, "tavrin-list: invalid option -- 'h'\n", true},
        ErrorCase{"ambiguous_abbreviation",
                  {"--s", "/"},
                  "tavrin-list: option '--s' is ambiguous; possibilities: '--show' '--size' "
                  "'--si' '--sort'\n",
                  true},
        ErrorCase{"flag_with_a_value",
                  {"--recursive=yes", "/"},
                  "tavrin-list: option '--recursive' doesn't allow an argument\n",
                  true},
        ErrorCase{"abbreviated_flag_with_a_value",
                  {"--rec=yes", "/"},
                  "tavrin-list: option '--recursive' doesn't allow an argument\n",
                  true},
        ErrorCase{"unknown_show",
                  {"--show", "everything", "/"},
                  InvalidValue("everything", "--show", "'files', 'folders', 'both', 'none'"),
                  true},
        ErrorCase{"show_value_escaped",
                  {"--show=a\nb", "/"},
                  InvalidValue("a\\012b", "--show", "'files', 'folders', 'both', 'none'"),
                  true},
        ErrorCase{"show_without_value",
                  {"--show"},
                  "tavrin-list: option '--show' requires an argument\n",
                  true},
        ErrorCase{"max_depth_without_recursive",
                  {"--max-depth", "2", "/"},
                  "tavrin-list: option '--max-depth' requires '--recursive'\n",
                  true},
        ErrorCase{"max_depth_zero",
                  {"-r", "--max-depth", "0", "/"},
                  InvalidValue("0", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_negative",
                  {"-r", "--max-depth", "-3", "/"},
                  InvalidValue("-3", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_not_a_number",
                  {"-r", "--max-depth", "deep", "/"},
                  InvalidValue("deep", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_past_every_int",
                  {"-r", "--max-depth=99999999999999999999", "/"},
                  InvalidValue("99999999999999999999", "--max-depth", kDepths),
                  true},
        ErrorCase{"threads_too_many",
                  {"-j", "257", "/"},
                  InvalidValue("257", "--threads", kThreadCounts),
                  true},
        ErrorCase{"threads_negative",
                  {"--threads", "-1", "/"},
                  InvalidValue("-1", "--threads", kThreadCounts),
                  true},
        ErrorCase{"threads_not_a_number",
                  {"-j", "many", "/"},
                  InvalidValue("many", "--threads", kThreadCounts),
                  true},
        ErrorCase{"threads_without_value",
                  {"/", "-j"},
                  "tavrin-list: option requires an argument -- 'j'\n",
                  true},
        ErrorCase{"threads_without_value_long",
                  {"/", "--thr"},
                  "tavrin-list: option '--threads' requires an argument\n",
                  true},
        // Numbers are plain decimal: no C radix prefixes, no signs, no blanks.
        ErrorCase{"max_depth_hexadecimal",
                  {"-r", "--max-depth", "0x3", "/"},
                  InvalidValue("0x3", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_binary",
                  {"-r", "--max-depth", "0b11", "/"},
                  InvalidValue("0b11", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_plus",
                  {"-r", "--max-depth", "+2", "/"},
                  InvalidValue("+2", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_exponent",
                  {"-r", "--max-depth", "1e2", "/"},
                  InvalidValue("1e2", "--max-depth", kDepths),
                  true},
        ErrorCase{"max_depth_blank",
                  {"-r", "--max-depth", " 2", "/"},
                  InvalidValue(" 2", "--max-depth", kDepths),
                  true},
        ErrorCase{"threads_hexadecimal",
                  {"-j", "0x3", "/"},
                  InvalidValue("0x3", "--threads", kThreadCounts),
                  true},
        ErrorCase{"threads_octal_too_many",
                  {"-j", "0400", "/"},
                  InvalidValue("0400", "--threads", kThreadCounts),
                  true},
        ErrorCase{
            "unknown_sort", {"--sort=date", "/"}, InvalidValue("date", "--sort", kSortKeys), true},
        ErrorCase{"empty_sort", {"--sort=", "/"}, InvalidValue("", "--sort", kSortKeys), true},
        ErrorCase{"unknown_type", {"--type=x", "/"}, InvalidValue("x", "--type", kTypes), true},
        ErrorCase{"size_without_unit",
                  {"--file-size", "+10", "/"},
                  InvalidValue("+10", "--file-size", kSizes),
                  true},
        ErrorCase{"size_too_big",
                  {"--file-size=9223373t", "/"},
                  InvalidValue("9223373t", "--file-size", kSizes),
                  true},
        ErrorCase{"date_that_does_not_exist",
                  {"--changed-within=2023-02-29", "/"},
                  InvalidValue("2023-02-29", "--changed-within", kTimes),
                  true},
        ErrorCase{"duration_without_unit",
                  {"--changed-before", "10", "/"},
                  InvalidValue("10", "--changed-before", kTimes),
                  true},
        ErrorCase{"empty_extension",
                  {"--extension=.", "/"},
                  InvalidValue(".", "--extension",
                               "an extension without its dot, such as txt or "
                               "tar.gz"),
                  true},
        ErrorCase{"name_without_pattern",
                  {"--name"},
                  "tavrin-list: option '--name' requires an argument\n",
                  true},
        ErrorCase{"iname_without_pattern",
                  {"--iname"},
                  "tavrin-list: option '--iname' requires an argument\n",
                  true},
        ErrorCase{"exclude_without_pattern",
                  {"--exclude"},
                  "tavrin-list: option '--exclude' requires an argument\n",
                  true},
        ErrorCase{"files0_from_without_file",
                  {"--files0-from"},
                  "tavrin-list: option '--files0-from' requires an argument\n",
                  true},
        ErrorCase{"files0_from_and_a_folder",
                  {"--files0-from", "$FILE", "/"},
                  "tavrin-list: cannot combine '--files0-from' with 1 folder argument\n",
                  true},
        ErrorCase{"files0_from_and_folders",
                  {"/", "--files0-from", "$FILE", "/tmp"},
                  "tavrin-list: cannot combine '--files0-from' with 2 folder arguments\n",
                  true},
        // The first fault is the one told, as getopt meets it.
        ErrorCase{"first_fault_told",
                  {"--show", "x", "--colour"},
                  InvalidValue("x", "--show", "'files', 'folders', 'both', 'none'"),
                  true}),
    [](const auto& info) { return std::string(info.param.label); });

// Several folders: each is listed; the exit status is the worst of them.
TEST(TavrinList, WorstStatusOfSeveralFolders) {
    TestTree tree("f a 1\n");
    // The good folder stands between two bad ones, so the test shows both that a failure does not
    // stop the run and that a later success does not lower the status.
    const ProgramResult r = RunList({"/no/such", tree.root(), "/no/such/either"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "a\n");
    EXPECT_EQ(r.err,
              "tavrin-list: cannot access '/no/such': No such file or directory\n"
              "tavrin-list: cannot access '/no/such/either': No such file or directory\n");
}

TEST(TavrinList, HelpAndVersion) {
    const ProgramResult help = RunList({"--help"});
    EXPECT_EQ(help.status, 0);
    // Looks for pieces of the help and not the whole text, so it can be reworded without touching
    // this test, as long as the usage line and these options stay.
    EXPECT_NE(help.out.find("Usage: tavrin-list"), std::string::npos);
    for (const char* option :
         {"--show", "--recursive", "--full-path", "--size", "--date", "--hidden", "--max-depth",
          "--one-file-system", "--null", "--threads", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    for (const char* flag : {"-V", "--version"}) {
        const ProgramResult version = RunList({flag});
        EXPECT_EQ(version.status, 0);
        // The number comes from the library's own header, so a new version needs no change here.
        // The whole output is compared, so nothing else may be printed.
        EXPECT_EQ(version.out, std::string("tavrin-list ") + tavrin::kVersion + "\n");
    }
}

TEST(TavrinList, LocaleTimeSeparator) {
    // The last number is the file's time in seconds since 1970: 1336122420 is 2012-05-04 09:07:00
    // UTC.
    TestTree tree("f a 1 1336122420\n");
    // Only a probe for whether the locale is installed: the handle is freed at once, and the
    // command loads the locale itself from LC_ALL.
    locale_t finnish = newlocale(LC_TIME_MASK, "fi_FI.UTF-8", nullptr);
    if (finnish == nullptr) GTEST_SKIP() << "fi_FI.UTF-8 not generated";
    freelocale(finnish);
    ProgramRun setup;
    // TZ=UTC pins the hour; in the machine's own zone 09.07 could come out as another time, or
    // even another date.
    setup.env = {"LC_ALL=fi_FI.UTF-8", "TZ=UTC"};
    const ProgramResult r = RunList({"--date", tree.root()}, setup);
    // The date keeps its fixed form and just the separator between hours and minutes follows the
    // locale, a dot in Finnish.
    EXPECT_EQ(r.out, "a\t2012-05-04 09.07\n");
}

// A two-byte separator (EUC-KR) is written whole, in the locale's own set.
TEST(TavrinList, MultibyteLocaleTimeSeparator) {
    TestTree tree("f a 1 1336122420\n");
    // Kept apart from the setup because LOCPATH joins it only when the locale has to be built
    // below.
    std::vector<std::string> env{"LC_ALL=ko_KR.EUC-KR", "TZ=UTC"};
    locale_t korean = newlocale(LC_ALL_MASK, "ko_KR.EUC-KR", nullptr);
    // Has to live until the command has finished, as LOCPATH may point into it, so it is declared
    // outside the branch that fills it.
    TestTree generated;
    if (korean == nullptr) {
        const std::string made = generated.path("ko_KR.EUC-KR");
        const std::string command = "localedef -i ko_KR -f EUC-KR '" + made + "' >/dev/null 2>&1";
        // Without localedef or the Korean sources there is nothing to test against, so this skips
        // and does not fail.
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "ko_KR.EUC-KR is not installed and localedef cannot make it";
        // Names the folder that holds the locale's folder, not that folder itself: the C library
        // appends the locale's name.
        env.push_back("LOCPATH=" + generated.root());
    } else {
        freelocale(korean);
    }
    ProgramRun setup;
    setup.env = env;
    const ProgramResult r = RunList({"--date", tree.root()}, setup);
    EXPECT_EQ(r.status, 0);
    // The literal is split after \xc3 because a hex escape takes every hex digit that follows;
    // joined, the "07" of the minutes would be read as part of it.
    EXPECT_EQ(r.out,
              "a\t2012-05-04 09\xbd\xc3"
              "07\n");
}

// Unprivileged runs (a copy of the program the user nobody can reach): folders that
// cannot be read or reached, alone and among others.
struct UnprivilegedCase {
    const char* label;
    std::vector<std::string> args;  // "$R" the tree's root
    // 1 when a folder was reached but it or something in it could not be read or examined, 2 when
    // a folder named on the command line could not be accessed at all. With both, as in
    // unreadable_then_missing, the 2 wins.
    int status;
    // Has to be written in sorted order, because the output is sorted before it is compared; the
    // order of err is compared as it stands.
    std::vector<std::string> lines;  // sorted
    std::string err;
};

void PrintTo(const UnprivilegedCase& c, std::ostream* os) { *os << c.label; }

class Unprivileged : public ::testing::TestWithParam<UnprivilegedCase> {};

TEST_P(Unprivileged, ReportsAndExits) {
    const UnprivilegedCase& c = GetParam();
    // Two separate trees, t for folders that cannot be opened and u for entries that cannot be
    // examined, so a case on one gets no messages from the other. The link in u points into
    // t/locked, which makes following it fail.
    TestTree tree(
        "d t\nd t/locked\nf t/locked/secret 1\nd t/open\nf t/open/visible 1\n"
        "d t/closed\nd t/closed/inner\n"
        "d u\nf u/plain 1\nl u/link-into-locked ../t/locked/secret\nd u/nosearch\n"
        "f u/nosearch/a 1\n");
    // Without any permission bits the folder can still be seen from its parent, so "locked/" is
    // listed and only its content is refused.
    ASSERT_EQ(chmod(tree.path("t/locked").c_str(), 0), 0);
    // Open to the owner alone. The other user can neither list it nor pass through it, which is
    // why t/closed/inner cannot be accessed as a start folder.
    ASSERT_EQ(chmod(tree.path("t/closed").c_str(), 0700), 0);
    // Others may read this folder but not search it: its names can be listed, while examining any
    // entry fails. That gives "a" with "?" for its size.
    ASSERT_EQ(chmod(tree.path("u/nosearch").c_str(), 0644), 0);
    // A copy that uid 65534 may run, wherever the build folder is.
    TestTree bin;
    ProgramRun run;
    run.program = bin.path("tavrin-list");
    // The permission bits matter as much as the place: without the chmod that follows, the other
    // user might not be allowed to run the copy.
    std::filesystem::copy_file(ListProgram(), run.program);
    ASSERT_EQ(chmod(run.program.c_str(), 0755), 0);
    for (const auto& a : c.args) run.arguments.push_back(Replace(a, "$R", tree.root()));
    run.unprivileged = true;
    // RunProgram takes the program from the setup, which is needed here because it is the copy
    // that has to run and not the one in the build folder.
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.status, c.status);
    // The order of the entries is not part of what is tested, so the lines are sorted first.
    EXPECT_EQ(SortedLines(result.out), c.lines);
    EXPECT_EQ(result.err, Replace(c.err, "$R", tree.root()));
}

// The size 18 of link-into-locked is the length of its target, "../t/locked/secret": with --size
// the link itself is measured. The same case is run again with -j 1, so that the result is shown
// not to depend on the number of threads.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unprivileged,
    ::testing::Values(
        UnprivilegedCase{"unreadable_folder",
                         {"--show", "both", "-r", "$R/t"},
                         1,
                         {"closed/", "locked/", "open/", "visible"},
                         "tavrin-list: cannot read folder '$R/t/locked': Permission denied\n"
                         "tavrin-list: cannot read folder '$R/t/closed': Permission denied\n"},
        UnprivilegedCase{"unreadable_start_folder",
                         {"$R/t/locked", "$R/t/open"},
                         1,
                         {"visible"},
                         "tavrin-list: cannot read folder '$R/t/locked': Permission denied\n"},
        UnprivilegedCase{"unreachable_start_folder",
                         {"$R/t/closed/inner"},
                         2,
                         {},
                         "tavrin-list: cannot access '$R/t/closed/inner': Permission denied\n"},
        UnprivilegedCase{"unreadable_then_missing",
                         {"$R/t/locked", "$R/none"},
                         2,
                         {},
                         "tavrin-list: cannot read folder '$R/t/locked': Permission denied\n"
                         "tavrin-list: cannot access '$R/none': No such file or directory\n"},
        // An entry that cannot be examined is named itself, not the folder it is in.
        UnprivilegedCase{"link_into_locked_folder",
                         {"$R/u"},
                         1,
                         {"link-into-locked", "plain"},
                         "tavrin-list: cannot access '$R/u/link-into-locked': Permission denied\n"},
        UnprivilegedCase{"entries_of_a_folder_without_search_permission",
                         {"--size", "-r", "$R/u"},
                         1,
                         {"a\t?", "link-into-locked\t18", "plain\t1"},
                         "tavrin-list: cannot access '$R/u/link-into-locked': Permission denied\n"
                         "tavrin-list: cannot access '$R/u/nosearch/a': Permission denied\n"},
        UnprivilegedCase{"entries_of_a_folder_without_search_permission_one_thread",
                         {"--size", "-r", "-j", "1", "$R/u"},
                         1,
                         {"a\t?", "link-into-locked\t18", "plain\t1"},
                         "tavrin-list: cannot access '$R/u/link-into-locked': Permission denied\n"
                         "tavrin-list: cannot access '$R/u/nosearch/a': Permission denied\n"},
        // Every column that needs the entry examined says "?" (never a made-up 0 or
        // 1970); the name, the extension and the kind the folder recorded stay.
        UnprivilegedCase{
            "every_column_of_an_entry_that_cannot_be_examined",
            {"--columns=name,size,modified,created,accessed,extension,type,permissions,"
             "owner,group,target",
             "--time-style=full-iso", "$R/u/nosearch"},
            1,
            {"a\t?\t?\t?\t?\t\tfile\t?\t?\t?\t"},
            "tavrin-list: cannot access '$R/u/nosearch/a': Permission denied\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// The current folder deleted under the command: a relative folder names nothing
// sure, so nothing is built on a guess; absolute folders are still listed.
struct GoneCase {
    const char* label;
    std::vector<std::string> args;  // "$R" the tree's root
    // All of standard output, not sorted, so a case here should list a single entry at most.
    std::string out;
    std::string err;
};

void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.label; }

class CurrentFolderGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(CurrentFolderGone, SaysSoAndExitsTwo) {
    // "g" stays empty, since rmdir would refuse it otherwise. "kept" lies beside it, so "../kept"
    // names a folder that does exist and is still refused once the current folder is gone.
    TestTree tree("d g\nd kept\nf kept/k 1\n");
    std::vector<std::string> args;
    for (const auto& a : GetParam().args) args.push_back(Replace(a, "$R", tree.root()));
    const std::string gone = tree.path("g");
    ProgramRun setup;
    setup.cwd = gone;
    // Returns whether the folder was really removed, so that a failed rmdir can be told from a
    // command that behaves wrongly. It refers to gone by reference, which outlives the run.
    setup.beforeStart = [&gone] { return rmdir(gone.c_str()) == 0; };
    const ProgramResult result = RunList(args, setup);
    // Holds for every row, also for the one where the absolute folder is listed: one start folder
    // that cannot be accessed is enough for 2.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
}

// Without a folder argument the command works on ".", so no_folder expects the same message as
// dot. The reason given is the command's own text and not that of strerror.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentFolderGone,
    ::testing::Values(
        GoneCase{"dot",
                 {"."},
                 "",
                 "tavrin-list: cannot access '.': the current folder cannot be found\n"},
        GoneCase{"no_folder",
                 {"--full-path"},
                 "",
                 "tavrin-list: cannot access '.': the current folder cannot be found\n"},
        GoneCase{"relative",
                 {"--full-path", "../kept"},
                 "",
                 "tavrin-list: cannot access '../kept': the current folder cannot be found\n"},
        GoneCase{"absolute_still_listed",
                 {".", "$R/kept"},
                 "k\n",
                 "tavrin-list: cannot access '.': the current folder cannot be found\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TavrinList, FullDiskIsAnError) {
    // One file is enough: its line has to be written, and that write is what fails.
    TestTree tree("f a 1\n");
    ProgramRun setup;
    setup.stdoutPath = "/dev/full";
    const ProgramResult r = RunList({tree.root()}, setup);
    // A lost listing counts as a failed run even though the folder itself was read without fault.
    // Standard output went to the device, so only the status and the message are checked.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-list: write error: No space left on device\n");
}

TEST(TavrinList, ClosedPipeEndsQuietly) {
    TestTree tree;
    // The names alone come to at least 26 bytes each, 52,000 in all, and --full-path puts the
    // folder in front of every one, so there is plenty to write.
    for (int i = 0; i < 2000; ++i) tree.file("file-with-a-longish-name-" + std::to_string(i), i);
    int fds[2];
    // The read end is closed before the command starts. Were a copy of it still open anywhere,
    // writes would go into the pipe's buffer and no SIGPIPE would come.
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);  // nobody will read
    ProgramRun setup;
    setup.stdoutFd = fds[1];
    const ProgramResult r = RunList({"--full-path", tree.root()}, setup);
    // The test keeps its own copy of the write end while the command runs and gives it back only
    // afterwards.
    close(fds[1]);
    // The shell's way of giving a death by signal: SIGPIPE is 13 on Linux, so 141. Output cut off
    // by its reader, as with "| head", is no error to tell, hence the empty stderr.
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
}

}  // namespace
