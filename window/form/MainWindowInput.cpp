// The ways into the main window besides the mouse on its controls: keyboard
// shortcuts, a folder dropped from a file manager and a folder from the command line.
#include <sys/stat.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "window/form/HintButton.h"
#include "window/form/MainWindow.h"
#include "window/input/FolderBox.h"
#include "window/input/FreeTextComboBox.h"
#include "window/view/OutputView.h"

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

// The path a drop names: the first local file or folder among its URLs, as bytes.
// None when nothing local is dropped. Nothing is examined: drag events come many a
// second, and a share that stops answering must not hold the window.
std::optional<QByteArray> droppedPath(const QMimeData* data) {
    std::vector<QByteArray> paths = droppedLocalPaths(data);
    if (paths.empty()) return std::nullopt;
    return std::move(paths.front());
}

// The folder for a dropped path: the path itself for a folder, for a file or
// anything else that exists the folder holding it. A path that cannot be examined
// stays as dropped, so List names it rather than listing its parent. Examines the
// path: for a thread of its own.
QByteArray folderOfDroppedPath(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || S_ISDIR(info.st_mode)) return path;
    const qsizetype slash = path.lastIndexOf('/', path.endsWith('/') ? -2 : -1);
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The answer of an examination on another thread, which may never come.
struct DropAnswer {
    std::mutex mutex;
    std::optional<QByteArray> folder;
};

}  // namespace

void TtavForm1::createShortcuts() {
    // Enter in the folder box does what the List button does.
    connect(tavDirectoryEdit1, &QLineEdit::returnPressed, tavList, &HintButton::click);

    auto* browse = new QShortcut(QKeySequence::Open, this);
    connect(browse, &QShortcut::activated, this, &TtavForm1::browseForFolder);
    // F4 opens the browser from the folder box; Down and Alt+Down open its list of
    // folders listed last (the box's own keys), Alt+Down the browser while there is
    // none.
    auto* browseKey = new QShortcut(QKeySequence(Qt::Key_F4), tavDirectoryEdit1, nullptr, nullptr,
                                    Qt::WidgetShortcut);
    connect(browseKey, &QShortcut::activated, this, &TtavForm1::browseForFolder);
    connect(tavDirectoryEdit1, &FolderBox::browseRequested, this, &TtavForm1::browseForFolder);

    // The listing is not a tab stop (the keyboard order passes it by), so F6 moves
    // into it to scroll, select and copy, and back out again.
    auto* listing = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(listing, &QShortcut::activated, this, &TtavForm1::toggleListingFocus);

    // Text may still be dropped into the drop-down's editor by the toolkit; a folder
    // dropped there belongs in the folder box, like anywhere else in the window.
    tavComboBox1->lineEdit()->setAcceptDrops(false);
}

void TtavForm1::toggleListingFocus() {
    if (tavMemo1->hasFocus()) {
        QWidget* back = focusBeforeListing_ ? focusBeforeListing_.data() : tavDirectoryEdit1;
        back->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    focusBeforeListing_ = QApplication::focusWidget();
    tavMemo1->setFocus(Qt::ShortcutFocusReason);
}

void TtavForm1::listFolderFromOutside(const QByteArray& folder) {
    tavDirectoryEdit1->setFolderBytes(folder);
    tavListClick();
}

bool TtavForm1::folderBoxDropEvent(QEvent* event) {
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove &&
        event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    if (!droppedPath(drop->mimeData())) return false;
    if (event->type() == QEvent::Drop)
        dropEvent(drop);
    else
        drop->acceptProposedAction();
    return true;
}

void TtavForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedPath(event->mimeData())) event->acceptProposedAction();
}

void TtavForm1::dropEvent(QDropEvent* event) {
    const std::optional<QByteArray> path = droppedPath(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    // Examined on a thread of its own; the folder box gets the answer when it comes
    // (a later drop's answer wins), or never, while the window goes on answering.
    auto answer = std::make_shared<DropAnswer>();
    const unsigned drop = ++drops_;
    try {
        std::thread([answer, path = *path] {
            QByteArray folder = folderOfDroppedPath(path);
            const std::lock_guard lock(answer->mutex);
            answer->folder = std::move(folder);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the path as dropped; List tells if it is no folder.
        tavDirectoryEdit1->setFolderBytes(*path);
        return;
    }
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, answer, drop] {
        std::optional<QByteArray> folder;
        {
            const std::lock_guard lock(answer->mutex);
            folder = answer->folder;
        }
        if (!folder) return;
        poll->deleteLater();
        if (drop == drops_ && !isListing()) tavDirectoryEdit1->setFolderBytes(*folder);
    });
    poll->start(10);
}
