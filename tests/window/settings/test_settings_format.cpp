// The settings file's text against the toolkit's own QSettings, which wrote the
// files of earlier versions: what it writes for every kind of value we keep is
// written the same, what it reads from a text is read the same, and a line that is
// not a setting costs only itself.
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include "window/settings/SettingsFormat.h"

namespace {

// QSettings' reading of `text`: every key with its value.
std::map<QString, QVariant> readByQSettings(const QByteArray& text) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("read.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text);
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    std::map<QString, QVariant> values;
    for (const QString& key : settings.allKeys()) values[key] = settings.value(key);
    return values;
}

std::map<QString, QVariant> readByUs(const QByteArray& text) {
    std::map<QString, QVariant> values;
    for (const auto& [key, written] : tavrin::ParseSettingsText(text).values)
        values[key] = tavrin::DecodeSettingsValue(written);
    return values;
}

QByteArray allBytes() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) bytes += char(b);
    return bytes;
}

}  // namespace

class SettingsFormatTest : public QObject {
    Q_OBJECT

  private slots:
    // Each value as QSettings writes it, byte for byte, and read back as it was.
    void writtenAsQSettingsWrites_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        const auto row = [](const char* name, const QString& key, const QVariant& value) {
            QTest::newRow(name) << key << value;
        };
        row("plain text", "folder", QStringLiteral("/home/ann/Documents"));
        row("empty text", "empty", QString());
        row("blanks around", "blanks", QStringLiteral("  two  "));
        row("separators", "show/text", QStringLiteral("*.jpg; *.png, a=b"));
        row("quotes and backslashes", "q", QStringLiteral("say \"hi\" \\ there"));
        row("control characters", "c", QStringLiteral("tab\there\nline\r\x01\x1f end"));
        row("a digit after an escape", "d",
            QString::fromUtf8("\x01"
                              "1a\x7f"
                              "f"));
        row("non-ASCII", "u",
            QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x81 \xe2\x80\xae"));
        row("starts with @", "at", QStringLiteral("@home"));
        row("NUL inside", "nul", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
        row("true", "scanSubFolders", true);
        row("false", "showFullPath", false);
        row("a number", "show/item", 2);
        row("a negative number", "show/other", -1);
        row("every byte", "recentFolders/1/path", allBytes());
        row("bytes of a path", "recentFolders/2/path", QByteArray("/srv/caf\xe9/na me,\"x\""));
        row("empty bytes", "bytes", QByteArray());
        row("a size", "windowSize", QSize(530, 400));
        row("a rectangle", "rect", QRect(-5, 7, 640, 480));
        row("a point", "point", QPoint(12, -3));
        row("a list", "list", QStringList{"a", "b, c", " d ", "", "@e", "f\"g"});
        row("a list of one", "list1", QStringList{"only"});
        row("an empty list", "list0", QStringList{});
        row("a key to escape", "Weird Key%/sub key\xe9", 5);
        row("a wide key", QString::fromUtf8("k\xe2\x82\xac"), 1);
        row("a section named General", "General/x", 1);
        row("upper case", "UPPER/Case", 1);
    }

    void writtenAsQSettingsWrites() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("written.conf"));
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(key, value);
            // Two more keys, so that the order of sections and keys counts too.
            settings.setValue(QStringLiteral("aaa"), 1);
            settings.setValue(QStringLiteral("zzz/last"), QStringLiteral("x"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray theirs = file.readAll();
        const tavrin::SettingsText ours{
            {key, tavrin::EncodeSettingsValue(value)},
            {QStringLiteral("aaa"), tavrin::EncodeSettingsValue(1)},
            {QStringLiteral("zzz/last"), tavrin::EncodeSettingsValue(QStringLiteral("x"))}};
        QCOMPARE(tavrin::SettingsTextBytes(ours), theirs);

        const tavrin::ParsedSettings parsed = tavrin::ParseSettingsText(theirs);
        QVERIFY(parsed.whole());
        QVERIFY(parsed.values.count(key));
        const QVariant back = tavrin::DecodeSettingsValue(parsed.values.at(key));
        // As QSettings reads the file anew (another path: it keeps what it wrote
        // itself): numbers and switches as text, a list of one as its item, an empty
        // list as nothing.
        QCOMPARE(back, readByQSettings(theirs)[key]);
        const bool asText =
            value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Int ||
            (value.typeId() == QMetaType::QStringList && value.toStringList().size() < 2);
        if (!asText) QCOMPARE(back, value);
    }

    // Texts written by hand are read as QSettings reads them.
    void readAsQSettingsReads_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("comments and blank lines")
            << QByteArray("; a comment\n\n[General]\n  ; another\nfolder=/a ; after\nb = 2 \n");
        QTest::newRow("CR LF") << QByteArray("[General]\r\nfolder=/a\r\nb=2\r\n");
        QTest::newRow("no line end at the end") << QByteArray("[General]\nfolder=/a");
        QTest::newRow("a byte order mark") << QByteArray("\xef\xbb\xbf[General]\nfolder=/a\n");
        QTest::newRow("quotes over two lines")
            << QByteArray("[General]\ntext=\"one\ntwo\"\nafter=1\n");
        QTest::newRow("an escaped line end") << QByteArray("[General]\ntext=one\\\ntwo\nafter=1\n");
        QTest::newRow("escapes") << QByteArray(
            "[General]\na=\\x41\\x42c\\101\\t\\q\\?\\'\nb=\\x263a\nc=\"  \"\nd=\\x20 \n");
        QTest::newRow("lists") << QByteArray("[General]\na=x, y ,\"z, w\"\nb=@@a, @@b\nc=,\n");
        QTest::newRow("sections") << QByteArray(
            "[show]\nitem=1\n[%General]\nx=1\n[general]\ny=2\n[a%20b]\nc%41=3\n");
        QTest::newRow("sub-keys in General") << QByteArray("[General]\nshow\\item=2\n");
        QTest::newRow("a key given twice") << QByteArray("[General]\na=1\na=2\n");
        QTest::newRow("geometry forms") << QByteArray(
            "[General]\ns=@Size(3 4)\nr=@Rect(1 2 3 4)\np=@Point(5 6)\n"
            "bad=@Size(1)\ni=@Invalid()\nba=@ByteArray(caf\\xe9)\n");
        QTest::newRow("UTF-8 in a byte array")
            << QByteArray("[General]\nba=@ByteArray(caf\xc3\xa9)\n");
    }

