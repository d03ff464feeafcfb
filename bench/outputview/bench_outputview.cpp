// Appends a big generated listing to the output view offscreen and prints how long
// each step takes and how much memory the process needs.
//
//   bench_outputview [LINES]     (default 1000000 lines of about 75 bytes)
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "window/commands/SaveListing.h"
#include "window/view/OutputView.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// Resident set size now, from /proc/self/statm.
double currentRssBytes() {
    std::ifstream statm("/proc/self/statm");
    long long total = 0;
    long long resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double peakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB on Linux
}

// Line `i` of a listing with all columns: name, full path, size, date; about 75 bytes.
std::string_view makeLine(long long i, std::string& buffer) {
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, i).ptr;
    const std::string_view digits(number, std::size_t(end - number));
    buffer.clear();
    buffer += "file_";
    buffer += digits;
    buffer += ".txt\t/home/user/docs/d";
    buffer += digits.substr(0, 3);
    buffer += "/file_";
    buffer += digits;
    buffer += ".txt\t";
    buffer += digits;
    buffer += "7\t2023-05-14 09:41";
    return buffer;
}

void row(const char* what, double ms, const std::string& note = {}) {
    std::printf("  %-34s %10.1f ms  %s\n", what, ms, note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    long long lines = 1000000;
    if (argc > 1) {
        char* end = nullptr;
        lines = std::strtoll(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0' || lines < 1) {
            std::fprintf(stderr, "usage: %s [LINES]   (LINES a whole number above 0)\n", argv[0]);
            return 2;
        }
    }

    QApplication app(argc, argv);
    OutputView view;
    view.resize(530, 263);
    view.show();
    QCoreApplication::processEvents();
    const double rssIdle = currentRssBytes();

    std::string buffer;
    std::size_t checksum = 0;
    auto start = Clock::now();
    for (long long i = 0; i < lines; ++i) checksum += makeLine(i, buffer).size();
    const double generateMs = msSince(start);
    const double textBytes = double(checksum);

    start = Clock::now();
    for (long long i = 0; i < lines; ++i) view.appendLine(makeLine(i, buffer));
    const double appendMs = msSince(start);
    const double rssFilled = currentRssBytes();

    start = Clock::now();
    QCoreApplication::processEvents();  // the deferred display update and the first paint
    const double settleMs = msSince(start);

    start = Clock::now();
    QByteArray text = view.text("\r\n");
    const double textMs = msSince(start);
    const double exportBytes = double(text.size());
    text = QByteArray();

    QScrollBar* vertical = view.verticalScrollBar();
    start = Clock::now();
    vertical->setValue(vertical->maximum());
    view.viewport()->repaint();
    const double scrollPaintMs = msSince(start);
    start = Clock::now();
    const QImage screen = view.viewport()->grab().toImage();
    const double grabMs = msSince(start);

    start = Clock::now();
    view.selectAll();
    const qsizetype selected = view.selectionLength();
    const double selectAllMs = msSince(start);
    start = Clock::now();
    view.copy();
    const double copyMs = msSince(start);
    QGuiApplication::clipboard()->clear();

    // Save Listing As: the lines with LF to a file (a temporary one renamed over it),
    // against writing the same bytes with one write() from memory.
    const QString savePath = QDir::tempPath() + QStringLiteral("/bench_outputview_save.txt");
    start = Clock::now();
    const int saveError = tavrin::WriteListingFile(view.lines(), savePath);
    const double saveMs = msSince(start);
    const double savedBytes = double(QFileInfo(savePath).size());
    QFile::remove(savePath);
    double plainWriteMs = -1;
    {
        const QByteArray lf = view.text("\n");
        QFile plain(savePath);
        start = Clock::now();
        if (plain.open(QIODevice::WriteOnly)) plain.write(lf);
        plain.close();
        plainWriteMs = msSince(start);
        QFile::remove(savePath);
    }

    const double peak = peakRssBytes();
    start = Clock::now();
    view.clear();
    const double clearMs = msSince(start);
    const double rssCleared = currentRssBytes();

    std::printf("OutputView, %lld lines, %.1f MiB of text (%.1f bytes a line), offscreen %dx%d\n",
                lines, megabytes(textBytes), textBytes / double(lines), screen.width(),
                screen.height());
    row("generating the lines alone", generateMs);
    row("generating + appendLine", appendMs,
        "append alone ~" + std::to_string(int(appendMs - generateMs)) + " ms, " +
            std::to_string(int((appendMs - generateMs) * 1e6 / double(lines))) + " ns a line");
    row("back in the event loop (layout)", settleMs);
    row("text(\"\\r\\n\")", textMs, std::to_string(int(megabytes(exportBytes))) + " MiB");
    row("scroll to the end + paint", scrollPaintMs);
    row("grab one screen", grabMs);
    row("selectAll + selectionLength", selectAllMs, std::to_string(selected) + " characters");
    row("copy() of everything", copyMs);
    row("clear", clearMs);
    row("Save Listing As (WriteListingFile)", saveMs,
        saveError != 0 ? std::string("failed: ") + std::strerror(saveError)
                       : std::to_string(int(megabytes(savedBytes))) +
                             " MiB; one write() of the "
                             "same bytes " +
                             std::to_string(int(plainWriteMs)) + " ms");
    std::printf("  %-34s %10.1f MiB\n", "RSS with the empty view", megabytes(rssIdle));
    std::printf("  %-34s %10.1f MiB\n", "RSS with the lines", megabytes(rssFilled));
    std::printf("  %-34s %10.1f MiB  (%.2f x the text)\n", "peak RSS", megabytes(peak),
                peak / textBytes);
    std::printf("  %-34s %10.1f MiB\n", "RSS after clear", megabytes(rssCleared));
    return 0;
}
