// Times the real main window offscreen on one folder: List with every option on,
// from the click to the completion box; Copy; scrolling to the end and painting.
// Prints key=value lines for run-window-bench.sh.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

#include "window/MainWindow.h"
#include "window/MessageBoxes.h"
#include "window/OutputView.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TtavForm1 form;
    form.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 boxAt = -1;
    QString lastCaption;
    tavrin::SetMessageBoxHandler([&](const tavrin::MessageBoxRequest& request) {
        boxAt = clock.nsecsElapsed();
        lastCaption = request.caption;
        return tavrin::MessageBoxAnswer::Ok;
    });

    form.findChild<QLineEdit*>("tavDirectoryEdit1")->setText(QString::fromLocal8Bit(argv[1]));
    form.findChild<QComboBox*>("tavComboBox1")->setCurrentIndex(2);
    form.findChild<QCheckBox*>("tavCheckBox1")->setChecked(true);
    for (int i = 0; i < 3; ++i)
        form.findChild<QCheckBox*>(QStringLiteral("tavCheckGroup2Item%1").arg(i))->setChecked(true);
    auto* memo = form.findChild<OutputView*>("tavMemo1");
    auto* list = form.findChild<QAbstractButton*>("tavList");
    auto* copy = form.findChild<QAbstractButton*>("tavCopy");

    clock.start();
    list->click();
    const qint64 listNs = boxAt;
    if (lastCaption != QStringLiteral("Listing Complete")) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(lastCaption));
        return 1;
    }
    // The view catches up with its scroll ranges once back in the event loop.
    clock.restart();
    QApplication::processEvents();
    const qint64 settleNs = clock.nsecsElapsed();

    clock.restart();
    copy->click();
    const qint64 copyNs = boxAt;
    const qsizetype clipboardBytes = QGuiApplication::clipboard()->mimeData()
                                         ? QGuiApplication::clipboard()->mimeData()->data("text/plain").size()
                                         : 0;

    clock.restart();
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    const QPixmap screen = memo->viewport()->grab();
    const qint64 scrollNs = clock.nsecsElapsed();

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("lines=%lld\n", static_cast<long long>(memo->lineCount()));
    std::printf("list_s=%.3f\n", listNs / 1e9);
    std::printf("settle_s=%.4f\n", settleNs / 1e9);
    std::printf("copy_s=%.3f\n", copyNs / 1e9);
    std::printf("clipboard_bytes=%lld\n", static_cast<long long>(clipboardBytes));
    std::printf("scroll_paint_ms=%.2f\n", scrollNs / 1e6);
    std::printf("peak_rss_kib=%ld\n", usage.ru_maxrss);
    return screen.isNull() ? 1 : 0;
}
