// "Show only matching lines" on a big listing in the real window, offscreen: LINES
// made-up lines (about 75 bytes each, as a listing with every column) go into the
// window through its line filter, the find bar gets a text, and "Show only matching
// lines" is clicked. Timed for a text that one line in ten holds and for one that
// a single line near the end holds: from the click to the first screen of matching
// lines shown (or every line tested, when fewer match), to every line tested, and
// the longest gap between two ticks of a 10 ms timer on the GUI thread meanwhile.
// Then the click that turns it off, to every line shown again. Median of RUNS runs,
// printed as table rows with their targets and whether the median met them.
//
//   bench_window_filter [LINES] [RUNS]     (default 3000000 lines, 5 runs)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/form/MainWindow.h"
#include "window/view/FindBar.h"
#include "window/view/LineFilter.h"
#include "window/view/OutputView.h"

namespace {

double msOf(qint64 ns) { return double(ns) / 1e6; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void row(const char* measure, double figure, double target) {
    std::printf("| %s | %.1f ms | target ≤ %.0f ms | %s |\n", measure, figure, target,
                figure <= target ? "met" : "NOT met");
}

void info(const char* measure, double figure) {
    std::printf("| %s | %.1f ms | | |\n", measure, figure);
}

struct Timings {
    std::vector<double> firstScreen, allTested, gap, off;
};

}  // namespace

int main(int argc, char** argv) {
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 3000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TtavForm1 form;
    form.resize(900, 700);
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);

    auto* view = form.findChild<OutputView*>(QStringLiteral("tavMemo1"));
    auto* bar = form.findChild<FindBar*>(QStringLiteral("findBar"));
    auto* text = form.findChild<QLineEdit*>(QStringLiteral("findText"));
    auto* showOnly = form.findChild<QCheckBox*>(QStringLiteral("findShowOnlyMatching"));
    tavrin::LineFilter* filter = bar->lineFilter();

    // The lines in batches, as a listing's ticks bring them.
    std::string line;
    for (long long at = 0; at < lines;) {
        tavrin::LineStore batch;
        for (int i = 0; i < 100000 && at < lines; ++i, ++at) {
            const std::string n = std::to_string(at);
            line = "file_" + n + ".txt\t/home/user/docs/d" + n.substr(0, 3) + "/file_" + n +
                   ".txt\t" + std::to_string(at * 37 % 100000) + "\t2024-05-17 12:34:56";
            batch.append(line);
        }
        filter->appendLines(std::move(batch));
    }
    bar->open();
    const qsizetype screen = view->viewport()->height() / view->fontMetrics().height();

    // One line in ten; and one line near the end.
    const QString common = QStringLiteral("7.txt\t");
    const QString rare = QStringLiteral("file_%1.txt\t").arg(lines - 5);
    for (const bool isCommon : {true, false}) {
        const QString& wanted = isCommon ? common : rare;
        Timings t;
        for (int run = 0; run < runs; ++run) {
            text->setText(wanted);
            (void)QTest::qWaitFor([&] { return !bar->isBusy(); }, 60000);
            qint64 longest = 0;
            QElapsedTimer tick;
            QTimer ticker;
            ticker.setInterval(10);
            QObject::connect(&ticker, &QTimer::timeout,
                             [&] { longest = std::max(longest, tick.restart()); });
            QElapsedTimer clock;
            qint64 firstScreen = -1;
            QTimer watch;  // looks at the view after every round of the event loop
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (firstScreen < 0 && (view->lineCount() >= screen || !filter->isPending()))
                    firstScreen = clock.nsecsElapsed();
            });
            tick.start();
            ticker.start();
            watch.start();
            clock.start();
            showOnly->click();
            if (view->lineCount() >= screen || !filter->isPending())
                firstScreen = clock.nsecsElapsed();
            (void)QTest::qWaitFor([&] { return !filter->isPending(); }, 60000);
            t.allTested.push_back(msOf(clock.nsecsElapsed()));
            ticker.stop();
            watch.stop();
            t.firstScreen.push_back(msOf(firstScreen));
            t.gap.push_back(double(longest));
            clock.start();
            showOnly->click();
            t.off.push_back(msOf(clock.nsecsElapsed()));
            if (view->lineCount() != lines) std::fprintf(stderr, "warning: lines lost\n");
        }
        std::printf("\n%s, %lld lines, %d runs (median), first screen %lld lines\n",
                    isCommon ? "one line in ten matches" : "one line near the end matches", lines,
                    runs, static_cast<long long>(screen));
        std::printf("| measure | figure | target | |\n|---|---|---|---|\n");
        if (isCommon) {
            row("click to the first screen of matching lines", median(t.firstScreen), 100);
        } else {
            info("click to the first (only) match shown: every line tested", median(t.firstScreen));
        }
        info("click to every line tested", median(t.allTested));
        row("longest gap between two 10 ms ticks meanwhile", median(t.gap), 50);
        row("click off to every line shown again", median(t.off), 100);
    }
    return 0;
}
