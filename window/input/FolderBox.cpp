#include "window/input/FolderBox.h"

#include <pwd.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "window/dialogs/MessageBoxes.h"
#include "window/input/FileSystemQueries.h"
#include "window/input/FolderBrowser.h"

namespace {

// More sub-folders than this are not offered: the list would not help.
constexpr std::size_t kMostCompletions = 2000;

QByteArray homeFolder() {
    QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return {};
}

}  // namespace

QByteArray ExpandHome(const QByteArray& path) {
    if (path != "~" && !path.startsWith("~/")) return path;
    const QByteArray home = homeFolder();
    if (home.isEmpty()) return path;
    return home + path.mid(1);
}

FolderBox::FolderBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &FolderBox::followText);
    // The user's own typing asks for completions; text set by the program does not.
    connect(this, &QLineEdit::textEdited, this, &FolderBox::askForCompletions);

    queries_ = new tavrin::FileSystemQueries(this);
    completions_ = new QStandardItemModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setObjectName(QStringLiteral("tavFolderCompleter"));
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setMaxVisibleItems(12);
    setCompleter(completer_);
    // After the box's own handler has put the shown text in: the chosen folder's bytes.
    // A highlighted completion is put in as well, so that Enter, which lists before
    // the completion is taken, lists those bytes too.
    for (const auto signal : {qOverload<const QModelIndex&>(&QCompleter::activated),
                              qOverload<const QModelIndex&>(&QCompleter::highlighted)}) {
        connect(completer_, signal, this, [this](const QModelIndex& index) {
            setFolderBytes(index.data(Qt::UserRole).toByteArray());
        });
    }

    recentMenu_ = new QMenu(this);
    recentMenu_->setObjectName(QStringLiteral("tavRecentFolders"));
    recentAction_ =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    recentAction_->setObjectName(QStringLiteral("tavRecentFoldersAction"));
    recentAction_->setToolTip(tr("Folders listed last (Down)"));
    connect(recentAction_, &QAction::triggered, this, &FolderBox::showRecentFolders);
    updateRecentAction();
}

FolderBox::~FolderBox() = default;

void FolderBox::setFolderBytes(const QByteArray& bytes) {
    shown_ = tavrin::ShownBytes(bytes);
    setText(shown_.text());
}

void FolderBox::followText(const QString& text) {
    if (text == shown_.text()) return;
    shown_ = shown_.edited(text);
    if (shown_.text() == text) return;
    // Typed or pasted characters that are shown as marks: show them so, keep them.
    const int cursor = cursorPosition();
    setText(shown_.text());
    setCursorPosition(std::min(cursor, int(shown_.text().size())));
}

void FolderBox::setRecentFolders(const std::vector<QByteArray>& folders) {
    recent_.clear();
    for (const QByteArray& folder : folders) {
        if (recent_.size() == kRecentFolders) break;
        if (folder.isEmpty() || std::find(recent_.begin(), recent_.end(), folder) != recent_.end())
            continue;
        recent_.push_back(folder);
    }
    updateRecentAction();
}

void FolderBox::noteListed(const QByteArray& folder) {
    std::vector<QByteArray> folders{folder};
    folders.insert(folders.end(), recent_.begin(), recent_.end());
    setRecentFolders(folders);
    emit folderListed(folder);
}

void FolderBox::clearRecentFolders() {
    setRecentFolders({});
    emit recentFoldersCleared();
}

void FolderBox::updateRecentAction() { recentAction_->setVisible(!recent_.empty()); }

void FolderBox::showRecentFolders() {
    if (recent_.empty()) return;
    recentMenu_->clear();
    for (const QByteArray& folder : recent_) {
        QString caption = tavrin::ShownBytes(folder).text();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));  // no mnemonics
        QAction* action = recentMenu_->addAction(caption);
        connect(action, &QAction::triggered, this, [this, folder] {
            setFolderBytes(folder);
            setFocus(Qt::PopupFocusReason);
        });
    }
    recentMenu_->setMinimumWidth(width());
    recentMenu_->setActiveAction(recentMenu_->actions().constFirst());
    recentMenu_->popup(mapToGlobal(rect().bottomLeft()));
}

