// tavrin-list in German (LANGUAGE=de, LC_ALL=de_DE.UTF-8): its own catalogue,
// found beside the program, gives every message, the help and the plural forms
// of counts, with the system's German texts (strerror) inside German sentences.
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/FolderList.h"
#include "cli/Options.h"
#include "tests/cli/CommandRun.h"
#include "tests/support/TestTree.h"

namespace {

using namespace tavrin::test;

// The environment of a German user; the locale is made here when the system has
// not generated it (the test group of scripts/setup.sh does).
class German : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Set before the locale is looked for, since every German run passes on these two entries.
        // Assigning, not appending, means a repeated suite setup does not pile up a second
        // LOCPATH.
        env_ = {"LANGUAGE=de", "LC_ALL=de_DE.UTF-8"};
        // This only asks whether the locale exists; newlocale leaves the test process's own locale
        // as it was. A null result leads to building one below.
        locale_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
        if (locale_ != nullptr) return;
        // On the heap and kept for the whole suite: the commands started later find the built
        // locale in this folder through LOCPATH, so it may go only in TearDownTestSuite.
        generated_ = new TestTree;
        const std::string made = generated_->path("de_DE.UTF-8");
        const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
        // A failed build leaves locale_ null, which SetUp turns into a skip of each test instead
        // of a failure.
        if (std::system(command.c_str()) != 0) return;
        // glibc looks up locales under LOCPATH, so it is set just around the one newlocale call.
        // It is removed again to keep the test process's environment unchanged, and the commands
        // get it through env_.
        setenv("LOCPATH", generated_->root().c_str(), 1);
        locale_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
        unsetenv("LOCPATH");
        env_.push_back("LOCPATH=" + generated_->root());
    }
    static void TearDownTestSuite() {
        // freelocale must not be given a null handle, which is what a suite without the locale has
        // here.
        if (locale_ != nullptr) freelocale(locale_);
        locale_ = nullptr;
        delete generated_;
        generated_ = nullptr;
    }
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the bodies may use locale_ without
        // checking it.
        if (locale_ == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed and cannot be made";
    }

    static ProgramResult run(const std::vector<std::string>& args, ProgramRun setup = {}) {
        // The setup is a copy, so adding to it leaves the caller's untouched. The German entries
        // come after whatever the caller put in env.
        setup.env.insert(setup.env.end(), env_.begin(), env_.end());
        return RunList(args, setup);
    }

    // The columns `line` takes in the German locale.
    static int columns(const std::string& line) {
        // mbsrtowcs and wcswidth follow the current locale. uselocale changes it for this thread
        // alone, and the old one is put back before returning, so no return may be added in
        // between.
        const locale_t old = uselocale(locale_);
        std::mbstate_t state{};
        const char* text = line.c_str();
        // Each wide character comes from at least one byte, so the byte count plus one for the
        // terminator is room enough: "für" has 4 bytes and becomes 3 wide characters.
        std::wstring wide(line.size() + 1, L'\0');
        const std::size_t size = std::mbsrtowcs(wide.data(), &text, wide.size(), &state);
        // Gives -1 both for bytes that are not valid UTF-8 and, by way of wcswidth, for a
        // character that cannot be printed.
        const int width =
            size == static_cast<std::size_t>(-1) ? -1 : ::wcswidth(wide.c_str(), size);
        uselocale(old);
        return width;
    }

    static std::vector<std::string> env_;
    static locale_t locale_;
    static TestTree* generated_;
};

std::vector<std::string> German::env_;
locale_t German::locale_ = nullptr;
TestTree* German::generated_ = nullptr;

// Ends the usage errors only; the messages about a folder or a list that cannot be opened stand
// without it.
const std::string kTryHelp = "Weitere Informationen mit 'tavrin-list --help'.\n";

struct GermanCase {
    const char* label;
    std::vector<std::string> args;
    std::string err;  // all of standard error
};

