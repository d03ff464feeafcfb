// The ways into the main window besides the mouse on its controls: keyboard
// shortcuts, a folder dropped from a file manager and a folder from the command line.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "window/FreeTextComboBox.h"
#include "window/HintButton.h"
#include "window/MainWindow.h"
#include "window/OutputView.h"

namespace {

// The path a drop names: the first local file or folder among its URLs. None when
// nothing local is dropped. Nothing is examined: drag events come many a second, and
// a share that stops answering must not hold the window.
std::optional<QString> droppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty()) return path;
    }
    return std::nullopt;
}

// The folder for a dropped path: the path itself for a folder, for anything else
// the folder holding it. Examines the path: for a thread of its own.
QString folderOfDroppedPath(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() ? path : info.absolutePath();
}

// The answer of an examination on another thread, which may never come.
struct DropAnswer {
    std::mutex mutex;
    std::optional<QString> folder;
};

}  // namespace

void TtavForm1::createShortcuts() {
    // Enter in the folder box does what the List button does.
    connect(tavDirectoryEdit1, &QLineEdit::returnPressed, tavList, &HintButton::click);

    auto* browse = new QShortcut(QKeySequence::Open, this);
    connect(browse, &QShortcut::activated, this, &TtavForm1::browseForFolder);
    // The keys that open a drop-down's list open the browser from the folder box.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
        auto* shortcut =
            new QShortcut(keys, tavDirectoryEdit1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &TtavForm1::browseForFolder);
    }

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

void TtavForm1::listFolderFromOutside(const QString& folder) {
    tavDirectoryEdit1->setText(folder);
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
    const std::optional<QString> path = droppedPath(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    // Examined on a thread of its own; the folder box gets the answer when it comes
    // (a later drop's answer wins), or never, while the window goes on answering.
    auto answer = std::make_shared<DropAnswer>();
    const unsigned drop = ++drops_;
    try {
        std::thread([answer, path = *path] {
            QString folder = folderOfDroppedPath(path);
            const std::lock_guard lock(answer->mutex);
            answer->folder = std::move(folder);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the path as dropped; List tells if it is no folder.
        tavDirectoryEdit1->setText(*path);
        return;
    }
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, answer, drop] {
        std::optional<QString> folder;
        {
            const std::lock_guard lock(answer->mutex);
            folder = answer->folder;
        }
        if (!folder) return;
        poll->deleteLater();
        if (drop == drops_ && !isListing()) tavDirectoryEdit1->setText(*folder);
    });
    poll->start(10);
}
