#include "window/input/FolderDrops.h"

#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QSysInfo>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "window/input/FileSystemQueries.h"

namespace tavrin {
namespace {

// The local paths a drop names, as bytes: the file URIs of its text/uri-list,
// percent-decoded straight to bytes, so that a name that is not UTF-8 (sent as
// %E9) keeps its byte. A URI naming another host is not local.
std::vector<QByteArray> droppedLocalPaths(const QMimeData* data) {
    std::vector<QByteArray> paths;
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list"))) return paths;
    const QByteArray list = data->data(QStringLiteral("text/uri-list"));
    for (QByteArray uri : list.split('\n')) {
        uri = uri.trimmed();
        if (uri.isEmpty() || uri.startsWith('#')) continue;
        if (!uri.toLower().startsWith("file:")) continue;
        QByteArray rest = uri.mid(5);
        if (rest.startsWith("//")) {
            const qsizetype pathStart = rest.indexOf('/', 2);
            if (pathStart < 0) continue;
            const QByteArray host = rest.mid(2, pathStart - 2).toLower();
            if (!host.isEmpty() && host != "localhost" &&
                host != QSysInfo::machineHostName().toUtf8().toLower())
                continue;
            rest = rest.mid(pathStart);
        }
        if (!rest.startsWith('/')) continue;
        // A query or fragment is not part of the path (a name's own '?' or '#' is
        // percent-encoded).
        const qsizetype end = rest.indexOf('?') >= 0 ? rest.indexOf('?') : rest.indexOf('#');
        if (end >= 0) rest.truncate(end);
        const QByteArray path = QByteArray::fromPercentEncoding(rest);
        if (!path.isEmpty()) paths.push_back(path);
    }
    return paths;
}

}  // namespace

FolderDrops::FolderDrops(QObject* parent)
    : QObject(parent), queries_(new FileSystemQueries(this)) {}

std::optional<QByteArray> FolderDrops::DroppedPath(const QMimeData* data) {
    std::vector<QByteArray> paths = droppedLocalPaths(data);
    if (paths.empty()) return std::nullopt;
    return std::move(paths.front());
}

void FolderDrops::watch(QWidget* target) { target->installEventFilter(this); }

bool FolderDrops::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
        event->type() != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QByteArray> path = DroppedPath(drop->mimeData());
    if (!path) return QObject::eventFilter(watched, event);
    drop->acceptProposedAction();
    // Examined off the GUI thread; the answer comes when it comes (a later drop's
    // answer wins), or never, while the window goes on answering.
    if (event->type() == QEvent::Drop) take(*path);
    return true;
}

void FolderDrops::take(const QByteArray& path) {
    const unsigned drop = ++drops_;
    // The answer runs on the GUI thread through queries_, a child of this object:
    // never once it is gone.
    const bool asked =
        queries_->ask([this, path, drop](const std::stop_token&) -> FileSystemQueries::Answer {
            const std::unique_ptr<EntryEnumeration> enumeration =
                FileSystemQueries::MakeEnumeration();
            QByteArray folder = FolderOfPath(*enumeration, path);
            return [this, drop, folder = std::move(folder)] {
                if (drop == drops_) emit folderFound(folder);
            };
        });
    // No thread to be had: the path as dropped; List tells if it is no folder.
    if (!asked) emit folderFound(path);
}

}  // namespace tavrin
