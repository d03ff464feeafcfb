#include "app/TavrinApplication.h"

#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <chrono>
#include <exception>

#include "tavrin/version.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/view/OutputViewAccessible.h"

namespace tavrin {

TavrinApplication::TavrinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Not the display name: the toolkit would append that to every window title.
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    setApplicationVersion(QString::fromLatin1(kVersion));
    setDesktopFileName(QString::fromLatin1(kApplicationId));
    // The listing to assistive technology: a text with a text interface.
    InstallOutputViewAccessibleFactory();
}

bool StartPaintingThread(std::chrono::milliseconds deadline) {
    // The toolkit splits big fills and image scaling into pieces for its global
    // thread pool and waits for them; the pool makes a thread per processor when
    // first needed, and drops it after 30 s idle. A piece whose thread cannot be
    // made then (threads or address space used up meanwhile) is never done: the
    // window freezes. One thread, made now and kept, does every piece instead: the
    // window paints lines of text, which one thread fills in time.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
    return pool->waitForDone(static_cast<int>(deadline.count()));
}

bool TavrinApplication::notify(QObject* receiver, QEvent* event) {
    // Exceptions must not unwind through the toolkit's event loop.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportEscapedError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportEscapedError(
            QCoreApplication::translate("TavrinApplication", "An unexpected error occurred."));
    }
    return false;
}

void TavrinApplication::ReportEscapedError(const QString& text) { ShowErrorBox(text); }

QIcon LoadApplicationIcon() {
    // Without the toolkit's SVG plugin the scalable icon cannot be read; the PNGs do.
    return LoadApplicationIcon(QImageReader::supportedImageFormats().contains("svg")
                                   ? IconSources::kDrawingAndPngs
                                   : IconSources::kPngs);
}

QIcon LoadApplicationIcon(IconSources sources) {
    QIcon icon;
    const QString scalable = QStringLiteral(":/icons/tavrin-utility.svg");
    // First, so that the icon is the toolkit's scalable kind, which draws any size.
    if (sources == IconSources::kDrawingAndPngs && QFile::exists(scalable)) icon.addFile(scalable);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString png = QStringLiteral(":/icons/tavrin-utility-%1.png").arg(size);
        if (QFile::exists(png)) icon.addFile(png, QSize(size, size));
    }
    return icon;
}

}  // namespace tavrin
