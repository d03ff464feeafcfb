// A painted line's baseline is the font's: a mark of the line drawn in a taller
// (fallback) font, as the isolates around each field can be, raises the line's
// ascent, but its text stays where the font puts it, its descenders inside the
// line's band.
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>

#include "window/model/LineGeometry.h"
#include "window/view/LinePainter.h"

namespace {

// The lowest row of `image` with a dark pixel in columns [from, to), -1 for none.
int lowestInk(const QImage& image, int from, int to) {
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = from; x < to; ++x)
            if (qGray(image.pixel(x, y)) < 128) return y;
    return -1;
}

}  // namespace

class LinePainterTest : public QObject {
    Q_OBJECT

  private slots:
    void baselineIsTheFontsWhateverTheMarks() {
        QFont font;
        font.setPixelSize(20);
        const QFontMetricsF metrics(font);
        const int band = qCeil(metrics.height());
        const tavrin::DisplayLine shown = tavrin::MakeDisplayLine(QStringLiteral("xxxx"));
        QTextLayout layout(shown.text, font);
        // The opening isolate in a font three times as tall: the line's ascent grows.
        QTextCharFormat tall;
        QFont big = font;
        big.setPixelSize(60);
        tall.setFont(big);
        layout.setFormats({{0, 1, tall}});
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        QVERIFY(line.ascent() > metrics.ascent() + 5);

        QImage image(400, 3 * band, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPalette palette;
        palette.setColor(QPalette::Text, Qt::black);
        tavrin::LinePaint paint(palette, 4, band);
        paint.ascent = metrics.ascent();
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            tavrin::PaintLine(painter, layout, shown, QStringLiteral("xxxx"), 0, QPointF(0, band),
                              paint, image.rect());
        }
        // The x's stand on the font's baseline, within the line's band.
        const int bottom = lowestInk(image, 0, image.width());
        QVERIFY2(bottom >= band + qFloor(metrics.ascent()) - 2 &&
                     bottom <= band + qCeil(metrics.ascent()) + 1,
                 qPrintable(QString::number(bottom)));
    }
};

QTEST_MAIN(LinePainterTest)
#include "test_line_painter.moc"
