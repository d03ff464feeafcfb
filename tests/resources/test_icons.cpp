// The application icon: every theme PNG has the size its folder names and shows
// the drawing, the compiled-in copies are those same files, and the PNGs are up to
// date with the scalable drawing they are rendered from.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "tests/resources/IconDrawing.h"

namespace {

const QString kThemeDir = QStringLiteral(TAVRIN_ICON_THEME_DIR);
const QString kAppId = QStringLiteral(TAVRIN_APP_ID);

QString themePng(int size) {
    return QStringLiteral("%1/%2x%2/apps/%3.png").arg(kThemeDir).arg(size).arg(kAppId);
}

QString themeSvg() { return QStringLiteral("%1/scalable/apps/%2.svg").arg(kThemeDir, kAppId); }

// Both images as 32-bit premultiplied ARGB, so that fully transparent pixels
// compare equal whatever colour they nominally carry.
QImage normalized(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void addSizeRows() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::newRow(qPrintable(QStringLiteral("%1px").arg(size))) << size;
}

}  // namespace

class TestIcons : public QObject {
    Q_OBJECT

  private slots:
    void themePngShowsTheDrawing_data() { addSizeRows(); }
    void themePngShowsTheDrawing() {
        QFETCH(int, size);
        const QString problem = tavrin::test::IconDrawingProblem(QImage(themePng(size)), size);
        QVERIFY2(problem.isEmpty(), qPrintable(themePng(size) + QStringLiteral(": ") + problem));
    }

    void compiledInPngIsTheThemePng_data() { addSizeRows(); }
    void compiledInPngIsTheThemePng() {
        QFETCH(int, size);
        const QString resource = QStringLiteral(":/icons/tavrin-utility-%1.png").arg(size);
        const QImage compiled(resource);
        QVERIFY2(!compiled.isNull(), qPrintable(resource));
        QCOMPARE(compiled.size(), QSize(size, size));
        QCOMPARE(normalized(compiled), normalized(QImage(themePng(size))));
    }

    void compiledInSvgIsTheDrawing() {
        QFile compiled(QStringLiteral(":/icons/tavrin-utility.svg"));
        QVERIFY(compiled.open(QIODevice::ReadOnly));
        QFile drawing(themeSvg());
        QVERIFY2(drawing.open(QIODevice::ReadOnly), qPrintable(themeSvg()));
        const QByteArray bytes = compiled.readAll();
        QVERIFY(bytes.contains("<svg"));
        QCOMPARE(bytes, drawing.readAll());
    }

    // Catches a drawing changed without running resources/render-icons.sh. The
    // renderer's version may shift antialiasing a little, hence the tolerance.
    void themePngMatchesTheDrawing_data() { addSizeRows(); }
    void themePngMatchesTheDrawing() {
        QFETCH(int, size);
        const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
        if (renderer.isEmpty()) QSKIP("rsvg-convert is not installed");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString rendered = dir.filePath(QStringLiteral("icon.png"));
        QProcess process;
        process.start(renderer,
                      {QStringLiteral("--width"), QString::number(size), QStringLiteral("--height"),
                       QString::number(size), QStringLiteral("--format"), QStringLiteral("png"),
                       QStringLiteral("--output"), rendered, themeSvg()});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        const QImage fresh = normalized(QImage(rendered));
        const QImage stored = normalized(QImage(themePng(size)));
        QCOMPARE(fresh.size(), stored.size());
        long long total = 0;
        int worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = fresh.pixel(x, y);
                const QRgb b = stored.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b),
                                    qAlpha(a) - qAlpha(b)}) {
                    total += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                }
            }
        }
        const double mean = static_cast<double>(total) / (4.0 * size * size);
        QVERIFY2(mean < 2.0 && worst < 96,
                 qPrintable(QStringLiteral("mean difference %1, worst %2: run "
                                           "resources/render-icons.sh")
                                .arg(mean)
                                .arg(worst)));
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "test_icons.moc"