void FolderBox::keyPressEvent(QKeyEvent* event) {
    const bool down = event->key() == Qt::Key_Down && (event->modifiers() == Qt::NoModifier ||
                                                       event->modifiers() == Qt::AltModifier);
    if (down && !completer_->popup()->isVisible()) {
        if (!recent_.empty()) {
            showRecentFolders();
        } else if (event->modifiers() == Qt::AltModifier) {
            browse();
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    hideNeedlessCompletions();
}

void FolderBox::hideNeedlessCompletions() {
    // A list holding only what is typed adds nothing, and would take the next click.
    QAbstractItemView* popup = completer_->popup();
    if (popup->isVisible() && completer_->completionCount() == 1 &&
        completer_->currentCompletion() == text())
        popup->hide();
}

void FolderBox::browse() {
    const QString chosen = tavrin::ChooseFolder(window(), tr("Select Folder To List"),
                                                QFile::decodeName(folderBytes()));
    if (chosen.isEmpty()) return;
    if (!chosen.contains(QChar::ReplacementCharacter)) {
        setFolderBytes(QFile::encodeName(chosen));
        return;
    }
    if (!browserQueries_) browserQueries_ = new tavrin::FileSystemQueries(this);
    browserQueries_->ask([this, chosen]() -> tavrin::FileSystemQueries::Answer {
        const std::unique_ptr<tavrin::EntryEnumeration> enumeration =
            tavrin::FileSystemQueries::MakeEnumeration();
        const tavrin::DecodedPath found = tavrin::FindDecodedPath(*enumeration, chosen);
        return [this, found] { takeChosenFolder(found.bytes, found.ambiguous); };
    });
}

void FolderBox::takeChosenFolder(const QByteArray& bytes, bool ambiguous) {
    if (!ambiguous) {
        setFolderBytes(bytes);
        return;
    }
    tavrin::ShowMessage(
        window(), tr("Folder Name Not Clear"),
        tr("More than one name in the folder is shown as \"%1\": they differ only in "
           "bytes that are not UTF-8, which the folder browser cannot tell apart."
           "\r\n\r\nDrop the folder on the window or give it on the command line.")
            .arg(tavrin::ShownBytes(bytes).text()));
}

void FolderBox::askForCompletions() {
    const QByteArray typed = folderBytes();
    const qsizetype slash = typed.lastIndexOf('/');
    if (slash < 0) return;
    const QByteArray parent = typed.left(slash + 1);
    // Hidden folders only once a dot is typed, as shells offer them.
    const bool hidden = typed.mid(slash + 1).startsWith('.');
    QByteArray key = parent;
    key += hidden ? QByteArray("\0h", 2) : QByteArray("\0v", 2);
    if (hasAsked_ && key == askedParent_) return;
    hasAsked_ = true;
    askedParent_ = key;
    completions_->clear();

    const QByteArray folder = ExpandHome(parent);
    // The answer runs on the GUI thread, through queries_, a child of this box:
    // never once the box is gone.
    queries_->ask([this, folder, parent, key, hidden]() -> tavrin::FileSystemQueries::Answer {
        const std::unique_ptr<tavrin::EntryEnumeration> enumeration =
            tavrin::FileSystemQueries::MakeEnumeration();
        std::vector<QByteArray> names =
            tavrin::ReadSubFolderNames(*enumeration, folder, true, kMostCompletions);
        if (!hidden) {
            std::erase_if(names, [](const QByteArray& name) { return name.startsWith('.'); });
        }
        std::sort(names.begin(), names.end());
        return [this, parent, key, names = std::move(names)] {
            if (key == askedParent_) takeCompletions(parent, names);
        };
    });
}

void FolderBox::takeCompletions(const QByteArray& typedParent,
                                const std::vector<QByteArray>& names) {
    completions_->clear();
    for (const QByteArray& name : names) {
        const QByteArray path = typedParent + name;
        auto* item = new QStandardItem(tavrin::ShownBytes(path).text());
        item->setData(path, Qt::UserRole);
        completions_->appendRow(item);
    }
    if (!hasFocus() || names.empty()) return;
    completer_->setCompletionPrefix(text());
    if (completer_->completionCount() > 0) completer_->complete();
    hideNeedlessCompletions();
}
