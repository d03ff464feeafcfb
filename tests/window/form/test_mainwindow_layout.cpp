// The main window's geometry over desktop fonts and window sizes: nothing overlaps,
// every control is at least its size hint and wholly inside the window, the check
// group's boxes stand below its caption, and the window grows with the font.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <memory>

#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

// The window's own controls, siblings in its client area.
const QStringList kControls{"tavMemo1",  "tavDirectoryEdit1", "tavDirectoryEdit1Button",
                            "tavLabel1", "tavList",           "tavCopy",
                            "tavAbout",  "tavQuit",           "tavCheckGroup2",
                            "tavLabel2", "tavComboBox1",      "tavCheckBox1"};

QString describe(const QString& name, const QWidget* widget) {
    return QStringLiteral("%1 is %2x%3, its size hint %4x%5")
        .arg(name)
        .arg(widget->width())
        .arg(widget->height())
        .arg(widget->sizeHint().width())
        .arg(widget->sizeHint().height());
}

// A font as a desktop sets it: family and point size, or the toolkit's default.
struct DesktopFont {
    QString family;  // empty: the toolkit's default font
    qreal pointSize = 0;
};

}  // namespace

Q_DECLARE_METATYPE(DesktopFont)

class MainWindowLayoutTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    QFont defaultFont_;

    // Sets the application font; false (with the reason) when the font is missing.
    bool useFont(const DesktopFont& font, QString* missing) {
        if (font.family.isEmpty()) {
            QApplication::setFont(defaultFont_);
            return true;
        }
        if (!QFontDatabase::families().contains(font.family)) {
            *missing = font.family + QStringLiteral(" is not installed");
            return false;
        }
        QFont f(font.family);
        f.setPointSizeF(font.pointSize);
        QApplication::setFont(f);
        return true;
    }

    void showForm() {
        openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Every invariant of the arrangement, for the window as it stands.
    void checkArrangement() {
        QWidget* form = form_.get();
        const QRect window(QPoint(0, 0), form->size());
        std::vector<std::pair<QString, QRect>> rects;
        for (const QString& name : kControls) {
            auto* widget = form->findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            const QRect rect = tavrin::test::ClientRect(form, widget);
            QVERIFY2(
                window.contains(rect),
                qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 is cut by the window's edge (%6x%7)")
                               .arg(name)
                               .arg(rect.x())
                               .arg(rect.y())
                               .arg(rect.width())
                               .arg(rect.height())
                               .arg(window.width())
                               .arg(window.height())));
            if (name == QStringLiteral("tavMemo1")) {
                QVERIFY2(widget->height() >= widget->minimumSizeHint().height(),
                         qPrintable(describe(name, widget)));
            } else if (name == QStringLiteral("tavCheckGroup2")) {
                // Its size hint is its boxes in one row; narrower, they wrap (below).
                QVERIFY2(widget->height() >= widget->sizeHint().height(),
                         qPrintable(describe(name, widget)));
            } else {
                QVERIFY2(widget->width() >= widget->sizeHint().width() &&
                             widget->height() >= widget->sizeHint().height(),
                         qPrintable(describe(name, widget)));
            }
            for (const auto& [otherName, other] : rects) {
                QVERIFY2(!rect.intersects(other),
                         qPrintable(name + QStringLiteral(" overlaps ") + otherName));
            }
            rects.emplace_back(name, rect);
        }
        // The listing and the status bar share one pixel row, as designed; nothing
        // else reaches the status bar.
        const QRect bar =
            tavrin::test::ClientRect(form, form->findChild<QStatusBar*>("tavStatusBar"));
        for (const auto& [name, rect] : rects) {
            const int allowed = name == QStringLiteral("tavMemo1") ? bar.top() : bar.top() - 1;
            QVERIFY2(rect.bottom() <= allowed,
                     qPrintable(name + QStringLiteral(" reaches the status bar")));
        }

        // The check boxes: under the caption, inside the frame, whole, in reading
        // order (left to right, then row after row), none over another.
        auto* group = form->findChild<QGroupBox*>("tavCheckGroup2");
        const QList<QCheckBox*> items = group->findChildren<QCheckBox*>();
        QCOMPARE(items.size(), 4);
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCheckBox* item = items[i];
            QVERIFY2(group->contentsRect().contains(item->geometry()),
                     qPrintable(item->text() + QStringLiteral(" is not inside the group's frame")));
            QVERIFY2(item->width() >= item->sizeHint().width() &&
                         item->height() >= item->sizeHint().height(),
                     qPrintable(describe(item->text(), item)));
            if (i == 0) continue;
            const QRect previous = items[i - 1]->geometry();
            QVERIFY2(previous.right() < item->geometry().left() ||
                         previous.bottom() < item->geometry().top(),
                     qPrintable(items[i - 1]->text() + QStringLiteral(" is not before ") +
                                item->text()));
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(
                    !items[j]->geometry().intersects(item->geometry()),
                    qPrintable(items[j]->text() + QStringLiteral(" overlaps ") + item->text()));
        }

        // The minimum size keeps all this: the window is never below it.
        QVERIFY(form->width() >= form->minimumWidth());
        QVERIFY(form->height() >= form->minimumHeight());
    }

  private slots:
    void initTestCase() { defaultFont_ = QApplication::font(); }

    void cleanup() {
        closeWindow();
        QApplication::setFont(defaultFont_);
    }

    void fontsAndSizes_data() {
        QTest::addColumn<DesktopFont>("font");
        QTest::addColumn<QSize>("size");  // empty: as the window opens
        const std::vector<std::pair<const char*, DesktopFont>> fonts{
            {"toolkit default", {}},
            {"Cantarell 11 (GNOME)", {QStringLiteral("Cantarell"), 11}},
            {"Cantarell 13.75 (Large Text)", {QStringLiteral("Cantarell"), 13.75}},
            {"DejaVu Sans 14", {QStringLiteral("DejaVu Sans"), 14}},
        };
        const std::vector<std::pair<const char*, QSize>> sizes{
            {"as opened", QSize()},
            {"larger", QSize(1000, 750)},
            {"smaller than the minimum", QSize(200, 150)},
        };
        for (const auto& [fontName, font] : fonts) {
            for (const auto& [sizeName, size] : sizes)
                QTest::addRow("%s, %s", fontName, sizeName) << font << size;
        }
    }

    void fontsAndSizes() {
        QFETCH(DesktopFont, font);
        QFETCH(QSize, size);
        QString missing;
        if (!useFont(font, &missing)) QSKIP(qPrintable(missing));
        showForm();
        if (!font.family.isEmpty()) QCOMPARE(QFontInfo(form_->font()).family(), font.family);
        if (size.isValid()) {
            form_->resize(size);
            QTRY_COMPARE(form_->size(), size.expandedTo(form_->minimumSize()));
        }
        checkArrangement();
    }

    // Large text on a small screen, in every language the build has a catalogue
    // for: the window fits the screen's width, its frame included, every control
    // whole; the "Additional Options" wrap where one row would not fit, and the
    // buttons end near the right edge. 960 is a 1920-pixel screen at
    // QT_SCALE_FACTOR=2.
    void fitsSmallScreens_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("screenWidth");
        QStringList languages{QStringLiteral("en")};
        for (const QString& file :
             QDir(catalogueFolder()).entryList({QStringLiteral("tavrin-utility_*.qm")})) {
            languages << file.mid(int(qstrlen("tavrin-utility_"))).chopped(int(qstrlen(".qm")));
        }
        QVERIFY(languages.contains(QStringLiteral("de")));
        for (const QString& language : languages) {
            for (const int width : {1024, 960})
                QTest::addRow("%s, DejaVu Sans 14, %d pixels", qPrintable(language), width)
                    << language << width;
        }
    }

    void fitsSmallScreens() {
        QFETCH(QString, language);
        QFETCH(int, screenWidth);
        QString missing;
        if (!useFont({QStringLiteral("DejaVu Sans"), 14}, &missing)) QSKIP(qPrintable(missing));
        QVERIFY2(useLanguage(language), qPrintable(language));
        showForm();
        // A window manager's frame: a few pixels a side.
        constexpr int kFrame = 2 * 5;
        QVERIFY2(
            form_->minimumWidth() + kFrame <= screenWidth,
            qPrintable(QStringLiteral("the window needs %1 pixels").arg(form_->minimumWidth())));
        form_->resize(screenWidth - kFrame, 600 - 40);
        QTRY_COMPARE(form_->width(), screenWidth - kFrame);
        checkArrangement();
        const QRect copy =
            tavrin::test::ClientRect(form_.get(), form_->findChild<QWidget*>("tavCopy"));
        QVERIFY2(form_->width() - 1 - copy.right() <= 30,
                 qPrintable(QString::number(copy.right())));
    }

    // At the toolkit's default font the window opens at its designed size, only as
    // much wider as the check group's four boxes need.
    void defaultFontKeepsTheDesignedSize() {
        showForm();
        const int groupWidth =
            form_->findChild<QGroupBox*>("tavCheckGroup2")->minimumSizeHint().width();
        QCOMPARE(form_->size(), QSize(std::max(530, 10 + groupWidth + 10), 400));
    }

    // A font change while the window is up: the window grows to keep everything
    // whole, and shrinks back its minimum when the font does.
    void fontChangeWhileShown_data() {
        QTest::addColumn<DesktopFont>("font");
        QTest::newRow("Cantarell 13.75") << DesktopFont{QStringLiteral("Cantarell"), 13.75};
        QTest::newRow("DejaVu Sans 14") << DesktopFont{QStringLiteral("DejaVu Sans"), 14};
    }

    void fontChangeWhileShown() {
        QFETCH(DesktopFont, font);
        showForm();
        const QSize before = form_->minimumSize();
        QString missing;
        if (!useFont(font, &missing)) QSKIP(qPrintable(missing));
        QTRY_VERIFY(form_->minimumWidth() > before.width());
        QTRY_VERIFY(form_->width() >= form_->minimumWidth());
        checkArrangement();
        QApplication::setFont(defaultFont_);
        QTRY_COMPARE(form_->minimumSize(), before);
    }
};

QTEST_MAIN(MainWindowLayoutTest)
#include "test_mainwindow_layout.moc"
