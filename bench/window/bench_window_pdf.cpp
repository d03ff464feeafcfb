// Times Export as PDF of a long listing through the window's own command: from
// the command to the job's end, with the longest gap between two ticks of a 10 ms
// timer on the GUI thread meanwhile, and the same lines saved as text for scale.
// The lines are made up (a seeded mix of name, full path, size and date of the
// lengths a home folder has). Prints key=value lines for run-pdf-bench.sh; the
// PDF is left in OUT_FOLDER (pdf=).
//   bench_window_pdf [LINES] [OUT_FOLDER]
#include <sys/stat.h>
#include <time.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "window/commands/ListingCommands.h"
#include "window/commands/SaveDialog.h"
#include "window/commands/SaveListing.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/view/OutputView.h"

namespace {

qint64 processCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string madeUpLine(std::mt19937& random, int i) {
    static const char* const kinds[] = {".txt", ".jpg", ".pdf", ".cpp", ".tar.gz", ""};
    std::uniform_int_distribution<int> length(4, 40);
    std::uniform_int_distribution<int> depth(1, 6);
    std::uniform_int_distribution<long long> size(0, 50000000);
    std::string name =
        "entry-" + std::to_string(i) + "-" + std::string(std::size_t(length(random)), 'x');
    name += kinds[i % 6];
    std::string path = "/home/ann";
    for (int d = depth(random); d > 0; --d) path += "/folder-" + std::to_string(d * 7 + i % 13);
    return name + "\t" + path + "/" + name + "\t" + std::to_string(size(random)) +
           "\t2024-05-04 09:07";
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 100000;
    const std::string out = argc > 2 ? argv[2] : "/tmp";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OutputView view;
    tavrin::ListingCommands commands(&view);
    std::mt19937 random(42);
    for (long i = 0; i < lines; ++i) view.appendLine(madeUpLine(random, int(i)));

    // The same lines as text, for scale.
    const QString textPath = QString::fromStdString(out + "/bench-pdf-lines.txt");
    QElapsedTimer clock;
    clock.start();
    if (tavrin::WriteListingFile(view.lines(), textPath) != 0) return 1;
    const qint64 textNs = clock.nsecsElapsed();

    // The dialog answered with the PDF's path.
    const std::string pdfPath = out + "/bench-pdf-lines.pdf";
    tavrin::SetMessageBoxHandler([](const tavrin::MessageBoxRequest& request) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(request.caption),
                     qPrintable(request.text));
        return tavrin::MessageBoxAnswer::Ok;
    });
    tavrin::SetDialogHandler([&](QDialog& dialog) {
        auto* save = qobject_cast<tavrin::SaveDialog*>(&dialog);
        if (!save) return int(QDialog::Rejected);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("saveNameEdit"));
        name->setText(QString::fromStdString(pdfPath));
        emit name->textEdited(name->text());
        save->accept();
        (void)QTest::qWaitFor([save] { return !save->isWaiting(); }, 30000);
        return dialog.result();
    });

    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QElapsedTimer ticks;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = ticks.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticks.start();
    ticker.start();
    const qint64 cpuStart = processCpuNs();
    clock.restart();
    commands.exportPdf();
    if (!commands.isWorking()) return 1;
    while (commands.isWorking()) QTest::qWait(5);
    const qint64 pdfNs = clock.nsecsElapsed();
    const qint64 cpuNs = processCpuNs() - cpuStart;
    ticker.stop();

    struct stat status {};
    if (::stat(pdfPath.c_str(), &status) != 0) {
        std::fprintf(stderr, "no PDF: %s\n", qPrintable(commands.statusText()));
        return 1;
    }
    std::printf("lines=%ld\n", lines);
    std::printf("text_save_ms=%.1f\n", double(textNs) / 1e6);
    std::printf("pdf_s=%.3f\n", double(pdfNs) / 1e9);
    std::printf("pdf_cpu_s=%.3f\n", double(cpuNs) / 1e9);
    std::printf("pdf_bytes=%lld\n", static_cast<long long>(status.st_size));
    std::printf("longest_tick_gap_ms=%.1f\n", double(longestGap) / 1e6);
    std::printf("pdf=%s\n", pdfPath.c_str());
    ::unlink(textPath.toLocal8Bit().constData());
    return 0;
}
