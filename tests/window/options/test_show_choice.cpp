// What "Show:" asks for, from what the drop-down holds: a chosen item as itself,
// typed text naming an item in any case as that item, other text as ";"-separated
// name patterns of the files to list, or of the kind an item's name and ":" before
// them names, each pattern also matching the name it spells; blank text as nothing
// to list.
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "window/options/ShowChoice.h"

namespace {

using Patterns = std::vector<std::string>;

const QStringList kItems{"Files", "Folders", "Files and Folders"};

}  // namespace

Q_DECLARE_METATYPE(Patterns)

class ShowChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    void readings_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("listable");
        QTest::addColumn<int>("show");
        QTest::addColumn<Patterns>("patterns");  // each matched in either case
        QTest::newRow("the first item") << 0 << "Files" << true << 0 << Patterns{};
        QTest::newRow("the last item") << 2 << "Files and Folders" << true << 2 << Patterns{};
        QTest::newRow("an item whatever its text shows") << 1 << "junk" << true << 1 << Patterns{};
        QTest::newRow("an item's name typed") << -1 << "Folders" << true << 1 << Patterns{};
        QTest::newRow("in another case") << -1 << "fOLDERS" << true << 1 << Patterns{};
        QTest::newRow("with blanks around")
            << -1 << "  files and folders\t" << true << 2 << Patterns{};
        QTest::newRow("one pattern") << -1 << "*.jpg" << true << 0 << Patterns{"*.jpg"};
        QTest::newRow("patterns split at ;")
            << -1 << " *.jpg; *.png ;;x?" << true << 0 << Patterns{"*.jpg", "*.png", "x?"};
        QTest::newRow("an escaped ; stays in its pattern")
            << -1 << "a\\;b;c" << true << 0 << Patterns{"a\\;b", "c"};
        QTest::newRow("an item's name among patterns is a pattern")
            << -1 << "Files; *.txt" << true << 0 << Patterns{"Files", "*.txt"};
        QTest::newRow("letters beyond ASCII as UTF-8 bytes")
            << -1 << QString::fromUtf8("caf\u00e9*") << true << 0
            << Patterns{std::string("caf\xc3\xa9*")};
        // An item's name and ":" before the patterns: they choose entries of that kind.
        QTest::newRow("folders by pattern")
            << -1 << "Folders: album*" << true << 1 << Patterns{"album*"};
        QTest::newRow("both kinds by patterns, any case, no blank")
            << -1 << "files and folders:*.txt; *.md" << true << 2 << Patterns{"*.txt", "*.md"};
        QTest::newRow("files by pattern")
            << -1 << " FILES : *.jpg" << true << 0 << Patterns{"*.jpg"};
        QTest::newRow("an item's name and nothing after it")
            << -1 << "Folders:  " << true << 1 << Patterns{};
        QTest::newRow("no item before the colon: all one pattern")
            << -1 << "a:b; c" << true << 0 << Patterns{"a:b", "c"};
        QTest::newRow("an escaped colon is the pattern's")
            << -1 << "Folders\\: x" << true << 0 << Patterns{"Folders\\: x"};
        QTest::newRow("the first colon divides")
            << -1 << "Folders: a:b" << true << 1 << Patterns{"a:b"};
        QTest::newRow("blank text") << -1 << "   " << false << 0 << Patterns{};
        QTest::newRow("separators only") << -1 << " ; ;" << false << 0 << Patterns{};
        QTest::newRow("nothing at all") << -1 << "" << false << 0 << Patterns{};
    }

    void readings() {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(bool, listable);
        QFETCH(int, show);
        QFETCH(Patterns, patterns);
        const std::optional<tavrin::ShowChoice> choice =
            tavrin::ReadShowChoice(item, typed, kItems);
        QCOMPARE(choice.has_value(), listable);
        if (!choice) return;
        QCOMPARE(choice->show, show);
        std::vector<tavrin::NamePattern> expected;
        // Each typed pattern also matches the name it spells.
        for (const std::string& glob : patterns) expected.emplace_back(glob, true, true);
        QVERIFY(choice->namePatterns == expected);
    }

    // Typed patterns match in either case as --iname does: by full case folding.
    void patternsFoldAsIname() {
        const auto choice = tavrin::ReadShowChoice(
            -1, QString::fromUtf8("\xce\xbf\xce\xb4\xce\xbf\xcf\x82*; STRASSE; fi*"), kItems);
        QVERIFY(choice.has_value());
        const auto matches = [&](const char* name) {
            return tavrin::MatchesAny(choice->namePatterns, name, false);
        };
        QVERIFY(matches("\xce\x9f\xce\x94\xce\x9f\xce\xa3.txt"));  // ΟΔΟΣ.txt
        QVERIFY(
            matches("stra\xc3\x9f"
                    "e"));                       // straße
        QVERIFY(matches("\xef\xac\x81le.txt"));  // ﬁle.txt
        QVERIFY(!matches("strase"));
    }

    // The items are matched as shown, in the user's language.
    void translatedItems() {
        const QStringList german{"Dateien", "Ordner", "Dateien und Ordner"};
        QCOMPARE(tavrin::ReadShowChoice(-1, "ORDNER", german)->show, tavrin::kShowFolders);
        QCOMPARE(tavrin::ReadShowChoice(-1, "Folders", german)->namePatterns.size(), 1u);
        const std::optional<tavrin::ShowChoice> folders =
            tavrin::ReadShowChoice(-1, "Ordner: album*", german);
        QCOMPARE(folders->show, tavrin::kShowFolders);
        QCOMPARE(folders->namePatterns.size(), 1u);
        QCOMPARE(tavrin::ReadShowChoice(-1, "Folders: album*", german)->show, tavrin::kShowFiles);
    }
};

QTEST_APPLESS_MAIN(ShowChoiceTest)
#include "test_show_choice.moc"
