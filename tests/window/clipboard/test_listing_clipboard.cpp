// The clipboard snapshot of a listing: however many programs ask for its text (or
// its HTML table) at once, they all get the same bytes from one shared copy, made
// only when asked and freed once the last of them lets go; a later request makes
// it anew. The table's cells: names kept as text for spreadsheets, everything
// escaped, numbers aligned right.
#include <QMimeData>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "window/clipboard/ListingClipboard.h"
#include "window/model/LineStore.h"

using tavrin::CellKind;
using tavrin::LineStore;
using tavrin::ListingMimeData;

namespace {

constexpr int kPastes = 10;
const QString kHtml = QStringLiteral("text/html");

LineStore storeOf(const std::vector<std::string>& lines) {
    LineStore store;
    for (const std::string& line : lines) store.append(line);
    return store;
}

std::unique_ptr<ListingMimeData> snapshotOf(const std::vector<std::string>& lines,
                                            std::vector<CellKind> columns = {}) {
    LineStore store = storeOf(lines);
    const tavrin::TextPosition end = store.endPosition();
    return std::make_unique<ListingMimeData>(std::move(store), tavrin::TextPosition{}, end, "\r\n",
                                             true, std::move(columns));
}

const QByteArray kText = "<td class=t sdnum=\"1033;0;@\">";

QByteArray table(const QByteArray& rows) {
    return "<html><head><meta charset=\"utf-8\"><style>td.t{mso-number-format:\"\\@\"}</style>"
           "</head><body><table>\n" +
           rows + "</table></body></html>\n";
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<CellKind>)

class ListingClipboardTest : public QObject {
    Q_OBJECT

  private slots:
    // Ten transfers in flight at once, asking through each offered format: every
    // one gets the whole text, and all of them hold the one buffer.
    void concurrentRequestsShareOneText_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("UTF-8 plain text") << QStringLiteral("text/plain;charset=utf-8");
        QTest::newRow("plain text") << QStringLiteral("text/plain");
        QTest::newRow("HTML") << kHtml;
    }

    void concurrentRequestsShareOneText() {
        QFETCH(QString, format);
        const std::vector<std::string> lines{"one", "caf\xc3\xa9", "bad\xff",
                                             std::string(5000, 'x')};
        const auto data = snapshotOf(lines, {CellKind::kText});
        QByteArray expected =
            "one\r\ncaf\xc3\xa9\r\nbad\xef\xbf\xbd\r\n" + QByteArray(5000, 'x') + "\r\n";
        if (format == kHtml) expected = tavrin::ListingHtmlTable(storeOf(lines), {CellKind::kText});
        std::vector<QByteArray> transfers;
        for (int i = 0; i < kPastes; ++i) transfers.push_back(data->data(format));
        for (const QByteArray& text : transfers) {
            QCOMPARE(text, expected);
            QCOMPARE(static_cast<const void*>(text.constData()),
                     static_cast<const void*>(transfers.front().constData()));  // one copy
        }
    }

    // The made text lives while a transfer holds it and goes soon after the last
    // one ended; the next request makes the same text again. The table likewise,
    // and neither is made before a program asks for it.
    void textFreedAfterTheLastTransfer_data() {
        QTest::addColumn<bool>("html");
        QTest::newRow("text") << false;
        QTest::newRow("HTML") << true;
    }

    void textFreedAfterTheLastTransfer() {
        QFETCH(bool, html);
        const auto data = snapshotOf({"alpha", "beta"}, {CellKind::kText});
        const auto held = [&] { return html ? data->holdsHtml() : data->holdsText(); };
        const auto made = [&] { return html ? data->html() : data->utf8(); };
        QVERIFY(!data->holdsText() && !data->holdsHtml());
        std::vector<QByteArray> transfers;
        for (int i = 0; i < kPastes; ++i) transfers.push_back(made());
        QVERIFY(held());
        QCOMPARE(html ? data->holdsText() : data->holdsHtml(), false);  // only what was asked for
        transfers.resize(1);
        QTest::qWait(1500);
        QVERIFY2(held(), "freed while a transfer still held it");
        transfers.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!held(), 5000);
        QCOMPARE(made(),
                 html ? table("<tr>" + kText + "alpha</td></tr>\n<tr>" + kText + "beta</td></tr>\n")
                      : QByteArray("alpha\r\nbeta\r\n"));
    }

    // HTML is offered only with the listing's columns (Copy), not for a selection.
    void htmlOfferedWithColumns() {
        const auto plain = snapshotOf({"a"});
        QVERIFY(!plain->hasFormat(kHtml));
        QVERIFY(!plain->formats().contains(kHtml));
        QVERIFY(plain->data(kHtml).isEmpty());
        const auto withTable = snapshotOf({"a"}, {CellKind::kText});
        QVERIFY(withTable->hasFormat(kHtml));
        QVERIFY(withTable->formats().contains(kHtml));
    }

    // The cells: text marked as text (zeros and = kept by a spreadsheet), numbers
    // aligned right, dates left as they are; &, <, > and " escaped; bad bytes as
    // U+FFFD, as shown; fields beyond the kinds given as text; an empty field kept.
    void tableCells_data() {
        QTest::addColumn<std::vector<std::string>>("lines");
        QTest::addColumn<std::vector<CellKind>>("kinds");
        QTest::addColumn<QByteArray>("rows");
        const std::vector<CellKind> all{CellKind::kText, CellKind::kText, CellKind::kNumber,
                                        CellKind::kPlain};
        QTest::newRow("every column")
            << std::vector<std::string>{"007\t/t/007\t1536\t2012-05-04 09:07"} << all
            << QByteArray("<tr>" + kText + "007</td>" + kText +
                          "/t/007</td><td align=right>1536</td><td>2012-05-04 09:07</td></tr>\n");
        QTest::newRow("formula-like and markup")
            << std::vector<std::string>{"=1+1", "a<b>&\"c\".txt"}
            << std::vector<CellKind>{CellKind::kText}
            << QByteArray("<tr>" + kText + "=1+1</td></tr>\n<tr>" + kText +
                          "a&lt;b&gt;&amp;&quot;c&quot;.txt</td></tr>\n");
        QTest::newRow("bad UTF-8 as shown")
            << std::vector<std::string>{"bad\xff\t-"}
            << std::vector<CellKind>{CellKind::kText, CellKind::kNumber}
            << QByteArray("<tr>" + kText + "bad\xef\xbf\xbd</td><td align=right>-</td></tr>\n");
        QTest::newRow("more fields than kinds, an empty one")
            << std::vector<std::string>{"a\t\tc"} << std::vector<CellKind>{CellKind::kPlain}
            << QByteArray("<tr><td>a</td>" + kText + "</td>" + kText + "c</td></tr>\n");
        QTest::newRow("escaped names stay escaped")
            << std::vector<std::string>{"tab\\011here"} << std::vector<CellKind>{CellKind::kText}
            << QByteArray("<tr>" + kText + "tab\\011here</td></tr>\n");
    }

    void tableCells() {
        QFETCH(std::vector<std::string>, lines);
        QFETCH(std::vector<CellKind>, kinds);
        QFETCH(QByteArray, rows);
        QCOMPARE(tavrin::ListingHtmlTable(storeOf(lines), kinds), table(rows));
    }
};

QTEST_MAIN(ListingClipboardTest)
#include "test_listing_clipboard.moc"
