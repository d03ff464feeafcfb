#include "window/settings/RememberedSettings.h"

#include <QSettings>
#include <QSize>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "window/input/FolderBox.h"
#include "window/options/OptionControls.h"
#include "window/options/WindowOptions.h"

namespace tavrin {
namespace {

// Longer values are not a folder anyone typed, nor a text anyone set.
constexpr qsizetype kMostFolderBytes = 64 * 1024;
constexpr qsizetype kMostText = 64 * 1024;
constexpr int kLargestWindow = 100000;
constexpr int kMostListItems = 1000;

// Besides the options: the folders listed last and the window's size.
constexpr char kRecentFoldersKey[] = "recentFolders";
constexpr char kWindowSizeKey[] = "windowSize";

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

std::optional<QString> readText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString || value.toString().size() > kMostText)
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> readList(const QVariant& value) {
    // One item is written as a plain string.
    if (value.typeId() == QMetaType::QString) return QStringList{value.toString()};
    if (value.typeId() != QMetaType::QStringList || value.toStringList().size() > kMostListItems)
        return std::nullopt;
    return value.toStringList();
}

// The remembered value of `option`, checked for its kind; none when it is missing,
// of the wrong kind or makes no sense.
std::optional<OptionValue> readValue(QSettings& settings, const WindowOption& option) {
    const QString key = QString::fromLatin1(option.settingsKey);
    switch (option.kind) {
        case OptionKind::kFolder:
            if (!settings.contains(key)) return std::nullopt;
            if (const auto folder = readFolder(settings.value(key))) return *folder;
            return std::nullopt;
        case OptionKind::kCheck:
            if (const auto checked = readBool(settings.value(key))) return *checked;
            return std::nullopt;
        case OptionKind::kChoice: {
            const auto item = readInt(settings.value(key + QStringLiteral("/item")));
            if (!item) return std::nullopt;
            if (*item != -1) return ChoiceValue{*item, {}};
            const auto text = readText(settings.value(key + QStringLiteral("/text")));
            if (!text) return std::nullopt;
            return ChoiceValue{-1, *text};
        }
        case OptionKind::kText:
            if (const auto text = readText(settings.value(key))) return *text;
            return std::nullopt;
        case OptionKind::kNumber:
            if (const auto number = readInt(settings.value(key))) return *number;
            return std::nullopt;
        case OptionKind::kList:
            if (const auto list = readList(settings.value(key))) return *list;
            return std::nullopt;
    }
    return std::nullopt;
}

void writeValue(QSettings& settings, const WindowOption& option, const OptionValue& value) {
    const QString key = QString::fromLatin1(option.settingsKey);
    switch (option.kind) {
        case OptionKind::kFolder:
            settings.setValue(key, std::get<QByteArray>(value));
            return;
        case OptionKind::kCheck:
            settings.setValue(key, std::get<bool>(value));
            return;
        case OptionKind::kChoice:
            settings.setValue(key + QStringLiteral("/item"), std::get<ChoiceValue>(value).item);
            settings.setValue(key + QStringLiteral("/text"), std::get<ChoiceValue>(value).text);
            return;
        case OptionKind::kText:
            settings.setValue(key, std::get<QString>(value));
            return;
        case OptionKind::kNumber:
            settings.setValue(key, std::get<int>(value));
            return;
        case OptionKind::kList:
            settings.setValue(key, std::get<QStringList>(value));
            return;
    }
}

// The folder box: the kFolder row's control.
FolderBox* folderBox(const QWidget& window) {
    for (const WindowOption& option : WindowOptions()) {
        if (option.kind == OptionKind::kFolder)
            return qobject_cast<FolderBox*>(OptionControl(window, option));
    }
    return nullptr;
}

void restoreRecentFolders(QWidget& window, QSettings& settings) {
    FolderBox* box = folderBox(window);
    if (!box) return;
    std::vector<QByteArray> folders;
    const int count = settings.beginReadArray(QString::fromLatin1(kRecentFoldersKey));
    for (int i = 0; i < count && folders.size() < FolderBox::kRecentFolders; ++i) {
        settings.setArrayIndex(i);
        if (const auto folder = readFolder(settings.value(QStringLiteral("path"))))
            folders.push_back(*folder);
    }
    settings.endArray();
    if (!folders.empty()) box->setRecentFolders(folders);
}

void saveRecentFolders(const QWidget& window, QSettings& settings) {
    const FolderBox* box = folderBox(window);
    if (!box) return;
    const QString key = QString::fromLatin1(kRecentFoldersKey);
    settings.remove(key);
    settings.beginWriteArray(key, int(box->recentFolders().size()));
    for (std::size_t i = 0; i < box->recentFolders().size(); ++i) {
        settings.setArrayIndex(int(i));
        settings.setValue(QStringLiteral("path"), box->recentFolders()[i]);
    }
    settings.endArray();
}

void restoreWindowSize(QWidget& window, QSettings& settings) {
    const QVariant value = settings.value(QString::fromLatin1(kWindowSizeKey));
    if (value.typeId() != QMetaType::QSize) return;
    const QSize size = value.toSize();
    if (size.width() < 1 || size.height() < 1 || size.width() > kLargestWindow ||
        size.height() > kLargestWindow)
        return;
    window.resize(size.expandedTo(window.minimumSizeHint()));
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
    for (const WindowOption& option : WindowOptions()) {
        QWidget* control = option.settingsKey ? OptionControl(window, option) : nullptr;
        if (!control) continue;
        if (const auto value = readValue(settings, option))
            WriteOptionValue(option, *control, *value);
    }
    restoreRecentFolders(window, settings);
    restoreWindowSize(window, settings);
}

void RestoreWindowSettings(QWidget& window) { RestoreWindowSettings(window, *userSettings()); }

bool SaveWindowSettings(const QWidget& window, QSettings& settings) {
    for (const WindowOption& option : WindowOptions()) {
        const QWidget* control = option.settingsKey ? OptionControl(window, option) : nullptr;
        if (!control) continue;
        if (const auto value = ReadOptionValue(option, *control))
            writeValue(settings, option, *value);
    }
    saveRecentFolders(window, settings);
    settings.setValue(QString::fromLatin1(kWindowSizeKey), window.size());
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
