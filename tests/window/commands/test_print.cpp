// The listing on pages: Export as PDF and Print (to a PDF file through the print
// dialog) give a paginated table whose every page names the folder and the date at
// its top, repeats the columns' names and says its number at its foot, with every
// entry on one row (a long field cut in the middle); a page range prints those
// pages; a long export runs without holding the window and is cancelled leaving
// nothing behind. Read back with poppler's pdfinfo and pdftotext.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "tests/support/GapMeter.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/ListingCommands.h"
#include "window/view/OutputView.h"

namespace {

constexpr int kFiles = 150;
const QString kLongName = QString(240, QLatin1Char('n')) + QStringLiteral(".txt");

tavrin::test::ProgramResult poppler(const char* tool, std::vector<std::string> arguments) {
    tavrin::test::ProgramRun run;
    run.program = std::string("/usr/bin/") + tool;
    run.arguments = std::move(arguments);
    return tavrin::test::RunProgram(run);
}

bool havePoppler() {
    return QFile::exists(QStringLiteral("/usr/bin/pdftotext")) &&
           QFile::exists(QStringLiteral("/usr/bin/pdfinfo"));
}

int pageCount(const std::string& pdf) {
    const QString info = QString::fromStdString(poppler("pdfinfo", {pdf}).out);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of each page.
QStringList pagesOf(const std::string& pdf) {
    QStringList pages =
        QString::fromStdString(poppler("pdftotext", {"-layout", pdf, "-"}).out).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

}  // namespace

class PrintTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;
    std::unique_ptr<tavrin::test::TestTree> out_;

    tavrin::ListingCommands* commands() const {
        return form_->findChild<tavrin::ListingCommands*>();
    }
    void trigger(const char* action) { form_->findChild<QAction*>(action)->trigger(); }

    // What every page must show: the folder and a date at the top, the columns'
    // names, "Page k of N" at the foot; and every entry once in all.
    void checkPages(const std::string& pdf, int firstPage, int pagesInAll) {
        const QStringList pages = pagesOf(pdf);
        QCOMPARE(pages.size(), pageCount(pdf));
        const QRegularExpression date(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QString& page = pages[i];
            QVERIFY2(page.contains(QStringLiteral("Listing of ") +
                                   QString::fromStdString(tree_->root())),
                     qPrintable(page.left(300)));
            QVERIFY(page.contains(date));
            for (const char* name : {"Name", "Full Path", "Size", "Modified"})
                QVERIFY2(page.contains(QString::fromLatin1(name)), name);
            QVERIFY2(
                page.contains(QStringLiteral("Page %1 of %2").arg(firstPage + i).arg(pagesInAll)),
                qPrintable(page.right(200)));
        }
    }

  private slots:
    void initTestCase() {
        if (!havePoppler())
            QFAIL("pdfinfo and pdftotext are not installed (poppler-utils: scripts/setup.sh test)");
    }

    void init() {
        tree_ = std::make_unique<tavrin::test::TestTree>();
        for (int i = 0; i < kFiles; ++i)
            tree_->file("file-" + std::to_string(1000 + i) + ".txt", i);
        tree_->file(kLongName.toStdString(), 1);
        out_ = std::make_unique<tavrin::test::TestTree>();
        openWindow();
        for (int i = 0; i < 3; ++i) option(i)->setChecked(true);
        listFolder(QString::fromStdString(tree_->root()));
    }

    void cleanup() {
        closeWindow();
        out_.reset();
        tree_.reset();
    }

    void exportAsPdf() {
        tavrin::test::SaveDialogAnswer dialogs;
        dialogs.path = QString::fromStdString(out_->path("listing.pdf"));
        trigger("exportPdfAction");
        QCOMPARE(dialogs.seen.size(), std::size_t(1));
        QCOMPARE(dialogs.seen[0].title, QStringLiteral("Export as PDF"));
        QCOMPARE(dialogs.seen[0].types, QStringList{"PDF document (*.pdf)"});
        QCOMPARE(dialogs.seen[0].name, QFileInfo(QString::fromStdString(tree_->root())).fileName() +
                                           QStringLiteral(" listing.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(!commands()->isWorking(), 60000);
        QCOMPARE(boxCaptions(), QStringList{"Listing Complete"});
        QCOMPARE(statusText(), QStringLiteral("PDF saved to \"%1\"").arg(dialogs.path));
        const std::string pdf = out_->path("listing.pdf");
        const int pages = pageCount(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        checkPages(pdf, 1, pages);
        const QString all = pagesOf(pdf).join(QChar('\n'));
        for (int i = 0; i < kFiles; ++i)
            QCOMPARE(all.count(QStringLiteral("file-%1.txt").arg(1000 + i)), 2);  // name, path
        // The long name: one row, cut in its middle.
        QVERIFY(all.contains(QStringLiteral("\u2026")));
        QVERIFY(!all.contains(kLongName));
        QCOMPARE(QDir(QString::fromStdString(out_->root())).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"listing.pdf"});
    }

    // Print through the print dialog (a PDF file as the printer): all pages, or a
    // range of them.
    void printToFile_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("every page") << 0 << 0;
        QTest::newRow("page 2 alone") << 2 << 2;
    }

    void printToFile() {
        QFETCH(int, from);
        QFETCH(int, to);
        const std::string pdf = out_->path("printed.pdf");
        int dialogsSeen = 0;
        tavrin::SetDialogHandler([&](QDialog& dialog) {
            ++dialogsSeen;
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print) return int(QDialog::Rejected);
            QPrinter* printer = print->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf));
            if (from > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(from, to);
            }
            return int(QDialog::Accepted);
        });
        trigger("printListingAction");
        tavrin::SetDialogHandler({});
        QCOMPARE(dialogsSeen, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!commands()->isWorking(), 60000);
        QCOMPARE(boxCaptions(), QStringList{"Listing Complete"});
        QCOMPARE(statusText(),
                 QStringLiteral("Listing printed on \"%1\"").arg(QString::fromStdString(pdf)));
        if (from == 0) {
            const int pages = pageCount(pdf);
            QVERIFY(pages >= 3);
            checkPages(pdf, 1, pages);
        } else {
            QCOMPARE(pageCount(pdf), 1);
            const QString page = pagesOf(pdf).value(0);
            QVERIFY(page.contains(QRegularExpression(QStringLiteral("Page 2 of \\d+"))));
        }
    }

    // A hundred thousand lines: the export runs while the window answers, and
    // Cancel (the status bar's button, or Esc's action) ends it with nothing
    // written, no temporary file left; the button goes with the job.
    void cancelLongExport_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Cancel button") << true;
        QTest::newRow("Esc") << false;
    }

    void cancelLongExport() {
        QFETCH(bool, byButton);
        OutputView view;
        QStatusBar bar;
        tavrin::ListingCommands commands(&view);
        commands.setStatusBar(&bar);
        for (int i = 0; i < 100000; ++i)
            view.appendLine("entry-" + std::to_string(i) + "-with-a-name-of-some-length.txt");
        tavrin::test::SaveDialogAnswer dialogs;
        dialogs.path = QString::fromStdString(out_->path("long.pdf"));
        auto* button = view.findChild<QToolButton*>(QStringLiteral("jobCancelButton"));
        auto* esc = view.findChild<QAction*>(QStringLiteral("cancelJobAction"));
        QVERIFY(button && esc);
        QVERIFY(!esc->isEnabled());
        QCOMPARE(esc->shortcut(), QKeySequence(Qt::Key_Escape));
        tavrin::test::GapMeter meter;
        commands.exportPdf();
        QVERIFY(commands.isWorking());
        QTRY_VERIFY_WITH_TIMEOUT(commands.statusText().contains(QStringLiteral(" page ")), 60000);
        QCOMPARE(button->parent(), &bar);
        QVERIFY(!button->isHidden());
        QVERIFY(esc->isEnabled());
        if (byButton) {
            button->click();
        } else {
            esc->trigger();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!commands.isWorking(), 60000);
        QVERIFY(button->isHidden());
        QVERIFY(!esc->isEnabled());
        QCOMPARE(commands.statusText(),
                 QStringLiteral("Cancelled: nothing was written to \"%1\"").arg(dialogs.path));
        QVERIFY2(meter.longest() <= tavrin::test::kAllowedGapMs,
                 qPrintable(QStringLiteral("the window stopped for %1 ms").arg(meter.longest())));
        QVERIFY(QDir(QString::fromStdString(out_->root()))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
};

QTEST_MAIN(PrintTest)
#include "test_print.moc"
