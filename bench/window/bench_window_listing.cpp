// Times the real main window on one folder, List with every option on: from the
// click to the completion box, the longest gap between two ticks of a 10 ms timer
// on the GUI thread meanwhile, Esc to the "Listing Stopped" box, and the peak memory
// after List + Copy + Ctrl+C, the paint of the last page, of the header and of the
// page scrolled right; then find: the text of a line near the end typed into
// the find bar with the caret on the first line, to the match selected and to every
// match counted, with the longest tick gap meanwhile. With --paste (on an X display), another
// program (xclip) then reads the clipboard as UTF8_STRING and the peak memory is taken after.
// With --all-columns every column of the Columns dialog is listed too; with
// --first-columns=N only its first N (11: all but the items, the one late value).
// Prints key=value lines for run-window-bench.sh.
#include <sys/resource.h>
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/FindBar.h"
#include "window/view/OutputView.h"

namespace {

// CPU time of the calling thread: on a busy machine the GUI thread's own work,
// apart from the time it waited for a core.
qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CPU time of the whole process, every thread.
qint64 processCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Nanoseconds in the unit given (1e9 for seconds), for printing.
double inUnit(qint64 nanoseconds, double unit) { return static_cast<double>(nanoseconds) / unit; }

long peakRssKib() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const bool paste = argc == 3 && std::strcmp(argv[2], "--paste") == 0;
    // Every column the Columns dialog offers ticked, not only the form's three.
    const bool allColumns = argc == 3 && std::strcmp(argv[2], "--all-columns") == 0;
    constexpr std::string_view kFirst = "--first-columns=";
    const bool firstColumns = argc == 3 && std::string_view(argv[2]).starts_with(kFirst);
    const int columnCount =
        firstColumns ? std::atoi(argv[2] + kFirst.size()) : (allColumns ? 1000 : 0);
    if (argc != 2 && !paste && !allColumns && !firstColumns) {
        std::fprintf(stderr, "usage: %s FOLDER [--paste | --all-columns | --first-columns=N]\n",
                     argv[0]);
        return 2;
    }
    if (!paste) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TtavForm1 form;
    form.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 boxAt = -1;
    QString lastCaption;
    QEventLoop boxLoop;
    tavrin::SetMessageBoxHandler([&](const tavrin::MessageBoxRequest& request) {
        boxAt = clock.nsecsElapsed();
        lastCaption = request.caption;
        boxLoop.quit();
        return tavrin::MessageBoxAnswer::Ok;
    });

    form.findChild<QLineEdit*>("tavDirectoryEdit1")->setText(QString::fromLocal8Bit(argv[1]));
    form.findChild<QComboBox*>("tavComboBox1")->setCurrentIndex(2);
    form.findChild<QCheckBox*>("tavCheckBox1")->setChecked(true);
    for (int i = 0; i < 3; ++i)
        form.findChild<QCheckBox*>(QStringLiteral("tavCheckGroup2Item%1").arg(i))->setChecked(true);
    if (columnCount > 0) {
        auto* columns = form.findChild<QListWidget*>("tavColumnsList");
        for (int i = 0; i < std::min(columns->count(), columnCount); ++i)
            columns->item(i)->setCheckState(Qt::Checked);
    }
    auto* memo = form.findChild<OutputView*>("tavMemo1");
    auto* list = form.findChild<QAbstractButton*>("tavList");
    auto* copy = form.findChild<QAbstractButton*>("tavCopy");

    // The GUI thread's responsiveness: a 10 ms timer, and the longest wait between ticks.
    QElapsedTimer tickClock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = tickClock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    // Esc while listing: from the key to the "Listing Stopped" box (offscreen only:
    // on a display without a window manager the window never gets the keyboard).
    qint64 stopNs = -1;
    if (!paste) {
        clock.start();
        list->click();
        QTimer::singleShot(300, [&] {
            clock.restart();
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        boxLoop.exec();
        stopNs = boxAt;
        if (lastCaption != QStringLiteral("Listing Stopped")) {
            std::fprintf(stderr, "Esc gave: %s\n", qPrintable(lastCaption));
            return 1;
        }
    }

    // The whole listing.
    tickClock.start();
    ticker.start();
    const qint64 listCpuStart = processCpuNs();
    const qint64 listGuiCpuStart = threadCpuNs();
    clock.start();
    list->click();
    boxLoop.exec();
    ticker.stop();
    const qint64 listNs = boxAt;
    const qint64 listCpuNs = processCpuNs() - listCpuStart;
    const qint64 listGuiCpuNs = threadCpuNs() - listGuiCpuStart;
    const qint64 listingGap = longestGap;
    if (lastCaption != QStringLiteral("Listing Complete")) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(lastCaption));
        return 1;
    }

    clock.restart();
    copy->click();
    const qint64 copyNs = boxAt;
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    const long copiedRss = peakRssKib();