    void readAsQSettingsReads() {
        QFETCH(QByteArray, text);
        QCOMPARE(readByUs(text), readByQSettings(text));
        QVERIFY(tavrin::ParseSettingsText(text).whole());
    }

    // A line that is not a setting is told and the rest is still read, as QSettings
    // reads it; a NUL byte marks a text that is no settings file.
    void badLinesCostOnlyThemselves_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("badLine");
        QTest::addColumn<bool>("hasNul");
        QTest::newRow("a line without =")
            << QByteArray("[General]\nscanSubFolders=true\nnonsense\nshowFullPath=true\n") << 3
            << false;
        QTest::newRow("a section without ]")
            << QByteArray("[General]\na=1\n[recentFolders\nsize=1\n") << 3 << false;
        QTest::newRow("cut in the middle of a key")
            << QByteArray("[General]\nscanSubFolders=true\nshowFull") << 3 << false;
        QTest::newRow("a NUL byte") << QByteArray("[General]\na=1\nb=x\0y\n", 19) << 0 << true;
    }

    void badLinesCostOnlyThemselves() {
        QFETCH(QByteArray, text);
        QFETCH(int, badLine);
        QFETCH(bool, hasNul);
        const tavrin::ParsedSettings parsed = tavrin::ParseSettingsText(text);
        QCOMPARE(parsed.badLine, badLine);
        QCOMPARE(parsed.hasNul, hasNul);
        QVERIFY(!parsed.whole());
        QCOMPARE(readByUs(text), readByQSettings(text));
        QVERIFY(!parsed.values.empty());
    }

    // What is kept of a file is written back as it was.
    void keptTextWrittenBack() {
        const QByteArray text =
            "[General]\nother=\"a, b\"\nfolder=@ByteArray(/x)\n\n[zz]\n1\\k=v\n";
        const tavrin::ParsedSettings parsed = tavrin::ParseSettingsText(text);
        QCOMPARE(tavrin::SettingsTextBytes(parsed.values),
                 QByteArray("[General]\nfolder=@ByteArray(/x)\nother=\"a, b\"\n\n[zz]\n1\\k=v\n"));
    }
};

QTEST_GUILESS_MAIN(SettingsFormatTest)
#include "test_settings_format.moc"
