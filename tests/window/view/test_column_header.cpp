// The header above a listing of more than names: its texts per column set, in
// English and German; a dragged separator widens its column and moves the fields
// after it; a double click on it fits the column; a long name is cut at the cap with
// "…" on screen while Copy gives it whole; sizes end at the same x; scrolled right,
// the name column stays at the left edge; the header's menu fits columns; screen
// readers hear the columns' names.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/view/ColumnHeader.h"
#include "window/view/OutputView.h"
#include "window/view/OutputViewAccessible.h"

namespace {

// A name far wider than the cap of a 900-pixel window.
const std::string kLongName = std::string(150, 'w') + ".txt";

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(int& paints) : paints_(paints) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_;
        return false;
    }

  private:
    int& paints_;
};

}  // namespace

class ColumnHeaderTest : public QObject, public tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;

    tavrin::ColumnHeader* header() const {
        return form_->findChild<tavrin::ColumnHeader*>(QStringLiteral("listingHeader"));
    }
    // Ticks the options `path`, `size` and `date` as given, lists the tree.
    void list(bool path, bool size, bool date) {
        option(0)->setChecked(path);
        option(1)->setChecked(size);
        option(2)->setChecked(date);
        listFolder(QString::fromStdString(tree_->root()));
        QTRY_COMPARE(listing()->lineCount(), 3);
        QCoreApplication::processEvents();  // the fields measured
    }
    qsizetype lineOf(const QString& name) const {
        const QStringList lines = listedLines();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(name + QLatin1Char('\t'))) return i;
        return -1;
    }
    // The viewport x where field `field` of line `line` starts and where it ends.
    int fieldLeft(qsizetype line, int field) const {
        const QString text = listing()->lineText(line);
        qsizetype at = 0;
        for (int f = 0; f < field; ++f) at = text.indexOf(QLatin1Char('\t'), at) + 1;
        return listing()->characterRect({line, at}).left();
    }
    int fieldRight(qsizetype line, int field) const {
        const QString text = listing()->lineText(line);
        qsizetype end = -1;
        for (int f = 0; f <= field; ++f) end = text.indexOf(QLatin1Char('\t'), end + 1);
        if (end < 0) end = text.size();
        return listing()->characterRect({line, end - 1}).right();
    }
    // The header's x of the separator after `column`.
    int separatorX(int column) const { return qRound(header()->sectionSpan(column).second); }

  private slots:
    void initTestCase() { InstallOutputViewAccessibleFactory(); }

    void init() {
        tree_ = std::make_unique<tavrin::test::TestTree>();
        tree_->file("a.txt", 5);
        tree_->file("b.bin", 12345678);
        tree_->file(kLongName, 7);
        openWindow();
        form_->resize(900, 600);
        QCoreApplication::processEvents();
    }
    void cleanup() {
        closeWindow();
        tree_.reset();
    }

    void namesTheColumnsInTheWindowsLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("path");
        QTest::addColumn<bool>("size");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("names alone: no header") << "en" << false << false << false << QStringList();
        QTest::newRow("size") << "en" << false << true << false << QStringList{"Name", "Size"};
        QTest::newRow("every box")
            << "en" << true << true << true << QStringList{"Name", "Full Path", "Size", "Modified"};
        QTest::newRow("German") << "de" << true << true << true
                                << QStringList{"Name", QStringLiteral("Vollständiger Pfad"),
                                               QStringLiteral("Größe"), "Geändert"};
    }
    void namesTheColumnsInTheWindowsLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, path);
        QFETCH(bool, size);
        QFETCH(bool, date);
        QFETCH(QStringList, names);
        closeWindow();
        QVERIFY(useLanguage(language));
        openWindow();
        list(path, size, date);
        QCOMPARE(header()->names(), names);
        QCOMPARE(header()->isVisible(), !names.isEmpty());
        // The listing's context menu offers to fit the columns only with a header.
        auto* fitAll = listing()->findChild<QAction*>(QStringLiteral("fitAllColumnsViewAction"));
        QVERIFY(fitAll && listing()->actions().contains(fitAll));
        QCOMPARE(fitAll->isVisible(), !names.isEmpty());
        if (names.isEmpty()) return;
        // Above the lines, each name where its column's fields start.
        QVERIFY(header()->geometry().bottom() <
                listing()->viewport()->mapTo(listing(), QPoint(0, 0)).y());
        const qsizetype line = lineOf(QStringLiteral("a.txt"));
        QVERIFY(qAbs(header()->sectionSpan(0).first + tavrin::kListingLeftMargin -
                     fieldLeft(line, 0)) <= 1);
    }

    // To assistive technology: a grouping named for the listing's columns, a child
    // a column, of role ColumnHeader, named as shown and where its section is.
    void screenReadersHearTheColumnsNames() {
        list(true, true, false);
        QAccessibleInterface* header = QAccessible::queryAccessibleInterface(this->header());
        QVERIFY(header);
        QCOMPARE(header->role(), QAccessible::Grouping);
        QCOMPARE(header->text(QAccessible::Name), QStringLiteral("Columns of the listing"));
        QCOMPARE(header->childCount(), 3);
        QStringList names;
        for (int i = 0; i < header->childCount(); ++i) {
            QAccessibleInterface* section = header->child(i);
            QVERIFY(section && section->isValid());
            QCOMPARE(section->role(), QAccessible::ColumnHeader);
            QCOMPARE(section->parent(), header);
            QCOMPARE(header->indexOfChild(section), i);
            names << section->text(QAccessible::Name);
            const QRect box = section->rect();
            QVERIFY(!box.isEmpty());
            QCOMPARE(header->childAt(box.center().x(), box.center().y()), section);
        }
        QCOMPARE(names, (QStringList{"Name", "Full Path", "Size"}));
        // A listing of names alone: no columns to tell.
        list(false, false, false);
        QCOMPARE(header->childCount(), 0);
    }

    void aLongNameIsCutAtTheCapWhileCopyGivesItWhole() {
        list(false, true, true);
        const qsizetype line = lineOf(QString::fromStdString(kLongName));
        const qreal cap = tavrin::kColumnCapShare * listing()->viewport()->width();
        QVERIFY(header()->columnWidth(0) <= cap + 0.5);
        // The size column starts after the cap, not after the long name.
        QVERIFY(listing()->columnStarts().at(1) < cap + 20);
        QVERIFY(fieldRight(line, 1) < cap + 200);
        const QString shown = listing()->shownField(line, 0);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() < qsizetype(kLongName.size()));
        QVERIFY(QString::fromStdString(kLongName).startsWith(shown.chopped(1)));
        // A short name is shown whole.
        QCOMPARE(listing()->shownField(lineOf(QStringLiteral("a.txt")), 0),
                 QStringLiteral("a.txt"));
        listing()->setFocus();
        QTest::keyClick(listing(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(listing(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->text().contains(
            QString::fromStdString(kLongName) + QLatin1Char('\t') + QStringLiteral("7\t")));
        // Fitted from the listing's context menu, the name is shown whole.
        listing()->findChild<QAction*>(QStringLiteral("fitAllColumnsViewAction"))->trigger();
        QCOMPARE(listing()->shownField(line, 0), QString::fromStdString(kLongName));
    }

    void dragASeparatorAndDoubleClickToFit() {
        list(false, true, false);
        const qsizetype line = lineOf(QStringLiteral("a.txt"));
        const qreal before = header()->columnWidth(0);
        const int sizeEnd = fieldRight(line, 1);
        const int x = separatorX(0);
        const int y = header()->height() / 2;
        QTest::mousePress(header(), Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseMove(header(), QPoint(x - 60, y));
        QTest::mouseRelease(header(), Qt::LeftButton, {}, QPoint(x - 60, y));
        QVERIFY(qAbs(header()->columnWidth(0) - (before - 60)) <= 1);
        QVERIFY(qAbs(fieldRight(line, 1) - (sizeEnd - 60)) <= 1);  // the size moved with it
        // Fitted, the long name is shown whole.
        const qsizetype longLine = lineOf(QString::fromStdString(kLongName));
        QVERIFY(listing()->shownField(longLine, 0).endsWith(QChar(0x2026)));
        QTest::mouseDClick(header(), Qt::LeftButton, {}, QPoint(separatorX(0), y));
        QCOMPARE(listing()->shownField(longLine, 0), QString::fromStdString(kLongName));
        const QFontMetricsF metrics(listing()->font(), listing()->viewport());
        QVERIFY(header()->columnWidth(0) >=
                metrics.horizontalAdvance(QString::fromStdString(kLongName)) - 1);
        QVERIFY(fieldLeft(longLine, 1) > fieldRight(longLine, 0));
    }

    // Lines that widen a column move the header's sections with it: it is painted
    // again, its separator where the wider column now ends.
    void theHeaderFollowsWiderFields() {
        list(false, true, false);
        QTRY_VERIFY(header()->isVisible());
        const int separator = separatorX(1);
        int paints = 0;
        PaintCounter counter(paints);
        header()->installEventFilter(&counter);
        listing()->appendLine("x.txt\t123456789012345678901234567890");
        QTRY_VERIFY(separatorX(1) > separator);
        QTRY_VERIFY(paints > 0);
    }

    void numbersEndAtTheColumnsRightEdge() {
        list(false, true, true);
        const qsizetype small = lineOf(QStringLiteral("a.txt"));
        const qsizetype large = lineOf(QStringLiteral("b.bin"));
        QCOMPARE(fieldRight(small, 1), fieldRight(large, 1));
        QVERIFY(fieldLeft(small, 1) > fieldLeft(large, 1));
        // The date after them starts at one x.
        QCOMPARE(fieldLeft(small, 2), fieldLeft(large, 2));
    }

    void theNameColumnStaysWhenScrolledRight() {
        form_->resize(500, 600);
        list(true, true, true);
        const qsizetype line = lineOf(QStringLiteral("a.txt"));
        QScrollBar* scroll = listing()->horizontalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        const int nameX = fieldLeft(line, 0);
        scroll->setValue(scroll->maximum());
        QCoreApplication::processEvents();
        QCOMPARE(fieldLeft(line, 0), nameX);
        QVERIFY(header()->frozenWidth() > 0);
        QCOMPARE(header()->sectionSpan(0).first, 0.0);
        // A click on the frozen name puts the caret in the name.
        QTest::mouseClick(listing()->viewport(), Qt::LeftButton, {},
                          QPoint(nameX + 2, listing()->characterRect({line, 0}).center().y()));
        QCOMPARE(listing()->caretPosition().line, line);
        QVERIFY(listing()->caretPosition().column <= 1);
        // The header's menu fits every column: the long name whole.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 5),
                                header()->mapToGlobal(QPoint(10, 5)));
        QApplication::sendEvent(header(), &event);
        auto* menu = header()->findChild<QMenu*>(QStringLiteral("listingHeaderMenu"));
        QVERIFY(menu);
        QAction* fitAll = menu->findChild<QAction*>(QStringLiteral("fitAllColumnsAction"));
        QVERIFY(fitAll);
        fitAll->trigger();
        menu->close();
        const qsizetype longLine = lineOf(QString::fromStdString(kLongName));
        QCOMPARE(listing()->shownField(longLine, 0), QString::fromStdString(kLongName));
    }
};

QTEST_MAIN(ColumnHeaderTest)
#include "test_column_header.moc"