    // The page painted where a real paint goes, the window's backing store: a grab
    // would time a fresh pixmap's page faults too (half a megabyte, more than the
    // painting itself on the machines we measure on). The grab after it checks that
    // the page is drawn at all.
    clock.restart();
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    memo->viewport()->repaint();
    const qint64 scrollNs = clock.nsecsElapsed();
    const QPixmap screen = memo->viewport()->grab();
    // The header above it, and the page scrolled right: the name column painted
    // again at the left edge.
    QWidget* header = memo->findChild<QWidget*>(QStringLiteral("listingHeader"));
    clock.restart();
    if (header) header->repaint();
    const qint64 headerNs = header && header->isVisible() ? clock.nsecsElapsed() : -1;
    memo->horizontalScrollBar()->setValue(memo->horizontalScrollBar()->maximum());
    clock.restart();
    memo->viewport()->repaint();
    if (header) header->repaint();
    const qint64 frozenNs = clock.nsecsElapsed();

    // Find: a full path near the end (unique in the tree), from the first line on.
    qint64 findNs = -1;
    qint64 countNs = -1;
    qint64 findCpuNs = -1;
    qint64 countCpuNs = -1;
    qint64 cpuStart = 0;
    qint64 findGap = 0;
    if (!paste) {
        auto* bar = form.findChild<FindBar*>("findBar");
        auto* findText = form.findChild<QLineEdit*>("findText");
        QString needle;
        for (qsizetype line = memo->lineCount() - 5; line > 0 && needle.isEmpty(); --line) {
            const QStringList fields = memo->lineText(line).split(QLatin1Char('\t'));
            if (fields.size() >= 4 && fields[2] != QStringLiteral("-")) needle = fields[1];
        }
        bar->open();
        memo->setSelection({}, {});
        lastTick = 0;
        longestGap = 0;
        tickClock.start();
        ticker.start();
        QEventLoop found;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (findNs < 0 && !bar->isFinding()) {
                findNs = clock.nsecsElapsed();
                findCpuNs = threadCpuNs() - cpuStart;
            }
            if (countNs < 0 && !bar->isCounting()) {
                countNs = clock.nsecsElapsed();
                countCpuNs = threadCpuNs() - cpuStart;
            }
            if (findNs >= 0 && countNs >= 0) found.quit();
        });
        poll.start(1);
        clock.restart();
        cpuStart = threadCpuNs();
        findText->setText(needle);
        found.exec();
        ticker.stop();
        findGap = longestGap;
        if (memo->selectedText() != needle) {
            std::fprintf(stderr, "find selected \"%s\", not \"%s\"\n",
                         qPrintable(memo->selectedText()), qPrintable(needle));
            return 1;
        }
        std::printf("find_line=%lld\n", static_cast<long long>(memo->selectionStart().line));
        std::printf("find_count=%s\n", qPrintable(form.findChild<QLabel*>("findCount")->text()));
    }

    long pastedRss = 0;
    qint64 pastedBytes = -1;
    if (paste) {
        copy->click();  // the whole listing with CR LF again, as the command gives it
        QProcess xclip;
        QEventLoop done;
        QObject::connect(&xclip, &QProcess::finished, &done, &QEventLoop::quit);
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("xclip -o -selection clipboard -t UTF8_STRING | wc -c >&2")});
        done.exec();
        pastedBytes = QString::fromLatin1(xclip.readAllStandardError()).trimmed().toLongLong();
        pastedRss = peakRssKib();
    }

    std::printf("lines=%lld\n", static_cast<long long>(memo->lineCount()));
    std::printf("listing_bytes=%lld\n",
                static_cast<long long>(memo->lines().byteCount() + memo->lineCount()));
    std::printf("list_s=%.3f\n", inUnit(listNs, 1e9));
    std::printf("list_cpu_s=%.3f\n", inUnit(listCpuNs, 1e9));
    std::printf("list_gui_cpu_s=%.3f\n", inUnit(listGuiCpuNs, 1e9));
    std::printf("longest_tick_gap_ms=%.1f\n", inUnit(listingGap, 1e6));
    std::printf("esc_to_stopped_ms=%.1f\n", inUnit(stopNs, 1e6));
    std::printf("copy_s=%.3f\n", inUnit(copyNs, 1e9));
    std::printf("scroll_paint_ms=%.2f\n", inUnit(scrollNs, 1e6));
    std::printf("header_paint_ms=%.2f\n", inUnit(headerNs, 1e6));
    std::printf("frozen_paint_ms=%.2f\n", inUnit(frozenNs, 1e6));
    std::printf("peak_rss_kib=%ld\n", copiedRss);
    std::printf("find_next_ms=%.1f\n", inUnit(findNs, 1e6));
    std::printf("find_count_ms=%.1f\n", inUnit(countNs, 1e6));
    std::printf("find_next_cpu_ms=%.1f\n", inUnit(findCpuNs, 1e6));
    std::printf("find_count_cpu_ms=%.1f\n", inUnit(countCpuNs, 1e6));
    std::printf("find_longest_tick_gap_ms=%.1f\n", inUnit(findGap, 1e6));
    if (paste) {
        std::printf("pasted_bytes=%lld\n", static_cast<long long>(pastedBytes));
        std::printf("paste_peak_rss_kib=%ld\n", pastedRss);
    }
    return screen.isNull() ? 1 : 0;
}
