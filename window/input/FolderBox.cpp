#include "window/input/FolderBox.h"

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
#include "window/session/HomeFolders.h"

namespace {

// Hidden folders are offered once a dot is typed, as shells offer them.
bool asksHidden(const QByteArray& prefix) { return prefix.startsWith('.'); }

}  // namespace

FolderBox::FolderBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &FolderBox::followText);
    // The user's own typing asks for completions; text set by the program does not.
    connect(this, &QLineEdit::textEdited, this, &FolderBox::askForCompletions);

    queries_ = new tavrin::FileSystemQueries(this, kCompletionThreads);
    completions_ = new QStandardItemModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setObjectName(QStringLiteral("tavFolderCompleter"));
    completer_->setCaseSensitivity(Qt::CaseSensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setMaxVisibleItems(12);
    setCompleter(completer_);
    // After the box's own handler has put the shown text in: the chosen folder's bytes.
    // A highlighted completion is put in as well, so that the box always holds the
    // bytes of what it shows.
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

void FolderBox::followText() {
    // The box's text as it is now: a signal's may be older, when a handler before
    // this one set the text anew.
    const QString text = this->text();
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
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(tr("&Clear Recent Folders"));
    clear->setObjectName(QStringLiteral("tavClearRecentFolders"));
    connect(clear, &QAction::triggered, this, [this] {
        // Told as a clear, so that a save does not merge another window's back in.
        clearRecentFolders();
        setFocus(Qt::PopupFocusReason);
    });
    recentMenu_->setMinimumWidth(width());
    recentMenu_->setActiveAction(recentMenu_->actions().constFirst());
    recentMenu_->popup(mapToGlobal(rect().bottomLeft()));
}

bool FolderBox::event(QEvent* event) {
    // Tab with folders offered takes one; the box's own handling would move the
    // focus on before keyPressEvent saw the key.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && takeOffered(true)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void FolderBox::keyPressEvent(QKeyEvent* event) {
    // Enter on an offered folder takes it, and only the next Enter lists; with none
    // highlighted the list closes and Enter lists what is typed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        completer_->popup()->isVisible()) {
        if (takeOffered(false)) {
            event->accept();
            return;
        }
        completer_->popup()->hide();
    }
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

bool FolderBox::takeOffered(bool orFirst) {
    QAbstractItemView* popup = completer_->popup();
    if (!popup->isVisible()) return false;
    QModelIndex offered = popup->currentIndex();
    if (!offered.isValid() && orFirst) offered = popup->model()->index(0, 0);
    if (!offered.isValid()) return false;
    const QByteArray bytes = offered.data(Qt::UserRole).toByteArray();
    popup->hide();
    setFolderBytes(bytes);
    return true;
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
    browserQueries_->ask(
        [this, chosen](const std::stop_token&) -> tavrin::FileSystemQueries::Answer {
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
    // textEdited comes before textChanged: the bytes follow the edit first, so that
    // what was just typed (the "/" above all) counts.
    followText();
    const QByteArray typed = folderBytes();
    const qsizetype slash = typed.lastIndexOf('/');
    if (slash < 0) {
        wanted_.reset();
        return;
    }
    wanted_ = Completion{typed.left(slash + 1), typed.mid(slash + 1)};
    followTyping();
}

namespace {

// Whether what was asked for holds every name `wanted` needs: the same question, or
// one for fewer letters that found all its names (hidden ones are read only for a
// name typed with its dot).
template <typename Completion>
bool holds(const Completion& asked, bool whole, const Completion& wanted) {
    if (asked.folder != wanted.folder) return false;
    if (asked.prefix == wanted.prefix) return true;
    return whole && wanted.prefix.startsWith(asked.prefix) &&
           asksHidden(asked.prefix) == asksHidden(wanted.prefix);
}

}  // namespace

void FolderBox::followTyping() {
    const Completion& wanted = *wanted_;
    if (known_ && holds(known_->asked, known_->whole, wanted)) {
        offer(wanted);
        return;
    }
    // The answer on its way may hold them: it is looked at when it comes.
    if (asked_ && holds(*asked_, true, wanted)) return;
    asked_ = wanted;
    completions_->clear();

    const bool hidden = asksHidden(wanted.prefix);
    const auto deadline = std::chrono::steady_clock::now() + kCompletionTime;
    // One folder a lane: a folder that does not answer holds only its own questions.
    // The answer runs on the GUI thread, through queries_, a child of this box:
    // never once the box is gone.
    queries_->ask(
        [this, wanted, hidden,
         deadline](const std::stop_token& stop) -> tavrin::FileSystemQueries::Answer {
            // "~name" may ask the user database, which may be slow: here too.
            const QByteArray folder = tavrin::ExpandHome(wanted.folder);
            const std::unique_ptr<tavrin::EntryEnumeration> enumeration =
                tavrin::FileSystemQueries::MakeEnumeration();
            tavrin::SubFolderNames found = tavrin::MatchSubFolderNames(*enumeration, folder,
                                                                       {.prefix = wanted.prefix,
                                                                        .hidden = hidden,
                                                                        .limit = kMostCompletions,
                                                                        .stop = stop,
                                                                        .deadline = deadline});
            using End = tavrin::SubFolderNames::End;
            if (found.end == End::kGivenUp) {
                return [this, wanted] {
                    if (asked_ == wanted) asked_.reset();
                };
            }
            std::sort(found.names.begin(), found.names.end());
            return [this, wanted, names = std::move(found.names),
                    whole = found.end == End::kWhole] { takeCompletions(wanted, names, whole); };
        },
        wanted.folder);
}

void FolderBox::takeCompletions(const Completion& asked, std::vector<QByteArray> names,
                                bool whole) {
    if (asked_ == asked) asked_.reset();
    // An answer for a folder no longer typed is dropped.
    if (!wanted_ || wanted_->folder != asked.folder) return;
    known_ = Known{asked, std::move(names), whole};
    if (holds(asked, whole, *wanted_)) {
        offer(*wanted_);
    } else if (!asked_) {
        followTyping();  // more was typed than this answer holds
    }
}

void FolderBox::offer(const Completion& wanted) {
    completions_->clear();
    const bool hidden = asksHidden(wanted.prefix);
    for (const QByteArray& name : known_->names) {
        if (completions_->rowCount() >= int(kMostCompletions)) break;
        if (!name.startsWith(wanted.prefix) || (!hidden && name.startsWith('.'))) continue;
        const QByteArray path = wanted.folder + name;
        auto* item = new QStandardItem(tavrin::ShownBytes(path).text());
        item->setData(path, Qt::UserRole);
        completions_->appendRow(item);
    }
    if (!hasFocus() || completions_->rowCount() == 0) return;
    completer_->setCompletionPrefix(text());
    if (completer_->completionCount() > 0) completer_->complete();
    hideNeedlessCompletions();
}
