// The listing's columns on screen: each field starts at least two spaces' width
// after the end of the field before it, and a column starts at the same x on every
// line, also for fields that end at, or just before, a multiple of eight average
// character widths (where fixed TAB stops glued them to the next field), at three
// fonts. Columns grow as wider fields arrive and never move left meanwhile; a
// listing of names alone has no columns; the bytes stay TAB-separated.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTest>
#include <string>
#include <vector>

#include "window/view/OutputView.h"

namespace {

struct FontCase {
    QString family;  // empty: the toolkit's default
    qreal pointSize = 0;
};

// A text of the characters in `pieces` whose width in `metrics` ends at `width` or
// at most one narrow character before it.
QString textEndingAt(const QFontMetricsF& metrics, qreal width, const QString& pieces) {
    QString text;
    qreal used = 0;
    for (bool added = true; added;) {
        added = false;
        for (const QChar c : pieces) {
            const qreal advance = metrics.horizontalAdvance(c);
            if (used + advance <= width + 0.01) {
                text += c;
                used += advance;
                added = true;
                break;
            }
        }
    }
    return text;
}

// The x (viewport) where the character at `column` of `line` starts.
int xAt(const OutputView& view, qsizetype line, qsizetype column) {
    return view.characterRect({line, column}).left();
}

}  // namespace

Q_DECLARE_METATYPE(FontCase)

class ColumnsTest : public QObject {
    Q_OBJECT

  private slots:
    void fieldsNeverTouchAndLineUp_data() {
        QTest::addColumn<FontCase>("font");
        QTest::newRow("default font") << FontCase{};
        QTest::newRow("DejaVu Sans 14") << FontCase{QStringLiteral("DejaVu Sans"), 14};
        QTest::newRow("DejaVu Sans Mono 10") << FontCase{QStringLiteral("DejaVu Sans Mono"), 10};
    }

    void fieldsNeverTouchAndLineUp() {
        QFETCH(FontCase, font);
        QWidget window;
        auto* view = new OutputView(&window);
        if (!font.family.isEmpty()) {
            if (!QFontDatabase::families().contains(font.family))
                QSKIP(qPrintable(font.family + QStringLiteral(" is not installed")));
            view->setFont(QFont(font.family, int(font.pointSize)));
        }
        view->setGeometry(0, 0, 2000, 400);
        window.resize(2000, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QFontMetricsF metrics(view->font(), view->viewport());
        const qreal stop = 8 * metrics.averageCharWidth();
        const qreal gap = 2 * metrics.horizontalAdvance(QLatin1Char(' '));
        const QString wide = QStringLiteral("Wmx0.i");
        const QString path = QStringLiteral("/abcdefghijklmnopqrstuvwxyz.");
        // Fields that end at a stop, or one narrow character before it, in each column.
        QStringList lines;
        for (const qreal end : {stop, 2 * stop, stop - 1, 3 * stop - 2}) {
            lines << textEndingAt(metrics, end, wide) + QLatin1Char('\t') +
                         textEndingAt(metrics, end, path) + QLatin1Char('\t') +
                         textEndingAt(metrics, end, QStringLiteral("0123456789")) +
                         QLatin1Char('\t') + QStringLiteral("2012-05-04 09:07");
        }
        lines << QStringLiteral("README.md\t/work/README.md\t21606\t2012-05-04 09:07");
        lines << QStringLiteral("caf\u00e9 \u4e2d\u6587\t/t/caf\u00e9\t-\t2012-05-04 09:07");
        lines << QStringLiteral("\t\t\t");
        for (const QString& line : lines) view->appendLine(line.toStdString());
        QCoreApplication::processEvents();  // the posted measuring
        view->viewport()->repaint();        // a laid-out field wider than measured widens

        std::vector<int> columnX;
        for (qsizetype line = 0; line < view->lineCount(); ++line) {
            const QString text = view->lineText(line);
            qsizetype field = 0;
            for (qsizetype at = text.indexOf(QLatin1Char('\t')); at >= 0;
                 at = text.indexOf(QLatin1Char('\t'), at + 1), ++field) {
                const int end = xAt(*view, line, at);
                const int next = xAt(*view, line, at + 1);
                QVERIFY2(next - end >= qFloor(gap) - 1,
                         qPrintable(QStringLiteral("line %1, field %2 ends at %3, the next "
                                                   "starts at %4, less than %5 after it")
                                        .arg(line)
                                        .arg(field)
                                        .arg(end)
                                        .arg(next)
                                        .arg(gap)));
                if (std::size_t(field) == columnX.size()) columnX.push_back(next);
                QVERIFY2(std::abs(next - columnX[std::size_t(field)]) <= 1,
                         qPrintable(QStringLiteral("line %1: column %2 starts at %3, not %4")
                                        .arg(line)
                                        .arg(field + 1)
                                        .arg(next)
                                        .arg(columnX[std::size_t(field)])));
            }
        }
        QCOMPARE(columnX.size(), std::size_t(3));
        QCOMPARE(view->text("\n").count('\t'), qsizetype(3 * lines.size()));
    }

    void columnsOnlyGrowWhileLinesArrive() {
        OutputView view;
        QCOMPARE(view.columnStarts(), std::vector<qreal>{0});
        view.appendLine("names\xc3\xa9");
        view.appendLine("alone");
        QCoreApplication::processEvents();
        QCOMPARE(view.columnStarts(), std::vector<qreal>{0});  // a listing of names alone

        view.appendLine("a-rather-long-name.txt\t/x\t1");
        QCoreApplication::processEvents();
        const std::vector<qreal> first = view.columnStarts();
        QCOMPARE(first.size(), std::size_t(3));
        QVERIFY(first[1] > 0 && first[2] > first[1]);

        view.appendLine("a\t/\t2");
        QCoreApplication::processEvents();
        QCOMPARE(view.columnStarts(), first);

        view.appendLine("short\t/a/path/that/is/much/longer/than/before\t3");
        QCoreApplication::processEvents();
        const std::vector<qreal> grown = view.columnStarts();
        QCOMPARE(grown[1], first[1]);
        QVERIFY(grown[2] > first[2]);

        view.clear();  // a new listing starts from nothing
        view.appendLine("x\ty");
        QCoreApplication::processEvents();
        QCOMPARE(view.columnStarts().size(), std::size_t(2));
        QVERIFY(view.columnStarts()[1] < first[1]);
    }

    // Many lines are measured a slice at a time; in the end the widest field of each
    // column counts, wherever it came.
    void widestFieldAnywhereCounts() {
        OutputView view;
        for (int i = 0; i < 200000; ++i)
            view.appendLine(i == 150000 ? "wide-wide-wide-wide\tb" : "n\tb");
        QTRY_VERIFY(view.columnStarts().size() == 2 &&
                    view.columnStarts()[1] >=
                        QFontMetricsF(view.font())
                            .horizontalAdvance(QStringLiteral("wide-wide-wide-wide")));
    }
};

QTEST_MAIN(ColumnsTest)
#include "test_outputview_columns.moc"
