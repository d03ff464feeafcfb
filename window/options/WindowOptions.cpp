#include "window/options/WindowOptions.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstring>

#include "window/options/OptionControls.h"
#include "window/options/ShowChoice.h"

namespace tavrin {
namespace {

// The folder box's bytes, unchanged: not trimmed, not decoded; a leading "~" is
// expanded on the listing's thread (the user database may be slow). Nothing typed:
// nothing to list.
bool setFolder(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    const QByteArray& bytes = std::get<QByteArray>(value);
    if (bytes.isEmpty()) return false;
    request.folder = bytes.toStdString();
    return true;
}

bool setShow(const WindowOption& option, const OptionValue& value, ListingRequest& request) {
    const ChoiceValue& choice = std::get<ChoiceValue>(value);
    const std::optional<ShowChoice> show =
        ReadShowChoice(choice.item, choice.text, OptionItems(option));
    request.namePatterns.clear();
    if (!show) return false;
    request.show = show->show;
    request.namePatterns = show->namePatterns;
    return true;
}

// A check box's row: the request's switch it sets.
template <bool ListingRequest::*Field>
bool setSwitch(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    request.*Field = std::get<bool>(value);
    return true;
}

// "Sort by Name": name order, or the file system's own.
bool setSortByName(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    request.sort.key = std::get<bool>(value) ? SortKey::kName : SortKey::kNone;
    return true;
}

// A row that asks nothing of the listing.
bool setNothing(const WindowOption&, const OptionValue&, ListingRequest&) { return true; }

// A column's check box: switched on, the column goes to its place in the order
// name, path, size, modified whatever the order the boxes are read in.
template <Column kColumn>
bool setColumn(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    SwitchColumn(request.columns, kColumn, std::get<bool>(value));
    return true;
}

std::vector<WindowOption> makeTable() {
    using Kind = OptionKind;
    using Home = OptionHome;
    return {
        {.objectName = "tavDirectoryEdit1",
         .caption = nullptr,
         .kind = Kind::kFolder,
         .home = Home::kFolderRow,
         .tabPlace = 0,
         .settingsKey = "folder",
         .lockedWhileListing = true,
         .setRequest = setFolder,
         .problemCaption = QT_TRANSLATE_NOOP("WindowOptions", "Choose A Folder"),
         .problemText = QT_TRANSLATE_NOOP("WindowOptions", "Please choose a folder first.")},
        {.objectName = "tavComboBox1",
         .caption = nullptr,
         .kind = Kind::kChoice,
         .home = Home::kShowRow,
         .tabPlace = 10,
         .settingsKey = "show",
         .lockedWhileListing = true,
         .setRequest = setShow,
         // In ShowMode's order.
         .items = {QT_TRANSLATE_NOOP("WindowOptions", "Files"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Folders"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Files and Folders")},
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Choose what to list, or type name patterns such as *.jpg; "
                                   "*.png, or for folders Folders: album*"),
         .placeholder =
             QT_TRANSLATE_NOOP("WindowOptions", "Name patterns: *.jpg; *.png or Folders: album*"),
         .problemCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Selection"),
         .problemText = QT_TRANSLATE_NOOP("WindowOptions",
                                          "Please choose what to show from the list, or type "
                                          "name patterns such as *.jpg; *.png.")},
        {.objectName = "tavCheckBox1",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Scan Sub-&folders"),
         .kind = Kind::kCheck,
         .home = Home::kShowRow,
         .tabPlace = 11,
         .settingsKey = "scanSubFolders",
         .lockedWhileListing = true,
         .setRequest = setSwitch<&ListingRequest::scanSubFolders>},
        // The "Additional Options", in column order.
        {.objectName = "tavCheckGroup2Item0",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Show Full &Path"),
         .kind = Kind::kCheck,
         .home = Home::kOptionsGroup,
         .tabPlace = 6,
         .settingsKey = "showFullPath",
         .lockedWhileListing = true,
         .setRequest = setColumn<Column::kPath>},
        {.objectName = "tavCheckGroup2Item1",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Show File Si&ze"),
         .kind = Kind::kCheck,
         .home = Home::kOptionsGroup,
         .tabPlace = 7,
         .settingsKey = "showFileSize",
         .lockedWhileListing = true,
         .setRequest = setColumn<Column::kSize>},
        {.objectName = "tavCheckGroup2Item2",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Show &Modification Date"),
         .kind = Kind::kCheck,
         .home = Home::kOptionsGroup,
         .tabPlace = 8,
         .settingsKey = "showModificationDate",
         .lockedWhileListing = true,
         .setRequest = setColumn<Column::kModified>},
        {.objectName = "tavCheckGroup2Item3",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Sort by &Name"),
         .kind = Kind::kCheck,
         .home = Home::kOptionsGroup,
         .tabPlace = 9,
         .settingsKey = "sortByName",
         .lockedWhileListing = true,
         .setRequest = setSortByName},
        // The boxes after a listing and after Copy, which say what the status bar says
        // too: off by default, so that every command has its box as it always had.
        {.objectName = "tavQuietListingComplete",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Don't Show \"Listing Compl&ete\""),
         .kind = Kind::kCheck,
         .home = Home::kBoxChoices,
         .tabPlace = 20,
         .settingsKey = "quietListingComplete",
         .lockedWhileListing = false,
         .setRequest = setNothing},
        {.objectName = "tavQuietCopyComplete",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Don't Show \"Cop&y Complete\""),
         .kind = Kind::kCheck,
         .home = Home::kBoxChoices,
         .tabPlace = 21,
         .settingsKey = "quietCopyComplete",
         .lockedWhileListing = false,
         .setRequest = setNothing},
    };
}

}  // namespace

const std::vector<WindowOption>& WindowOptions() {
    static const std::vector<WindowOption> table = makeTable();
    return table;
}

const WindowOption* FindWindowOption(const char* objectName) {
    for (const WindowOption& option : WindowOptions()) {
        if (std::strcmp(option.objectName, objectName) == 0) return &option;
    }
    return nullptr;
}

QString OptionText(const char* source) {
    return QCoreApplication::translate("WindowOptions", source);
}

QStringList OptionItems(const WindowOption& option) {
    QStringList items;
    for (const char* item : option.items) items << OptionText(item);
    return items;
}

QWidget* OptionControl(const QWidget& window, const WindowOption& option) {
    return window.findChild<QWidget*>(QString::fromLatin1(option.objectName));
}

const WindowOption* FillListingRequest(const QWidget& window, ListingRequest& request) {
    const WindowOption* problem = nullptr;
    for (const WindowOption& option : WindowOptions()) {
        const QWidget* control = OptionControl(window, option);
        if (!control) continue;
        const std::optional<OptionValue> value = ReadOptionValue(option, *control);
        if (value && !option.setRequest(option, *value, request) && !problem) problem = &option;
    }
    return problem;
}

}  // namespace tavrin
