#include "app/ReadMe.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin {

QString FindReadMe(const QString& programFolder) {
    if (programFolder.isEmpty()) return {};
    const QString path = QDir::cleanPath(
        programFolder + QStringLiteral("/../share/doc/tavrin-utility/README.md.gz"));
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace tavrin
