#include "window/commands/SaveListing.h"

#include <QDir>
#include <QFile>

#include "window/commands/SaveContent.h"

namespace tavrin {
namespace {

bool inPseudoFileSystem(const QByteArray& path) {
    // Decoded for the look at its start alone: the roots are ASCII.
    const QString absolute =
        QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromUtf8(path)));
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const QString top = QString::fromLatin1(root);
        if (absolute == top || absolute.startsWith(top + QLatin1Char('/'))) return true;
    }
    return false;
}

QByteArray folderPart(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    if (slash < 0) return QFile::encodeName(QDir::currentPath());
    return slash == 0 ? QByteArray("/") : file.left(slash);
}

}  // namespace

QByteArray SaveDialogStart(const SavePlaces& places) {
    if (!places.lastGoodSave.isEmpty() && !inPseudoFileSystem(places.lastGoodSave))
        return folderPart(places.lastGoodSave);
    if (!places.listedFolder.isEmpty() && !inPseudoFileSystem(places.listedFolder))
        return places.listedFolder;
    return QFile::encodeName(QDir::homePath());
}

int WriteListingFile(const LineStore& lines, const QString& path, QString* keptCopy) {
    const WriteOutcome outcome = WriteSaveFile(QFile::encodeName(path).toStdString(),
                                               [&lines](int fd) { return WriteLines(fd, lines); });
    if (keptCopy) *keptCopy = outcome.keptCopy;
    return outcome.error;
}

}  // namespace tavrin
