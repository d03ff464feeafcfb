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
#include <QUrl>
#include <optional>

#include "window/FreeTextComboBox.h"
#include "window/HintButton.h"
#include "window/MainWindow.h"
#include "window/OutputView.h"

namespace {

// The folder a drop names: the first local file or folder among its URLs; for a
// file, the folder holding it. None when nothing local is dropped.
std::optional<QString> droppedFolder(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        const QFileInfo info(path);
        return info.isDir() ? path : info.absolutePath();
    }
    return std::nullopt;
}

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
    if (!droppedFolder(drop->mimeData())) return false;
    if (event->type() == QEvent::Drop)
        dropEvent(drop);
    else
        drop->acceptProposedAction();
    return true;
}

void TtavForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFolder(event->mimeData())) event->acceptProposedAction();
}

void TtavForm1::dropEvent(QDropEvent* event) {
    const std::optional<QString> folder = droppedFolder(event->mimeData());
    if (!folder) return;
    tavDirectoryEdit1->setText(*folder);
    event->acceptProposedAction();
}
