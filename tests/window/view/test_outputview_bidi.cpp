// Names in right-to-left scripts, and names holding bidirectional controls, never
// move the columns of a line: each TAB-separated field stays in its own place, left
// to right in column order, on screen; the controls show as visible marks while the
// stored bytes (and what Copy takes) keep them. So do the characters that draw
// nothing, and a pile of combining marks stays within its own line.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <limits>
#include <memory>

#include "window/view/OutputView.h"
#include "window/view/OutputViewAccessible.h"

namespace {

int darkPixels(const QImage& image, int fromX, int toX, int fromY = 0, int toY = 1 << 30) {
    int count = 0;
    for (int y = std::max(0, fromY); y < std::min(image.height(), toY); ++y) {
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++count;
        }
    }
    return count;
}

// A view of `lines` (black on white) in a shown window, and its viewport painted.
struct Painted {
    QWidget window;
    OutputView* view = nullptr;
    QImage image;
};

std::unique_ptr<Painted> paint(const QStringList& lines) {
    auto painted = std::make_unique<Painted>();
    painted->view = new OutputView(&painted->window);
    QPalette palette = painted->view->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    painted->view->setPalette(palette);
    painted->view->setGeometry(0, 0, 400, 160);
    painted->window.resize(400, 160);
    for (const QString& line : lines) {
        const QByteArray bytes = line.toUtf8();
        painted->view->appendLine({bytes.constData(), std::size_t(bytes.size())});
    }
    painted->window.show();
    if (!QTest::qWaitForWindowExposed(&painted->window)) return nullptr;
    QCoreApplication::processEvents();
    painted->image = painted->view->viewport()->grab().toImage();
    return painted;
}

// The right edge of the ink in `image`, -1 when there is none.
int inkRight(const QImage& image) {
    for (int x = image.width() - 1; x >= 0; --x) {
        if (darkPixels(image, x, x + 1) > 0) return x;
    }
    return -1;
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

    // A character that draws nothing is painted as a mark: "zw<U+200B>sp" is wider
    // on screen than "zwsp", by the width of the mark a direction control gets.
    void invisibleCharactersPaintAMark_data() {
        QTest::addColumn<QString>("invisible");
        QTest::newRow("zero width space") << QStringLiteral(u"\u200B");
        QTest::newRow("zero width joiner") << QStringLiteral(u"\u200D");
        QTest::newRow("word joiner") << QStringLiteral(u"\u2060");
        QTest::newRow("byte order mark") << QStringLiteral(u"\uFEFF");
        QTest::newRow("soft hyphen") << QStringLiteral(u"\u00AD");
        QTest::newRow("language tag") << QStringLiteral(u"\U000E0001");
    }

    void invisibleCharactersPaintAMark() {
        QFETCH(QString, invisible);
        const auto plain = paint({QStringLiteral("zwsp")});
        const auto hidden = paint({QStringLiteral("zw") + invisible + QStringLiteral("sp")});
        const auto control = paint({QStringLiteral(u"zw\u200Esp")});
        QVERIFY(plain && hidden && control);
        QVERIFY2(inkRight(hidden->image) > inkRight(plain->image),
                 qPrintable(QStringLiteral("ink ends at %1 as without it (%2)")
                                .arg(inkRight(hidden->image))
                                .arg(inkRight(plain->image))));
        QCOMPARE(inkRight(hidden->image), inkRight(control->image));
        QCOMPARE(hidden->view->lineText(0),
                 QStringLiteral("zw") + invisible + QStringLiteral("sp"));
    }

    // Nine accents on one letter paint nothing above the letter's own line; the
    // line keeps them all (Copy takes them).
    void combiningMarksStayInTheirLine() {
        const QString piled = QStringLiteral("e") + QString(9, QChar(0x0301)) + QStringLiteral("x");
        const auto painted = paint({QStringLiteral(" "), piled});
        QVERIFY(painted);
        const int top = painted->view->characterRect({1, 0}).top();
        QVERIFY(top > 0);
        QVERIFY(darkPixels(painted->image, 0, painted->image.width(), top, top + 100) > 0);
        QCOMPARE(darkPixels(painted->image, 0, painted->image.width(), 0, top), 0);
        QCOMPARE(painted->view->lineText(1), piled);
        QCOMPARE(painted->view->text("\n"), " \n" + piled.toUtf8() + '\n');
    }
};

QTEST_MAIN(BidiTest)
#include "test_outputview_bidi.moc"
