// The columns' widths under a header, without any widget: each column as wide as
// its widest field and its name, at most the cap (the last one not: it hides
// nothing after it), a width the user set instead of all that (never narrower than
// kNarrowest); where the columns start, and which may hold fields to elide.
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

#include "window/model/ColumnShapes.h"

namespace {

using tavrin::ColumnShape;
using tavrin::ColumnShapes;
using tavrin::ColumnStops;

constexpr qreal kGap = 8;

ColumnStops measured(const std::vector<qreal>& widths) {
    ColumnStops stops;
    stops.setGap(kGap);
    for (std::size_t i = 0; i < widths.size(); ++i) stops.note(qsizetype(i), widths[i]);
    return stops;
}

}  // namespace

class ColumnShapesTest : public QObject {
    Q_OBJECT

  private slots:
    void widths_data() {
        QTest::addColumn<QList<qreal>>("widest");   // measured, per column
        QTest::addColumn<QList<qreal>>("minimum");  // the names' widths
        QTest::addColumn<qreal>("cap");
        QTest::addColumn<int>("userColumn");  // -1: none
        QTest::addColumn<qreal>("userWidth");
        QTest::addColumn<QList<qreal>>("width");
        QTest::newRow("as measured below the cap")
            << QList<qreal>{40, 50, 60} << QList<qreal>{10, 10, 10} << qreal(200) << -1 << qreal(0)
            << QList<qreal>{40, 50, 60};
        QTest::newRow("a long name capped, the last column not")
            << QList<qreal>{900, 50, 700} << QList<qreal>{10, 10, 10} << qreal(200) << -1
            << qreal(0) << QList<qreal>{200, 50, 700};
        QTest::newRow("a name wider than its fields")
            << QList<qreal>{40, 5, 60} << QList<qreal>{10, 30, 10} << qreal(200) << -1 << qreal(0)
            << QList<qreal>{40, 30, 60};
        QTest::newRow("no cap") << QList<qreal>{900, 50, 60} << QList<qreal>{10, 10, 10} << qreal(0)
                                << -1 << qreal(0) << QList<qreal>{900, 50, 60};
        QTest::newRow("widened by the user past the cap")
            << QList<qreal>{900, 50, 60} << QList<qreal>{10, 10, 10} << qreal(200) << 0
            << qreal(500) << QList<qreal>{500, 50, 60};
        QTest::newRow("narrowed by the user below its name")
            << QList<qreal>{40, 50, 60} << QList<qreal>{10, 30, 10} << qreal(200) << 1 << qreal(20)
            << QList<qreal>{40, 20, 60};
        QTest::newRow("never narrower than the narrowest")
            << QList<qreal>{40, 50, 60} << QList<qreal>{10, 10, 10} << qreal(200) << 2 << qreal(1)
            << QList<qreal>{40, 50, ColumnShapes::kNarrowest};
    }

    void widths() {
        QFETCH(QList<qreal>, widest);
        QFETCH(QList<qreal>, minimum);
        QFETCH(qreal, cap);
        QFETCH(int, userColumn);
        QFETCH(qreal, userWidth);
        QFETCH(QList<qreal>, width);
        ColumnShapes shapes;
        QVERIFY(!shapes.isActive());
        std::vector<ColumnShape> list;
        for (const qreal m : minimum)
            list.push_back({.minimum = m, .alignRight = false, .userWidth = {}});
        shapes.setShapes(std::move(list));
        QVERIFY(shapes.isActive());
        shapes.setCap(cap);
        if (userColumn >= 0) shapes.setUserWidth(userColumn, userWidth);
        const ColumnStops stops = measured(std::vector<qreal>(widest.begin(), widest.end()));
        qreal x = 0;
        const std::vector<qreal> starts = shapes.starts(stops);
        QCOMPARE(starts.size(), std::size_t(width.size()));
        for (qsizetype c = 0; c < width.size(); ++c) {
            QCOMPARE(shapes.width(c, stops), width[c]);
            QCOMPARE(starts[std::size_t(c)], x);
            QCOMPARE(shapes.mayElide(c, stops), width[c] < widest[c]);
            x += width[c] + kGap;
        }
        QCOMPARE(shapes.textWidth(stops), x - kGap);
        // The user's width let go of: the column's own width again.
        if (userColumn >= 0) {
            shapes.setUserWidth(userColumn, std::nullopt);
            QVERIFY(std::not_equal_to<qreal>()(shapes.width(userColumn, stops), userWidth) ||
                    std::equal_to<qreal>()(userWidth, width[userColumn]));
        }
    }

    // A listing growing past the cap: the columns after a long name stay put.
    void columnsStayWhileTheListingGrows() {
        ColumnShapes shapes;
        shapes.setShapes({{.minimum = 10, .alignRight = false, .userWidth = {}},
                          {.minimum = 10, .alignRight = true, .userWidth = {}}});
        QVERIFY(shapes.setCap(150));
        QVERIFY(!shapes.setCap(150));
        ColumnStops stops = measured({100, 30});
        QCOMPARE(shapes.starts(stops).at(1), 100 + kGap);
        stops.note(0, 140);
        QCOMPARE(shapes.starts(stops).at(1), 140 + kGap);
        for (const qreal wider : {151.0, 400.0, 5000.0}) {
            stops.note(0, wider);
            QCOMPARE(shapes.starts(stops).at(1), 150 + kGap);
        }
        // Columns measured beyond the shapes are as wide as measured.
        stops.note(2, 70);
        QCOMPARE(shapes.width(2, stops), qreal(70));
        QCOMPARE(shapes.starts(stops).size(), std::size_t(3));
    }
};

QTEST_APPLESS_MAIN(ColumnShapesTest)
#include "test_column_shapes.moc"
