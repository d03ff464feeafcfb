// The line store: lines in and out across chunk borders, batches joined without a
// copy, snapshots that later appends and clears leave alone, and the UTF-8 text for
// other programs, checked against a plain list of lines.
#include <QTest>
#include <string>
#include <vector>

#include "window/model/LineStore.h"

using tavrin::LineStore;
using tavrin::TextPosition;

Q_DECLARE_METATYPE(tavrin::TextPosition)

namespace {

using Lines = std::vector<std::string>;

Lines someLines() {
    return {"plain",
            "",
            "tab\tseparated\tfields",
            "caf\xc3\xa9",
            "bad\xff\xfe-bytes",
            "\xf0\x9f\x98\x80 astral",
            std::string(300, 'x'),
            "last"};
}

void fill(LineStore& store, const Lines& lines) {
    for (const std::string& line : lines) store.append(line);
}

// The same text made the plain way: decode every line, cut, encode again.
QByteArray expectedText(const Lines& lines, TextPosition from, TextPosition to,
                        const QByteArray& separator, bool terminateLast) {
    QStringList parts;
    for (qsizetype i = from.line; i <= to.line; ++i) {
        QString text = QString::fromUtf8(lines[std::size_t(i)]);
        const qsizetype first = i == from.line ? from.column : 0;
        const qsizetype last = i == to.line ? to.column : text.size();
        parts << text.mid(first, last - first);
    }
    QByteArray result = parts.join(QString::fromUtf8(separator)).toUtf8();
    if (terminateLast) result += separator;
    return result;
}

}  // namespace

class LineStoreTest : public QObject {
    Q_OBJECT

  private slots:
    void readBack_data() {
        QTest::addColumn<qsizetype>("chunkBytes");
        QTest::newRow("one chunk") << LineStore::kDefaultChunkBytes;
        QTest::newRow("a chunk a line or two") << qsizetype(16);
        QTest::newRow("one byte chunks") << qsizetype(1);
    }