TEST_F(German, Messages) {
    const GermanCase cases[] = {
        {"invalid_value",
         {"--show", "alles", "/"},
         "tavrin-list: ungültiges Argument 'alles' für '--show'\n"
         "Gültige Argumente sind: 'files', 'folders', 'both', 'none'\n" +
             kTryHelp},
        {"number_range",
         {"-j", "300", "/"},
         "tavrin-list: ungültiges Argument '300' für '--threads'\n"
         "Gültige Argumente sind: ganze Zahlen von 0 bis 256, in Dezimalziffern\n" +
             kTryHelp},
        {"unknown_option",
         {"--farbe", "/"},
         "tavrin-list: unbekannte Option '--farbe'\n" + kTryHelp},
        {"unknown_short_option", {"-k", "/"}, "tavrin-list: ungültige Option -- 'k'\n" + kTryHelp},
        {"missing_argument",
         {"/", "--show"},
         "tavrin-list: Option '--show' erfordert ein Argument\n" + kTryHelp},
        {"needs_recursive",
         {"--max-depth=2", "/"},
         "tavrin-list: Option '--max-depth' erfordert '--recursive'\n" + kTryHelp},
        {"ambiguous",
         {"--s", "/"},
         "tavrin-list: Option '--s' ist mehrdeutig; Möglichkeiten: '--show' '--size' '--si' "
         "'--sort'\n" +
             kTryHelp},
        {"cannot_access",
         {"/no/such"},
         "tavrin-list: Zugriff auf '/no/such' nicht möglich: Datei oder Verzeichnis nicht "
         "gefunden\n"},
        {"cannot_read_the_list",
         {"--files0-from", "/no/list"},
         "tavrin-list: Ordnerliste '/no/list' kann nicht gelesen werden: Datei oder Verzeichnis "
         "nicht gefunden\n"},
    };
    for (const GermanCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ProgramResult r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(German, WriteErrorAndCurrentFolderGone) {
    ProgramRun full;
    // Every write to /dev/full fails with ENOSPC, whose German strerror text is expected inside
    // the sentence. The tree's file "a" gives the command a line to write.
    full.stdoutPath = "/dev/full";
    TestTree tree("f a 1\nd gone\n");
    EXPECT_EQ(run({tree.root()}, full).err,
              "tavrin-list: Schreibfehler: Auf dem Gerät ist kein Speicherplatz mehr verfügbar\n");
    ProgramRun gone;
    const std::string folder = tree.path("gone");
    gone.cwd = folder;
    // rmdir removes only empty folders, so "gone" is made without entries. The lambda holds a
    // reference to folder, which therefore has to outlive the run.
    gone.beforeStart = [&folder] { return rmdir(folder.c_str()) == 0; };
    EXPECT_EQ(run({"."}, gone).err,
              "tavrin-list: Zugriff auf '.' nicht möglich: der aktuelle Ordner ist nicht "
              "auffindbar\n");
}

// The messages of a folder list: a name too long, a run of empty names.
TEST_F(German, FolderListMessages) {
    TestTree tree;
    const std::string list = tree.path("list");
    const std::string tooLong(tavrin::FolderList::kMaxNameSize + 1, '/');
    // The first of the 101 NULs ends the long name and the other 100 are empty names, which is
    // exactly the run that ends the list.
    WriteFile(list, tooLong + std::string(101, '\0'));
    std::string err = "tavrin-list: Zugriff auf '" +
                      tooLong.substr(0, tavrin::FolderList::kShownSize) +
                      "…' nicht möglich: Der Dateiname ist zu lang\n";
    for (int i = 0; i < 100; ++i)
        err += "tavrin-list: Zugriff auf '' nicht möglich: Datei oder Verzeichnis nicht gefunden\n";
    err += "tavrin-list: Ordnerliste '" + list +
           "' enthält 100 leere Namen hintereinander; der Rest wird nicht mehr gelesen\n";
    const ProgramResult r = run({"--files0-from", list});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
}

// A copy of the program, run as nobody, finds the catalogue beside itself as the
// build's own does (../translations/tavrin-list).
TEST_F(German, UnreadableFolderAsAnotherUser) {
    TestTree tree("d t\nd t/locked\nf t/locked/secret 1\nf t/open 1\n");
    ASSERT_EQ(chmod(tree.path("t/locked").c_str(), 0), 0);
    // The program goes into bin and its catalogue into translations beside it, because the
    // catalogue is looked up relative to the program.
    TestTree bin("d bin\nd translations\n");
    std::filesystem::copy(TAVRIN_LIST_CATALOGUES, bin.path("translations/tavrin-list"),
                          std::filesystem::copy_options::recursive);
    ProgramRun setup;
    setup.program = bin.path("bin/tavrin-list");
    std::filesystem::copy_file(ListProgram(), setup.program);
    ASSERT_EQ(chmod(setup.program.c_str(), 0755), 0);
    setup.arguments = {"-r", tree.path("t")};
    setup.unprivileged = true;
    // This test calls RunProgram with its own program and arguments, not run(), so the German
    // environment has to be set by hand.
    setup.env = env_;
    const ProgramResult r = RunProgram(setup);
    // The start folder itself was listed and only a folder below it failed, hence 1 and not the 2
    // of a folder that cannot be accessed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "open\n");
    EXPECT_EQ(r.err, "tavrin-list: Ordner '" + tree.path("t/locked") +
                         "' kann nicht gelesen werden: Keine Berechtigung\n");
}

// German has one form for one and another for more (Plural-Forms: n != 1).
TEST_F(German, PluralForms) {
    const std::pair<int, std::string> counts[] = {
        {1, "1 Ordnerargument"}, {2, "2 Ordnerargumenten"}, {5, "5 Ordnerargumenten"}};
    for (const auto& [count, words] : counts) {
        std::vector<std::string> args{"--files0-from", "-"};
        // The same folder named again counts again: for 2 the arguments end in "/" "/" and the
        // message says "2 Ordnerargumenten".
        for (int i = 0; i < count; ++i) args.emplace_back("/");
        EXPECT_EQ(run(args).err, "tavrin-list: '--files0-from' lässt sich nicht mit " + words +
                                     " verbinden\n" + kTryHelp);
    }
}

TEST_F(German, HelpIsGermanAndFitsEightyColumns) {
    const ProgramResult r = run({"--help"});
    ASSERT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the help begins with the usage line.
    EXPECT_EQ(r.out.rfind("Aufruf: tavrin-list [OPTION]... [ORDNER]...\n", 0), 0u) << r.out;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        // Needed beside the upper limit, because the -1 of a line that cannot be converted would
        // pass as narrow enough.
        EXPECT_GE(columns(line), 0) << "not valid UTF-8: " << line;
        EXPECT_LE(columns(line), tavrin::kHelpWidth) << line;
    }
    for (const char* part :
         {"\nWas aufgelistet wird:\n", "\nSpalten und Format:\n", "\nAuswahl der Einträge:\n",
          "\nDurchlaufen der Ordner:\n", "\nAusgabe:\n", "\nBeendigungsstatus:\n", "\nBeispiele:\n",
          "  tavrin-list ~/Dokumente\n", "(wiederholbar)"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    // Every option is there, and no English text of the table is left.
    for (const tavrin::OptionRow& row : tavrin::CommandOptionTable()) {
        SCOPED_TRACE(row.longName);
        EXPECT_NE(r.out.find(std::string("--") + row.longName), std::string::npos);
        const std::string help = row.help;
        // Cuts at the second space: "show sizes only" gives "show sizes". With fewer than two
        // spaces the search finds nothing and the whole text is kept, also for a single word,
        // where npos + 1 wraps to 0.
        const std::string firstWords = help.substr(0, help.find(' ', help.find(' ') + 1));
        // The two spaces in front tie the match to the start of a help text in its column, so the
        // same words inside a German sentence are less likely to match.
        EXPECT_EQ(r.out.find("  " + firstWords), std::string::npos) << "still English";
    }
}

}  // namespace
