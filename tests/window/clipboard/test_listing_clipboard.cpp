// The clipboard snapshot of a listing: however many programs ask for its text at
// once, they all get the same bytes from one shared copy, which is freed once the
// last of them lets go; a later request makes it anew.
#include <QMimeData>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "window/clipboard/ListingClipboard.h"
#include "window/model/LineStore.h"

using tavrin::LineStore;
using tavrin::ListingMimeData;

namespace {

constexpr int kPastes = 10;

std::unique_ptr<ListingMimeData> snapshotOf(const std::vector<std::string>& lines) {
    LineStore store;
    for (const std::string& line : lines) store.append(line);
    const tavrin::TextPosition end = store.endPosition();
    return std::make_unique<ListingMimeData>(std::move(store), tavrin::TextPosition{}, end, "\r\n",
                                             true);
}

}  // namespace

class ListingClipboardTest : public QObject {
    Q_OBJECT

  private slots:
    // Ten transfers in flight at once, asking through each offered format: every
    // one gets the whole text, and all of them hold the one buffer.
    void concurrentRequestsShareOneText_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("UTF-8 plain text") << QStringLiteral("text/plain;charset=utf-8");
        QTest::newRow("plain text") << QStringLiteral("text/plain");
    }

    void concurrentRequestsShareOneText() {
        QFETCH(QString, format);
        const auto data = snapshotOf({"one", "caf\xc3\xa9", "bad\xff", std::string(5000, 'x')});
        const QByteArray expected =
            "one\r\ncaf\xc3\xa9\r\nbad\xef\xbf\xbd\r\n" + QByteArray(5000, 'x') + "\r\n";
        std::vector<QByteArray> transfers;
        for (int i = 0; i < kPastes; ++i) transfers.push_back(data->data(format));
        for (const QByteArray& text : transfers) {
            QCOMPARE(text, expected);
            QCOMPARE(static_cast<const void*>(text.constData()),
                     static_cast<const void*>(transfers.front().constData()));  // one copy
        }
    }

    // The made text lives while a transfer holds it and goes soon after the last
    // one ended; the next request makes the same text again.
    void textFreedAfterTheLastTransfer() {
        const auto data = snapshotOf({"alpha", "beta"});
        QVERIFY(!data->holdsText());
        std::vector<QByteArray> transfers;
        for (int i = 0; i < kPastes; ++i) transfers.push_back(data->utf8());
        QVERIFY(data->holdsText());
        transfers.resize(1);
        QTest::qWait(1500);
        QVERIFY2(data->holdsText(), "freed while a transfer still held it");
        transfers.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!data->holdsText(), 5000);
        QCOMPARE(data->utf8(), QByteArray("alpha\r\nbeta\r\n"));
    }
};

QTEST_MAIN(ListingClipboardTest)
#include "test_listing_clipboard.moc"
