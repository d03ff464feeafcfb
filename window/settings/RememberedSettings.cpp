#include "window/settings/RememberedSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>
#include <QSize>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "window/input/FolderBox.h"

namespace tavrin {
namespace {

enum class Kind {
    Folder,         // the folder box's bytes
    RecentFolders,  // its folders listed last
    Choice,         // a drop-down's item, or its typed text
    Check,          // a check box
    WindowSize,     // the window's client size (the control is the window)
};

struct Remembered {
    const char* key;
    const char* control;  // object name; empty: the window itself
    Kind kind;
};

// What is kept: one line a control.
constexpr std::array kRemembered{
    Remembered{"folder", "tavDirectoryEdit1", Kind::Folder},
    Remembered{"recentFolders", "tavDirectoryEdit1", Kind::RecentFolders},
    Remembered{"show", "tavComboBox1", Kind::Choice},
    Remembered{"scanSubFolders", "tavCheckBox1", Kind::Check},
    Remembered{"showFullPath", "tavCheckGroup2Item0", Kind::Check},
    Remembered{"showFileSize", "tavCheckGroup2Item1", Kind::Check},
    Remembered{"showModificationDate", "tavCheckGroup2Item2", Kind::Check},
    Remembered{"windowSize", "", Kind::WindowSize},
};

// Longer values are not a folder anyone typed.
constexpr qsizetype kMostFolderBytes = 64 * 1024;
constexpr int kLargestWindow = 100000;

QString keyOf(const Remembered& item) { return QString::fromLatin1(item.key); }

std::optional<bool> readBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    if (value.toString() == QStringLiteral("true")) return true;
    if (value.toString() == QStringLiteral("false")) return false;
    return std::nullopt;
}

std::optional<int> readInt(const QVariant& value) {
    if (value.typeId() == QMetaType::Int) return value.toInt();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QByteArray> readFolder(const QVariant& value) {
    QByteArray bytes;
    if (value.typeId() == QMetaType::QByteArray) {
        bytes = value.toByteArray();
    } else if (value.typeId() == QMetaType::QString) {
        bytes = value.toString().toUtf8();
    } else {
        return std::nullopt;
    }
    if (bytes.size() > kMostFolderBytes || bytes.contains('\0')) return std::nullopt;
    return bytes;
}

void restoreOne(QWidget& window, QSettings& settings, const Remembered& item) {
    const QString key = keyOf(item);
    QWidget* control =
        *item.control ? window.findChild<QWidget*>(QString::fromLatin1(item.control)) : &window;
    if (!control) return;
    switch (item.kind) {
        case Kind::Folder: {
            auto* box = qobject_cast<FolderBox*>(control);
            if (!box || !settings.contains(key)) return;
            if (const auto folder = readFolder(settings.value(key))) box->setFolderBytes(*folder);
            return;
        }
        case Kind::RecentFolders: {
            auto* box = qobject_cast<FolderBox*>(control);
            if (!box) return;
            std::vector<QByteArray> folders;
            const int count = settings.beginReadArray(key);
            for (int i = 0; i < count && folders.size() < FolderBox::kRecentFolders; ++i) {
                settings.setArrayIndex(i);
                if (const auto folder = readFolder(settings.value(QStringLiteral("path"))))
                    folders.push_back(*folder);
            }
            settings.endArray();
            if (!folders.empty()) box->setRecentFolders(folders);
            return;
        }
        case Kind::Choice: {
            auto* combo = qobject_cast<QComboBox*>(control);
            if (!combo) return;
            const auto index = readInt(settings.value(key + QStringLiteral("/item")));
            if (!index) return;
            if (*index >= 0 && *index < combo->count()) {
                combo->setCurrentIndex(*index);
            } else if (*index == -1 && combo->isEditable()) {
                const QVariant text = settings.value(key + QStringLiteral("/text"));
                if (text.typeId() != QMetaType::QString) return;
                combo->setCurrentIndex(-1);
                combo->setEditText(text.toString());
            }
            return;
        }
        case Kind::Check: {
            auto* box = qobject_cast<QCheckBox*>(control);
            if (!box) return;
            if (const auto checked = readBool(settings.value(key))) box->setChecked(*checked);
            return;
        }
        case Kind::WindowSize: {
            const QVariant value = settings.value(key);
            if (value.typeId() != QMetaType::QSize) return;
            const QSize size = value.toSize();
            if (size.width() < 1 || size.height() < 1 || size.width() > kLargestWindow ||
                size.height() > kLargestWindow)
                return;
            control->resize(size.expandedTo(control->minimumSizeHint()));
            return;
        }
    }
}

void saveOne(const QWidget& window, QSettings& settings, const Remembered& item) {
    const QString key = keyOf(item);
    const QWidget* control =
        *item.control ? window.findChild<QWidget*>(QString::fromLatin1(item.control)) : &window;
    if (!control) return;
    switch (item.kind) {
        case Kind::Folder:
            if (const auto* box = qobject_cast<const FolderBox*>(control))
                settings.setValue(key, box->folderBytes());
            return;
        case Kind::RecentFolders:
            if (const auto* box = qobject_cast<const FolderBox*>(control)) {
                settings.remove(key);
                settings.beginWriteArray(key, int(box->recentFolders().size()));
                for (std::size_t i = 0; i < box->recentFolders().size(); ++i) {
                    settings.setArrayIndex(int(i));
                    settings.setValue(QStringLiteral("path"), box->recentFolders()[i]);
                }
                settings.endArray();
            }
            return;
        case Kind::Choice:
            if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
                settings.setValue(key + QStringLiteral("/item"), combo->currentIndex());
                settings.setValue(key + QStringLiteral("/text"), combo->currentText());
            }
            return;
        case Kind::Check:
            if (const auto* box = qobject_cast<const QCheckBox*>(control))
                settings.setValue(key, box->isChecked());
            return;
        case Kind::WindowSize:
            settings.setValue(key, control->size());
            return;
    }
}

std::unique_ptr<QSettings> userSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("tavrin-utility"),
                                       QStringLiteral("tavrin-utility"));
}

}  // namespace

QString SettingsFilePath() { return userSettings()->fileName(); }

void RestoreWindowSettings(QWidget& window, QSettings& settings) {
    settings.allKeys();  // reads the file now, so that its status is known
    if (settings.status() != QSettings::NoError) return;
    for (const Remembered& item : kRemembered) restoreOne(window, settings, item);
}

void RestoreWindowSettings(QWidget& window) { RestoreWindowSettings(window, *userSettings()); }

bool SaveWindowSettings(const QWidget& window, QSettings& settings) {
    for (const Remembered& item : kRemembered) saveOne(window, settings, item);
    settings.sync();
    if (settings.status() == QSettings::NoError) return true;
    std::fprintf(stderr, "tavrin-utility: cannot save the settings to %s\n",
                 settings.fileName().toLocal8Bit().constData());
    return false;
}

bool SaveWindowSettings(const QWidget& window) {
    return SaveWindowSettings(window, *userSettings());
}

}  // namespace tavrin
