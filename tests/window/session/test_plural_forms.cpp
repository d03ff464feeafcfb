// The window's counts take each language's plural forms from its catalogue: a
// Polish catalogue made here, with Polish's three forms, gives the one for 1, the
// one for 2 to 4 (and 22) and the one for 5 (and 12); English, with no catalogue
// of the user's language, has its own two forms, and so has the German
// catalogue; and a count beyond an int's range keeps its form and its figure.
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <memory>

#include "window/session/ListingSummary.h"

namespace {

// Builds the summary by hand, so no folder is walked and a count can be any figure. Only the
// number of unreadable folders is filled in, not their names, since the status line gives just the
// count. With 0 unreadable that part is left out altogether: countOf(1) gives "1 entry listed" in
// English.
QString countOf(qsizetype lines, std::size_t unreadable = 0) {
    tavrin::BackgroundListing::Findings findings;
    findings.unreadableCount = unreadable;
    return tavrin::ListingSummary(tavrin::ListingRequest{}, false, lines, findings).statusText();
}

// Polish: one (1), few (2-4, 22-24, ...), many (0, 5-21, 25-31, ...).
constexpr char kPolishCatalogue[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
<context>
    <name>ListingSummary</name>
    <message numerus="yes">
        <source>%Ln entries listed</source>
        <translation>
            <numerusform>%Ln pozycja wypisana</numerusform>
            <numerusform>%Ln pozycje wypisane</numerusform>
            <numerusform>%Ln pozycji wypisanych</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %Ln folders could not be read</source>
        <translation>
            <numerusform>, %Ln folderu nie dało się odczytać</numerusform>
            <numerusform>, %Ln folderów nie dało się odczytać</numerusform>
            <numerusform>, %Ln folderów nie dało się odczytać</numerusform>
        </translation>
    </message>
</context>
</TS>
)";

}  // namespace

// The translator and the default locale belong to the whole process, so each test function sets
// what it needs on every row and nothing may leak into the next one.
class PluralFormsTest : public QObject {
    Q_OBJECT

  private slots:
    void englishWithoutCatalogue_data() {
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<qsizetype>("unreadable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << qsizetype(1) << qsizetype(0) << "1 entry listed";
        QTest::newRow("two") << qsizetype(2) << qsizetype(0) << "2 entries listed";
        QTest::newRow("none") << qsizetype(0) << qsizetype(0) << "0 entries listed";
        QTest::newRow("one folder unread")
            << qsizetype(5) << qsizetype(1) << "5 entries listed, 1 folder could not be read";
        // The commas come from the default locale, which the test sets to United States English.
        QTest::newRow("grouped") << qsizetype(3000000) << qsizetype(2)
                                 << "3,000,000 entries listed, 2 folders could not be read";
    }
    // No translator is installed here, and the source text reads "%Ln entries listed", so the
    // singular "1 entry listed" has to come from the summary's own code.
    void englishWithoutCatalogue() {
        QFETCH(qsizetype, lines);
        QFETCH(qsizetype, unreadable);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(countOf(lines, std::size_t(unreadable)), expected);
    }

    void polishThreeForms_data() {
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<QString>("form");
        QTest::newRow("1") << qsizetype(1) << "pozycja wypisana";
        QTest::newRow("2") << qsizetype(2) << "pozycje wypisane";
        QTest::newRow("5") << qsizetype(5) << "pozycji wypisanych";
        QTest::newRow("12") << qsizetype(12) << "pozycji wypisanych";
        QTest::newRow("22") << qsizetype(22) << "pozycje wypisane";
        // 3,000,000,002 is above an int's 2,147,483,647; cut to 32 bits it would turn into
        // -1,294,967,294. Its last digit is 2 and its last two are 02, not 12, so it takes the
        // same form as 2 and 22.
        QTest::newRow("beyond an int, few") << qsizetype(3'000'000'002) << "pozycje wypisane";
        QTest::newRow("beyond an int, many") << qsizetype(3'000'000'005) << "pozycji wypisanych";
    }
    void polishThreeForms() {
        QFETCH(qsizetype, lines);
        QFETCH(QString, form);
        QTranslator polish;
        QVERIFY(polish.load(polishCatalogue_));
        QVERIFY(QCoreApplication::installTranslator(&polish));
        const QLocale locale(QLocale::Polish, QLocale::Poland);
        QLocale::setDefault(locale);
        // The figure is formatted by the locale itself, so the test need not spell out the Polish
        // grouping separator.
        QCOMPARE(countOf(lines), locale.toString(lines) + QLatin1Char(' ') + form);
        // Each count picks its form by itself: on the row for 1, the entries take the first form
        // while the 2 folders take the second.
        QCOMPARE(countOf(lines, 2), locale.toString(lines) + QLatin1Char(' ') + form +
                                        QStringLiteral(", 2 folderów nie dało się odczytać"));
        // A failed check returns before this line; the translator's destructor then takes it off
        // the application.
        QCoreApplication::removeTranslator(&polish);
    }

    // The shipped German catalogue, as built: its two forms in their places.
    void germanTwoForms_data() {
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<qsizetype>("unreadable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << qsizetype(1) << qsizetype(1)
                             << "1 Eintrag aufgelistet, 1 Ordner konnte nicht gelesen werden";
        QTest::newRow("two") << qsizetype(2) << qsizetype(2)
                             << "2 Einträge aufgelistet, 2 Ordner konnten nicht gelesen werden";
        QTest::newRow("grouped") << qsizetype(1234567) << qsizetype(0)
                                 << "1.234.567 Einträge aufgelistet";
    }
    void germanTwoForms() {
        QFETCH(qsizetype, lines);
        QFETCH(qsizetype, unreadable);
        QFETCH(QString, expected);
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(TAVRIN_BUILD_TRANSLATIONS_DIR "/tavrin-utility_de.qm")));
        QVERIFY(QCoreApplication::installTranslator(&german));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(countOf(lines, std::size_t(unreadable)), expected);
        QCoreApplication::removeTranslator(&german);
    }

    // Runs once before the tests; a failure here keeps them from running without the compiled
    // catalogue.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString source = dir_.filePath(QStringLiteral("pl.ts"));
        polishCatalogue_ = dir_.filePath(QStringLiteral("pl.qm"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The array's size counts the closing NUL, which write() does not send, hence the 1 taken
        // off. Both sides count UTF-8 bytes, not letters.
        QVERIFY(file.write(kPolishCatalogue) == qint64(sizeof kPolishCatalogue - 1));
        // Closing flushes the buffered text, which lrelease must find complete on disk.
        file.close();
        QProcess lrelease;
        lrelease.start(QStringLiteral(TAVRIN_LRELEASE), {QStringLiteral("-silent"), source,
                                                         QStringLiteral("-qm"), polishCatalogue_});
        // Checked first because the exit code means something only once the process has finished.
        QVERIFY(lrelease.waitForFinished(60000));
        QCOMPARE(lrelease.exitCode(), 0);
    }
    // Runs after every row, also after a failed one, so no row inherits another's locale.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

  private:
    // Deleted with the test object, so the compiled catalogue is there for every Polish row.
    QTemporaryDir dir_;
    QString polishCatalogue_;
};

QTEST_GUILESS_MAIN(PluralFormsTest)
#include "test_plural_forms.moc"
