// Names in right-to-left scripts, and names holding bidirectional controls, never
// move the columns of a line: each TAB-separated field stays in its own place, left
// to right in column order, on screen; the controls show as visible marks while the
// stored bytes (and what Copy takes) keep them.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <limits>
#include <memory>

#include "window/view/OutputView.h"
#include "window/view/OutputViewAccessible.h"

namespace {

int darkPixels(const QImage& image, int fromX, int toX) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++count;
        }
    }
    return count;
}

}  // namespace

class BidiTest : public QObject {
    Q_OBJECT

  private slots:
    // As the application does (app/TavrinApplication).
    void initTestCase() { InstallOutputViewAccessibleFactory(); }

    void fieldsStayInColumnOrder_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("Arabic name, size, date") << QStringLiteral(
            "\u0645\u0644\u0641 \u0639\u0631\u0628\u064a.txt\t1536\t2012-05-04 09:07");
        QTest::newRow("Hebrew folder and its path") << QStringLiteral(
            "\u05ea\u05d9\u05e7\u05d9\u05d9\u05d4/\t/tmp/\u05ea\u05d9\u05e7\u05d9\u05d9\u05d4\t-");
        QTest::newRow("Arabic, Hebrew, number")
            << QStringLiteral("\u0639\u0631\u0628\u064a\t\u05e2\u05d1\u05e8\u05d9\u05ea\t123");
        QTest::newRow("right-to-left override in a name")
            << QStringLiteral("abc\u202edef.txt\t42\t2012-05-04 09:07");
        QTest::newRow("override, embedding and isolate left open")
            << QStringLiteral("x\u202b\u2067\u05d0\u05d1\t\u202dy\u200fz\t\u2066w");
    }

    void fieldsStayInColumnOrder() {
        QFETCH(QString, line);
        QWidget window;
        auto* view = new OutputView(&window);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        view->setPalette(palette);
        view->setGeometry(0, 0, 900, 120);
        window.resize(900, 120);
        const QByteArray bytes = line.toUtf8();
        view->appendLine({bytes.constData(), std::size_t(bytes.size())});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();

        // Where each field's characters are laid out, in viewport pixels.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible && accessible->textInterface());
        QAccessibleTextInterface* text = accessible->textInterface();
        struct Span {
            int left = std::numeric_limits<int>::max();
            int right = std::numeric_limits<int>::min();
            bool rightToLeftLetters = false;
            std::vector<int> lefts;  // of each character, in stored order
        };
        std::vector<Span> fields(1);
        for (int i = 0; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char('\t')) {
                fields.emplace_back();
                continue;
            }
            const QRect global = text->characterRect(i);
            const int a = view->viewport()->mapFromGlobal(global.topLeft()).x();
            const int b = a + global.width();
            Span& field = fields.back();
            field.left = std::min({field.left, a, b});
            field.right = std::max({field.right, a, b});
            field.lefts.push_back(std::min(a, b));
            const char16_t u = line.at(i).unicode();
            if (u >= 0x0590 && u <= 0x08FF) field.rightToLeftLetters = true;
        }
        // A field without right-to-left letters reads left to right, character by
        // character: neither a control in it nor a neighbouring field turns it.
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (fields[k].rightToLeftLetters) continue;
            QVERIFY2(std::is_sorted(fields[k].lefts.begin(), fields[k].lefts.end()),
                     qPrintable(QStringLiteral("field %1 is not laid out left to right").arg(k)));
        }
        const QImage image = view->viewport()->grab().toImage();
        for (std::size_t k = 0; k < fields.size(); ++k) {
            QVERIFY2(darkPixels(image, fields[k].left, fields[k].right) > 0,
                     qPrintable(QStringLiteral("no ink in field %1").arg(k)));
            if (k + 1 < fields.size()) {
                QVERIFY2(
                    fields[k].right <= fields[k + 1].left,
                    qPrintable(QStringLiteral("field %1 (%2..%3) is not left of field %4 (%5..%6)")
                                   .arg(k)
                                   .arg(fields[k].left)
                                   .arg(fields[k].right)
                                   .arg(k + 1)
                                   .arg(fields[k + 1].left)
                                   .arg(fields[k + 1].right)));
                // Nothing painted between two fields but the TAB's blank.
                QCOMPARE(darkPixels(image, fields[k].right + 1, fields[k + 1].left - 1), 0);
            }
        }
        // The stored line, and what Copy takes, keep every byte.
        QCOMPARE(view->lineText(0), line);
        QCOMPARE(view->text("\n"), bytes + '\n');
    }
};

QTEST_MAIN(BidiTest)
#include "test_outputview_bidi.moc"
