// Where the window goes on its screen: left alone where it fits, moved in by the
// least distance, made smaller only as far as the screen is short, never below its
// minimum.
#include <QTest>

#include "window/form/ScreenFit.h"

class ScreenFitTest : public QObject {
    Q_OBJECT

  private slots:
    void fit_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1280, 1024);
        const QSize minimum(300, 200);
        QTest::newRow("fits: untouched")
            << QRect(50, 20, 530, 430) << screen << minimum << QRect(50, 20, 530, 430);
        QTest::newRow("twice the scale on 900 rows: moved up, same size")
            << QRect(50, 20, 530, 430) << QRect(0, 0, 640, 440) << minimum
            << QRect(50, 10, 530, 430);
        QTest::newRow("taller than the screen: shrunk to it, at its top")
            << QRect(50, 20, 530, 430) << QRect(0, 0, 640, 300) << minimum
            << QRect(50, 0, 530, 300);
        QTest::newRow("not below the minimum") << QRect(50, 20, 530, 430) << QRect(0, 0, 640, 150)
                                               << minimum << QRect(50, 0, 530, 200);
        QTest::newRow("off the left and the top of a second screen")
            << QRect(1200, -40, 530, 430) << QRect(1280, 0, 1920, 1080) << minimum
            << QRect(1280, 0, 530, 430);
        QTest::newRow("past the right edge")
            << QRect(900, 50, 530, 430) << screen << minimum << QRect(750, 50, 530, 430);
        QTest::newRow("a panel at the top") << QRect(50, 20, 530, 430) << QRect(0, 32, 1280, 992)
                                            << minimum << QRect(50, 32, 530, 430);
    }

    void fit() {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QRect, expected);
        QCOMPARE(tavrin::FitOnScreen(frame, available, minimum), expected);
    }
};

QTEST_MAIN(ScreenFitTest)
#include "test_screen_fit.moc"
