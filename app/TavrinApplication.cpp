#include "app/TavrinApplication.h"

#include <QFile>
#include <QImageReader>
#include <exception>

#include "tavrin/version.h"
#include "window/MessageBoxes.h"

namespace tavrin {

TavrinApplication::TavrinApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Not the display name: the toolkit would append that to every window title.
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    setApplicationVersion(QString::fromLatin1(kVersion));
    setDesktopFileName(QString::fromLatin1(kApplicationId));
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
