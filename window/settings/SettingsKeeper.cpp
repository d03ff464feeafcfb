/*
 * Change signals from the window's controls restart a one-second timer, whose timeout takes a
 * snapshot, compares it with the last one handed over and passes it to the writer if something
 * differs. Folder listings and clears gather in changes_ between hand-overs, because the list
 * alone does not tell a fresh listing from an old one. finish() makes the last hand-over, and
 * signals after it start no save.
 */
#include "window/settings/SettingsKeeper.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "window/input/FolderBox.h"
#include "window/options/WindowOptions.h"
#include "window/settings/RememberedSettings.h"
#include "window/settings/SettingsWriter.h"

namespace tavrin {

SettingsKeeper::SettingsKeeper(QWidget& window)
    : QObject(&window),
      window_(window),
      writer_(std::make_unique<SettingsWriter>(SettingsFilePath(), FolderBox::kRecentFolders)) {
    RestoreWindowSettings(window_);
    // What the file holds now needs no save.
    handed_ = WindowSettingsSnapshot(window_);
    quiet_ = new QTimer(this);
    quiet_->setSingleShot(true);
    quiet_->setInterval(kQuietTime);
    connect(quiet_, &QTimer::timeout, this, &SettingsKeeper::saveNow);
    // Only now: the restored values are no change.
    watchControls();
}

// Defined here because unique_ptr needs the complete SettingsWriter to delete it, and the header
// only declares that type.
SettingsKeeper::~SettingsKeeper() = default;

void SettingsKeeper::watchControls() {
    for (const WindowOption& option : WindowOptions()) {
        QWidget* control = option.settingsKey ? OptionControl(window_, option) : nullptr;
        if (!control) continue;
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            connect(box, &QCheckBox::toggled, this, &SettingsKeeper::saveSoon);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            connect(combo, &QComboBox::currentIndexChanged, this, &SettingsKeeper::saveSoon);
            // Typing into an editable box can change its text without changing the index; if one
            // choice sends both signals, the timer still makes one save of them.
            connect(combo, &QComboBox::editTextChanged, this, &SettingsKeeper::saveSoon);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            connect(edit, &QLineEdit::textChanged, this, &SettingsKeeper::saveSoon);
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            connect(spin, &QSpinBox::valueChanged, this, &SettingsKeeper::saveSoon);
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            connect(list, &QListWidget::itemChanged, this, &SettingsKeeper::saveSoon);
            connect(list->model(), &QAbstractItemModel::rowsMoved, this, &SettingsKeeper::saveSoon);
        }
        if (auto* box = qobject_cast<FolderBox*>(control)) {
            connect(box, &FolderBox::folderListed, this, [this](const QByteArray& folder) {
                changes_.listed.push_back(folder);
                saveSoon();
            });
            connect(box, &FolderBox::recentFoldersCleared, this, [this] {
                // A clear outdates the listings before it: A listed, a clear, then B listed leaves
                // cleared set and B alone in listed.
                changes_ = RecentChanges{{}, true};
                saveSoon();
            });
        }
    }
}

void SettingsKeeper::saveSoon() {
    if (!finished_) quiet_->start();
}

void SettingsKeeper::saveNow() {
    if (finished_) return;
    quiet_->stop();
    SettingsSnapshot snapshot = WindowSettingsSnapshot(window_);
    // Listing the newest folder again can leave the list equal, but the merge still has to learn
    // of it, or it would drop that folder if another window had removed it from the file.
    if (snapshot.values == handed_.values && snapshot.recent == handed_.recent &&
        changes_.listed.empty() && !changes_.cleared)
        return;
    handed_ = snapshot;
    snapshot.changes = std::exchange(changes_, RecentChanges{});
    writer_->save(std::move(snapshot));
}

bool SettingsKeeper::finish(std::chrono::milliseconds deadline) {
    if (finished_) return true;
    saveNow();
    // Set after saveNow(), which returns at once when the flag is set.
    finished_ = true;
    return writer_->waitUntilSaved(deadline);
}

}  // namespace tavrin