    void readBack() {
        QFETCH(qsizetype, chunkBytes);
        const Lines lines = someLines();
        LineStore store(chunkBytes);
        fill(store, lines);
        QCOMPARE(store.lineCount(), qsizetype(lines.size()));
        qsizetype bytes = 0;
        qsizetype shortfall = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto line = qsizetype(i);
            QCOMPARE(std::string(store.lineBytes(line)), lines[i]);
            QCOMPARE(store.lineStart(line), bytes);
            bytes += qsizetype(lines[i].size());
            QCOMPARE(store.lineEnd(line), bytes);
            const QString text = QString::fromUtf8(lines[i]);
            QCOMPARE(store.lineText(line), text);
            QCOMPARE(store.utf16Length(line), text.size());
            QCOMPARE(store.shortfallBefore(line), shortfall);
            shortfall += qsizetype(lines[i].size()) - text.size();
            const bool ascii =
                QByteArrayView(lines[i]).isValidUtf8() && text.size() == qsizetype(lines[i].size());
            QCOMPARE(store.isAscii(line), ascii);
            QCOMPARE(store.isValidUtf8(line), QByteArrayView(lines[i]).isValidUtf8());
        }
        QCOMPARE(store.byteCount(), bytes);
        QCOMPARE(store.shortfallBefore(store.lineCount()), shortfall);
        QCOMPARE(store.lineText(-1), QString());
        QCOMPARE(store.lineText(store.lineCount()), QString());
    }

    void text_data() {
        QTest::addColumn<qsizetype>("chunkBytes");
        QTest::addColumn<TextPosition>("from");
        QTest::addColumn<TextPosition>("to");
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<bool>("terminateLast");
        const TextPosition end{7, 4};
        for (const qsizetype chunk : {LineStore::kDefaultChunkBytes, qsizetype(8)}) {
            const QByteArray size = QByteArray::number(chunk);
            QTest::newRow("all, CR LF after each, chunk " + size)
                << chunk << TextPosition{} << end << QByteArray("\r\n") << true;
            QTest::newRow("all, joined by LF, chunk " + size)
                << chunk << TextPosition{} << end << QByteArray("\n") << false;
            QTest::newRow("inside one line, chunk " + size)
                << chunk << TextPosition{2, 4} << TextPosition{2, 13} << QByteArray("\n") << false;
            QTest::newRow("from mid line to mid line, chunk " + size)
                << chunk << TextPosition{3, 2} << TextPosition{5, 2} << QByteArray("\n") << false;
            QTest::newRow("through a bad line, chunk " + size)
                << chunk << TextPosition{3, 0} << TextPosition{5, 0} << QByteArray("\r\n") << true;
            QTest::newRow("reversed, chunk " + size)
                << chunk << TextPosition{5, 2} << TextPosition{0, 1} << QByteArray("\n") << false;
            QTest::newRow("past the end, clamped, chunk " + size)
                << chunk << TextPosition{6, 299} << TextPosition{99, 99} << QByteArray("\n")
                << false;
        }
    }

    void text() {
        QFETCH(qsizetype, chunkBytes);
        QFETCH(TextPosition, from);
        QFETCH(TextPosition, to);
        QFETCH(QByteArray, separator);
        QFETCH(bool, terminateLast);
        const Lines lines = someLines();
        LineStore store(chunkBytes);
        fill(store, lines);
        const TextPosition a = store.clamped(std::min(from, to));
        const TextPosition b = store.clamped(std::max(from, to));
        QCOMPARE(store.utf8Text(from, to, separator.toStdString(), terminateLast),
                 expectedText(lines, a, b, separator, terminateLast));
    }

    void emptyStoreAndEmptyRange() {
        LineStore store;
        QCOMPARE(store.utf8Text({}, {5, 5}, "\r\n", true), QByteArray());
        QCOMPARE(store.endPosition(), TextPosition{});
        store.append("abc");
        QCOMPARE(store.utf8Text({0, 1}, {0, 1}, "\n", false), QByteArray());
        LineStore blank;
        blank.append("");
        QCOMPARE(blank.utf8Text({}, blank.endPosition(), "\r\n", true), QByteArray("\r\n"));
    }

    // Batches join in order, their widest line and shortfalls counted on; the batch
    // is left empty and usable. Using the batch after the move is what is tested, as
    // LineStore::appendAll promises it: hence the NOLINTs.
    void appendAll() {
        const Lines lines = someLines();
        LineStore whole(16);
        fill(whole, lines);

        LineStore joined(16);
        LineStore batch(8);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            batch.append(lines[i]);  // NOLINT(bugprone-use-after-move)
            if (i % 3 == 2) joined.appendAll(std::move(batch));
            if (i == 4) joined.append("");  // the joined store's own line between batches
        }
        joined.appendAll(std::move(batch));
        QCOMPARE(batch.lineCount(), qsizetype(0));  // NOLINT(bugprone-use-after-move)
        Lines expected = lines;
        expected.insert(expected.begin() + 3, "");
        QCOMPARE(joined.lineCount(), qsizetype(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(std::string(joined.lineBytes(qsizetype(i))), expected[i]);
        QCOMPARE(joined.utf8Text({}, joined.endPosition(), "\n", true),
                 expectedText(expected, {}, joined.endPosition(), "\n", true));
        batch.append("again");
        QCOMPARE(std::string(batch.lineBytes(0)), std::string("again"));
    }

    // Rooms made ahead hold the next chunks a store starts, in order: a line longer
    // than the next room gets a chunk of its own and leaves it, lines handed over
    // leave the rooms for the batch's next chunks, and every line reads back as given.
    void roomMadeAhead() {
        LineStore batch(16);
        batch.append("first chunk");
        batch.addRoom(LineStore::MakeRoom(32));
        batch.addRoom(LineStore::MakeRoom(24));
        batch.append("fits");  // still in the first chunk
        QCOMPARE(batch.roomCount(), qsizetype(2));
        batch.append(std::string(40, 'x'));
        QCOMPARE(batch.roomCount(), qsizetype(2));
        batch.append("in the first room");
        QCOMPARE(batch.roomCount(), qsizetype(1));
        batch.append("room for 32");  // 17 + 11 bytes: still in it
        QCOMPARE(batch.roomCount(), qsizetype(1));
        const Lines lines{"first chunk", "fits", std::string(40, 'x'), "in the first room",
                          "room for 32"};
        QCOMPARE(batch.lineCount(), qsizetype(lines.size()));
        for (std::size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(std::string(batch.lineBytes(qsizetype(i))), lines[i]);

        LineStore joined;
        joined.appendAll(std::move(batch));
        // appendAll leaves the batch usable, with its rooms not used yet.
        QCOMPARE(batch.roomCount(), qsizetype(1));  // NOLINT(bugprone-use-after-move)
        batch.append("again");
        QCOMPARE(batch.roomCount(), qsizetype(0));
        QCOMPARE(std::string(batch.lineBytes(0)), std::string("again"));
        QCOMPARE(joined.utf8Text({}, joined.endPosition(), "|", false),
                 QByteArray("first chunk|fits|" + QByteArray(40, 'x') +
                            "|in the first room|room for 32"));
    }

    // A shared store keeps its lines whatever the original does next, and the other way round.
    void shareIsASnapshot() {
        LineStore store(64);
        store.append("one");
        store.append("two");
        LineStore snapshot = store.share();
        // Both would write into the shared chunk if it were still open.
        snapshot.append("snap");
        store.append("three");
        LineStore more;
        more.append("four");
        store.appendAll(std::move(more));
        QCOMPARE(std::string(store.lineBytes(2)), std::string("three"));
        QCOMPARE(std::string(snapshot.lineBytes(2)), std::string("snap"));
        QCOMPARE(store.lineCount(), qsizetype(4));
        store.clear();
        QCOMPARE(store.lineCount(), qsizetype(0));
        QCOMPARE(snapshot.utf8Text({}, snapshot.endPosition(), "|", false),
                 QByteArray("one|two|snap"));
    }
};

QTEST_GUILESS_MAIN(LineStoreTest)
#include "test_linestore.moc"
