// The output view on screen: scrolling to the end, catching up in the event loop,
// painting only the lines on the page, the horizontal range, TAB columns, focus
// and accessibility.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "tests/window/view/ShownOutputView.h"
#include "window/view/OutputView.h"
#include "window/view/OutputViewAccessible.h"

using tavrin::test::darkPixels;
using tavrin::test::Lines;
using tavrin::test::pointAt;
using tavrin::test::shownView;
using tavrin::test::textInterface;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
};

tavrin::LineStore batchOf(int lines, const char* text) {
    tavrin::LineStore batch;
    for (int i = 0; i < lines; ++i) batch.append(text);
    return batch;
}

}  // namespace

class TestOutputViewDisplay : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // As the application does (app/TavrinApplication).
        InstallOutputViewAccessibleFactory();
    }

    void scrollingToTheEndShowsTheLastLine() {
        // Only the first and the last of 1000 lines have text: each must show in its
        // own place, the first line at the top, the last one at the bottom.
        Lines lines(998, QByteArray());
        lines.prepend(QByteArray(20, 'M'));
        lines.append(QByteArray(20, 'W'));
        auto host = shownView(lines);
        QVERIFY(host);
        OutputView* view = host->get();
        const int lineHeight = QFontMetrics(view->font()).height();
        const int height = view->viewport()->height();
        QScrollBar* vertical = view->verticalScrollBar();
        QVERIFY(vertical->maximum() > 900);

        QImage image = view->viewport()->grab().toImage();
        QVERIFY(darkPixels(image) > 20);
        QCOMPARE(darkPixels(image.copy(0, 2 * lineHeight, image.width(), height - 2 * lineHeight)),
                 0);

        vertical->setValue(vertical->maximum());
        image = view->viewport()->grab().toImage();
        QVERIFY(darkPixels(image) > 20);
        QCOMPARE(darkPixels(image.copy(0, 0, image.width(), height - 2 * lineHeight)), 0);

        vertical->setValue(vertical->maximum() / 2);
        QCOMPARE(darkPixels(view->viewport()->grab().toImage()), 0);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(vertical->value(), vertical->maximum());
        image = view->viewport()->grab().toImage();
        QVERIFY(darkPixels(image) > 20);
        QCOMPARE(darkPixels(image.copy(0, 0, image.width(), height - 2 * lineHeight)), 0);
    }

    void displayCatchesUpInTheEventLoop() {
        auto host = shownView({});
        QVERIFY(host);
        OutputView* view = host->get();
        for (int i = 0; i < 500; ++i) view->appendLine("line");
        QCoreApplication::processEvents();
        QVERIFY(view->verticalScrollBar()->maximum() > 400);
        view->clear();
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    }

    // A listing arrives below the page: lines added there leave the page unpainted
    // (painting it costs the GUI thread a layout of every visible line), lines added
    // on the page are painted, and an empty batch changes nothing.
    void onlyLinesOnThePageArePainted() {
        auto host = shownView({});
        QVERIFY(host);
        OutputView* view = host->get();
        const int page = view->viewport()->height() / QFontMetrics(view->font()).height();
        PaintCounter paints(view->viewport());
        const auto settle = [] { QTest::qWait(30); };
        // Lines no wider than the first, so that no column moves and repaints.
        view->appendLines(batchOf(1, "on the page"));
        settle();
        paints.count = 0;
        view->appendLines(batchOf(2, "on the page"));
        settle();
        QVERIFY(paints.count > 0);

        view->appendLines(batchOf(page, "below"));
        settle();
        paints.count = 0;
        QSignalSpy changed(view, &OutputView::lineCountChanged);
        for (int i = 0; i < 5; ++i) {
            view->appendLines(batchOf(100, "below"));
            settle();
        }
        view->appendLines(tavrin::LineStore());
        settle();
        QCOMPARE(paints.count, 0);
        QCOMPARE(changed.count(), 5);
        QVERIFY(view->verticalScrollBar()->maximum() >= 500);

        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        settle();
        paints.count = 0;
        view->appendLines(batchOf(1, "below"));
        settle();
        QVERIFY(paints.count > 0);

        paints.count = 0;
        view->clear();
        settle();
        QVERIFY(paints.count > 0);
    }

    void horizontalRange_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short lines") << Lines{"a", "bb", "c\td"} << false;
        QTest::newRow("one wide line") << Lines{"a", QByteArray(400, 'W'), "b"} << true;
        QTest::newRow("wide by TABs") << Lines{"a" + QByteArray(60, '\t') + "b"} << true;
        QTest::newRow("wide line first") << Lines{QByteArray(400, 'x'), "short"} << true;
    }
    void horizontalRange() {
        QFETCH(Lines, lines);
        QFETCH(bool, scrolls);
        auto host = shownView(lines);
        QVERIFY(host);
        OutputView* view = host->get();
        QCOMPARE(view->horizontalScrollBar()->maximum() > 0, scrolls);
        view->clear();
        QCoreApplication::processEvents();
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    }

    void wideLinesScrollInsteadOfWrapping() {
        // The last characters of a long line come into view when scrolled right.
        QByteArray line(300, ' ');
        line += "WWWW";
        auto host = shownView({line});
        QVERIFY(host);
        OutputView* view = host->get();
        QCOMPARE(darkPixels(view->viewport()->grab().toImage()), 0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        QVERIFY(darkPixels(view->viewport()->grab().toImage()) > 10);
    }

    void tabsKeepColumns() {
        auto host = shownView({"a\tX", "abcd\tX", "\tX"});
        QVERIFY(host);
        OutputView* view = host->get();
        QAccessibleTextInterface* text = textInterface(*view);
        QVERIFY(text);
        // Offsets of the X in each line (one character per line break before it).
        const int first = text->characterRect(2).left();
        QCOMPARE(text->characterRect(4 + 5).left(), first);
        QCOMPARE(text->characterRect(4 + 7 + 1).left(), first);
        const qreal abcd = QFontMetricsF(view->font()).horizontalAdvance(QStringLiteral("abcd"));
        QVERIFY(first - text->characterRect(0).left() > abcd);
    }

    void focusAndAccessibility() {
        auto host = shownView({"one", "two"});
        QVERIFY(host);
        OutputView* view = host->get();
        QCOMPARE(view->focusPolicy(), Qt::ClickFocus);
        QVERIFY(QTest::qWaitForWindowActive(&host->window()));
        QVERIFY(!view->hasFocus());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointAt(*view, 1));
        QVERIFY(view->hasFocus());
        view->setAccessibleName(QStringLiteral("Listing"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Listing"));
        QVERIFY(accessible->state().readOnly);
        QVERIFY(accessible->state().multiLine);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 7);
        QCOMPARE(text->text(0, 7), QStringLiteral("one\ntwo"));
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("two"));
        QCOMPARE(start, 4);
        QCOMPARE(end, 7);
        QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("one"));
        text->setSelection(0, 2, 5);
        QCOMPARE(view->selectedText(), QStringLiteral("e\nt"));
    }
};

QTEST_MAIN(TestOutputViewDisplay)
#include "test_outputview_display.moc"
