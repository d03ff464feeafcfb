/*
 * Carries the window's state between its controls and the settings file. Restoring reads and
 * parses the file, then checks each option's value for its kind before it reaches the control;
 * saving goes the other way, through a snapshot of encoded values that SaveSettings() gets
 * together with the recent folders. readValue() and writeValue() are a pair and must agree on the
 * keys and types of each OptionKind. An option's value that is missing or does not fit is passed
 * over alone, and its control stays as it was.
 */
#include "window/settings/RememberedSettings.h"

#include <QFile>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "window/input/FolderBox.h"
#include "window/options/OptionControls.h"
#include "window/options/WindowOptions.h"
#include "window/settings/SettingsFile.h"

namespace tavrin {
namespace {

// Longer values are not a text anyone set.
constexpr qsizetype kMostText = 64 * 1024;
constexpr int kLargestWindow = 100000;
constexpr int kMostListItems = 1000;

// Besides the options and the folders listed last: the window's place and state
// (QWidget::saveGeometry), and its size alone, which earlier versions read.
constexpr char kWindowGeometryKey[] = "windowGeometry";
constexpr char kWindowSizeKey[] = "windowSize";

// A key's value as QSettings would give it; invalid when the key is missing.
QVariant valueOf(const SettingsText& values, const QString& key) {
    const auto found = values.find(key);
    return found == values.end() ? QVariant() : DecodeSettingsValue(found->second);
}

// Only the exact words count: "True" or "1" gives none, and the control keeps its state.
std::optional<bool> readBool(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    if (value.toString() == QStringLiteral("true")) return true;
    if (value.toString() == QStringLiteral("false")) return false;
    return std::nullopt;
}

// "12" gives 12; "12px", an empty text or a number beyond the range of int gives none, since
// toInt() then clears `ok`.
std::optional<int> readInt(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QString> readText(const QVariant& value) {
    if (value.typeId() != QMetaType::QString || value.toString().size() > kMostText)
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> readList(const QVariant& value) {
    // One item is written as a plain string, none as an invalid value.
    if (value.typeId() == QMetaType::QString) return QStringList{value.toString()};
    if (!value.isValid()) return QStringList{};
    // A list of more than kMostListItems is refused whole, not cut to that length.
    if (value.typeId() != QMetaType::QStringList || value.toStringList().size() > kMostListItems)
        return std::nullopt;
    return value.toStringList();
}

// The remembered value of `option`, checked for its kind; none when it is missing,
// of the wrong kind or makes no sense.
std::optional<OptionValue> readValue(const SettingsText& values, const WindowOption& option) {
    const QString key = QString::fromLatin1(option.settingsKey);
    switch (option.kind) {
        case OptionKind::kFolder: {
            const auto found = values.find(key);
            if (found == values.end()) return std::nullopt;
            if (const auto folder = ReadFolderValue(found->second)) return *folder;
            return std::nullopt;
        }
        case OptionKind::kCheck:
            if (const auto checked = readBool(valueOf(values, key))) return *checked;
            return std::nullopt;
        case OptionKind::kChoice: {
            const auto item = readInt(valueOf(values, key + QStringLiteral("/item")));
            if (!item) return std::nullopt;
            // Only item -1 needs its text: "/item" 2 gives item 2 with an empty text whatever
            // "/text" holds, while -1 with "/text" missing gives none rather than an empty text.
            if (*item != -1) return ChoiceValue{*item, {}};
            const auto text = readText(valueOf(values, key + QStringLiteral("/text")));
            if (!text) return std::nullopt;
            return ChoiceValue{-1, *text};
        }
        case OptionKind::kText:
            if (const auto text = readText(valueOf(values, key))) return *text;
            return std::nullopt;
        case OptionKind::kNumber:
            if (const auto number = readInt(valueOf(values, key))) return *number;
            return std::nullopt;
        case OptionKind::kList:
            // valueOf() gives an invalid value for a missing key, which readList() takes for an
            // empty list; without this test a file lacking the key would overwrite the control's
            // list with nothing.
            if (!values.count(key)) return std::nullopt;
            if (const auto list = readList(valueOf(values, key))) return *list;
            return std::nullopt;
    }
    return std::nullopt;
}

// The alternative held by `value` must be the one for option.kind, else std::get throws
// std::bad_variant_access. A choice writes both its keys, though readValue() looks at the text
// only for item -1.
void writeValue(SettingsText& values, const WindowOption& option, const OptionValue& value) {
    const QString key = QString::fromLatin1(option.settingsKey);
    switch (option.kind) {
        case OptionKind::kFolder:
            values[key] = EncodeSettingsValue(std::get<QByteArray>(value));
            return;
        case OptionKind::kCheck:
            values[key] = EncodeSettingsValue(std::get<bool>(value));
            return;
        case OptionKind::kChoice:
            values[key + QStringLiteral("/item")] =
                EncodeSettingsValue(std::get<ChoiceValue>(value).item);
            values[key + QStringLiteral("/text")] =
                EncodeSettingsValue(std::get<ChoiceValue>(value).text);
            return;
        case OptionKind::kText:
            values[key] = EncodeSettingsValue(std::get<QString>(value));
            return;
        case OptionKind::kNumber:
            values[key] = EncodeSettingsValue(std::get<int>(value));
            return;
        case OptionKind::kList:
            values[key] = EncodeSettingsValue(std::get<QStringList>(value));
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

// A size outside 1 to kLargestWindow in either direction leaves the window untouched. A good one
// is raised to the minimum hint, width and height apart: 640x200 with a hint of 480x320 becomes
// 640x320.
bool restoreWindowSize(QWidget& window, const SettingsText& values) {
    const QVariant value = valueOf(values, QString::fromLatin1(kWindowSizeKey));
    if (value.typeId() != QMetaType::QSize) return false;
    const QSize size = value.toSize();
    if (size.width() < 1 || size.height() < 1 || size.width() > kLargestWindow ||
        size.height() > kLargestWindow)
        return false;
    window.resize(size.expandedTo(window.minimumSizeHint()));
    return true;
}

void restorePlace(QWidget& window, const SettingsText& values) {
    const QVariant geometry = valueOf(values, QString::fromLatin1(kWindowGeometryKey));
    // The toolkit's own record: the screen it was on, where and how large, maximized
    // or not; moved onto a screen that is there now.
    if (geometry.typeId() == QMetaType::QByteArray &&
        window.restoreGeometry(geometry.toByteArray())) {
        // A maximized or full-screen window keeps the size of that state; a normal one is raised
        // to what its contents need now, as the recorded size may be below it.
        if (!window.isMaximized() && !window.isFullScreen())
            window.resize(window.size().expandedTo(window.minimumSizeHint()));
        return;
    }
    restoreWindowSize(window, values);
}

}  // namespace

// On Linux this lies under $XDG_CONFIG_HOME, or ~/.config when that is unset.
// GenericConfigLocation does not depend on the application's name, so the folder is spelled out
// here.
QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavrin-utility/tavrin-utility.conf");
}

void RestoreWindowSettings(QWidget& window) {
    const SettingsFileRead read = ReadSettingsFile(QFile::encodeName(SettingsFilePath()));
    if (read.outcome != SettingsFileRead::Outcome::kRead) return;
    const SettingsText values = ParseSettingsText(read.bytes).values;
    for (const WindowOption& option : WindowOptions()) {
        // An option without a settings key is not remembered; the same test in
        // WindowSettingsSnapshot() keeps both directions to the same options.
        QWidget* control = option.settingsKey ? OptionControl(window, option) : nullptr;
        if (!control) continue;
        if (const auto value = readValue(values, option))
            WriteOptionValue(option, *control, *value);
    }
    if (FolderBox* box = folderBox(window)) {
        const std::vector<QByteArray> folders =
            ReadRecentFolders(values, FolderBox::kRecentFolders);
        if (!folders.empty()) box->setRecentFolders(folders);
    }
    // Comes after the options are written: minimumSizeHint() is then asked of the window with its
    // restored contents.
    restorePlace(window, values);
}

SettingsSnapshot WindowSettingsSnapshot(const QWidget& window) {
    SettingsSnapshot snapshot;
    for (const WindowOption& option : WindowOptions()) {
        const QWidget* control = option.settingsKey ? OptionControl(window, option) : nullptr;
        if (!control) continue;
        if (const auto value = ReadOptionValue(option, *control))
            writeValue(snapshot.values, option, *value);
    }
    if (const FolderBox* box = folderBox(window)) snapshot.recent = box->recentFolders();
    snapshot.values[QString::fromLatin1(kWindowGeometryKey)] =
        EncodeSettingsValue(window.saveGeometry());
    // The size it has when it is neither maximized nor full screen.
    const bool normal = !window.isMaximized() && !window.isFullScreen();
    // normalGeometry() is what the window goes back to: one maximized to 1920x1080 from 800x600
    // saves 800x600, so that restoreWindowSize() does not make a normal window as large as the
    // screen.
    snapshot.values[QString::fromLatin1(kWindowSizeKey)] =
        EncodeSettingsValue(normal ? window.size() : window.normalGeometry().size());
    return snapshot;
}

bool SaveWindowSettings(const QWidget& window) {
    const SettingsSnapshot snapshot = WindowSettingsSnapshot(window);
    // Without a record of what changed, each of this window's folders counts as
    // listed here.
    RecentChanges changes;
    changes.listed = snapshot.recent;
    const SaveOutcome outcome =
        SaveSettings(SettingsFilePath(), snapshot, changes, FolderBox::kRecentFolders);
    // Tested apart from `saved`: a problem is told whether or not the save went through.
    if (!outcome.problem.isEmpty()) ReportSettingsProblem(outcome.problem);
    return outcome.saved;
}

void ReportSettingsProblem(const QString& problem) {
    // The text is an argument, not the format, so a "%" in it is printed as it stands; the
    // toLocal8Bit() temporary lives until fprintf returns.
    std::fprintf(stderr, "tavrin-utility: %s\n", problem.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace tavrin
