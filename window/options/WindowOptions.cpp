/*
 * Holds the table of option rows and turns the controls under a window into a ListingRequest.
 * FillListingRequest walks the rows in table order, finds each control by its object name, reads
 * it with ReadOptionValue and hands the value to the row's setter, which writes its part of the
 * request or returns false. The setters share no state but the request, so the order of the rows
 * counts: setColumnList reads what the column boxes' setters left there. Captions and items stay
 * source texts in the table and are translated on each call. Several item lists are matched by
 * position with an enum or an array, so their orders must stay equal.
 */
#include "window/options/WindowOptions.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>

#include "window/options/FilterOptions.h"
#include "window/options/OptionControls.h"
#include "window/options/ShowChoice.h"

namespace tavrin {
namespace {

// The folder box's bytes, unchanged: not trimmed, not decoded; a leading "~" is
// expanded on the listing's thread (the user database may be slow). Nothing typed:
// nothing to list.
bool setFolder(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // std::get throws when the variant holds another alternative, so a row's kind and its setter
    // must agree: kFolder goes with QByteArray here. The same holds for each setter below that
    // reads its value.
    const QByteArray& bytes = std::get<QByteArray>(value);
    // Left before the assignment: request.folder keeps what it held, so the caller must heed the
    // false.
    if (bytes.isEmpty()) return false;
    request.folder = bytes.toStdString();
    return true;
}

// The chosen item or the typed text is read by ReadShowChoice against the translated items,
// because the user types the names as the box shows them. In English, "Folders: album*" gives the
// mode at index 1 with the one pattern "album*"; plain "*.jpg; *.png" gives files with two
// patterns.
bool setShow(const WindowOption& option, const OptionValue& value, ListingRequest& request) {
    const ChoiceValue& choice = std::get<ChoiceValue>(value);
    const std::optional<ShowChoice> show =
        ReadShowChoice(choice.item, choice.text, OptionItems(option));
    // Cleared before the result is tested, so that a refused text leaves no patterns of an earlier
    // reading in the request. The show mode, by contrast, stays as it was on that path.
    request.namePatterns.clear();
    if (!show) return false;
    request.show = show->show;
    request.namePatterns = show->namePatterns;
    return true;
}

// A check box's row: the request's switch it sets.
template <bool ListingRequest::*Field>
bool setSwitch(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // The field is a template argument because SetRequest is a plain function pointer, which
    // cannot carry a captured value: each switch gets a function of its own.
    request.*Field = std::get<bool>(value);
    return true;
}

// "Sort by Name": name order, or the file system's own.
bool setSortByName(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // Both states write the key, so clearing the box also undoes a name order that the request
    // already held.
    request.sort.key = std::get<bool>(value) ? SortKey::kName : SortKey::kNone;
    return true;
}

// A row that asks nothing of the listing.
bool setNothing(const WindowOption&, const OptionValue&, ListingRequest&) { return true; }

// A column's check box: switched on, the column goes to its place in the order
// name, path, size, modified whatever the order the boxes are read in.
template <Column kColumn>
bool setColumn(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // Edits the column list already in the request instead of building a new one. The three box
    // rows run one after another on that list, and setColumnList then asks it which boxes are on.
    SwitchColumn(request.columns, kColumn, std::get<bool>(value));
    return true;
}

// The columns the Columns dialog lists, after the name that always comes first, in
// the order of its row's items.
constexpr Column kListedColumns[] = {
    Column::kPath,     Column::kSize,        Column::kModified, Column::kCreated,
    Column::kAccessed, Column::kExtension,   Column::kType,     Column::kOwner,
    Column::kGroup,    Column::kPermissions, Column::kTarget,   Column::kItems,
};

// The columns of the form's three boxes: theirs to switch, read before the list.
bool isBoxColumn(Column column) {
    // These must be the same three columns as in the second loop of setColumnList: a column named
    // here but not there would be lost when its box is on and the list leaves it unchosen.
    return column == Column::kPath || column == Column::kSize || column == Column::kModified;
}

// The Columns dialog's list: the name, then the columns chosen there in its order.
// The three boxes' columns are on where their boxes are (the dialog keeps its items
// in step with them): one the list leaves unchosen still comes, at its place in
// the fixed order.
bool setColumnList(const WindowOption& option, const OptionValue& value, ListingRequest& request) {
    // Built apart from request.columns, which is still needed below as the record of the boxes
    // that are on.
    std::vector<Column> columns{Column::kName};
    for (const QString& source : std::get<QStringList>(value)) {
        // The index serves both the row's items and kListedColumns, so the row may not have more
        // items than that array has entries, and a new column goes to the same place in both.
        // Source texts are compared, not captions, which makes the match the same in every
        // language; a text that the row does not have adds nothing.
        for (std::size_t i = 0; i < option.items.size(); ++i) {
            const Column column = kListedColumns[i];
            if (source != QLatin1String(option.items[i])) continue;
            // The box wins over the list: with the size box off, a list of "Size", "Owner" gives
            // name, owner. The other columns have no box and need only be chosen.
            if (!isBoxColumn(column) || HasColumn(request.columns, column))
                columns.push_back(column);
        }
    }
    // Brings in box columns that the list left out: with the path and size boxes on and "Owner",
    // "Size" chosen, the first loop gives name, owner, size, and path is added here. Columns
    // already taken from the list are passed too, so the user's order holds only as long as
    // SwitchColumn leaves a present column in its place.
    for (const Column column : {Column::kPath, Column::kSize, Column::kModified}) {
        if (HasColumn(request.columns, column)) SwitchColumn(columns, column, true);
    }
    // Replaced only now, after the last HasColumn question to the old list.
    request.columns = std::move(columns);
    return true;
}

// The fixed time styles in the order of the row's items; a typed text is a
// strftime format (its "+" may be left out).
bool setTimeStyle(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // A chosen item is looked up by its position in TimeStyleNames, not by its caption, which is
    // translated.
    const ChoiceValue& choice = std::get<ChoiceValue>(value);
    const std::span<const std::string_view> names = TimeStyleNames();
    std::optional<TimeStyle> style;
    // An index beyond the names is handled like -1: the text decides.
    if (choice.item >= 0 && std::size_t(choice.item) < names.size()) {
        style = TimeStyleByName(names[std::size_t(choice.item)]);
    } else {
        // "%d.%m.%Y" becomes "+%d.%m.%Y", while a text that has its "+" is passed on unchanged. As
        // every typed text ends up with a "+", a style's bare name typed here is taken as a format
        // too, not as the name. A blank text or a lone "+" holds no format and leaves the style
        // unset.
        const QString format = choice.text.trimmed();
        if (!format.isEmpty() && format != QLatin1String("+")) {
            style = TimeStyleByName(
                (format.startsWith(QLatin1Char('+')) ? format : QLatin1Char('+') + format)
                    .toStdString());
        }
    }
    // Reached with no style: the request keeps its former time style and the row's problem box is
    // due.
    if (!style) return false;
    request.timeStyle = *style;
    return true;
}

// Takes the style by the item's position: item 1, "Human-readable", gives kHumanReadable. Typed
// text has the item -1 and is refused, since sizes have no format of their own to type.
bool setSizeStyle(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // In the order of the row's items. A new style needs an entry here and an item at the same
    // place in the row; the range check below follows the array's length.
    constexpr SizeStyle kStyles[] = {SizeStyle::kBytes, SizeStyle::kHumanReadable, SizeStyle::kSi};
    const int item = std::get<ChoiceValue>(value).item;
    if (item < 0 || item >= int(std::size(kStyles))) return false;
    request.sizeStyle = kStyles[item];
    return true;
}

// Builds the form's and the Columns dialog's rows. Designated initializers must follow the order
// of WindowOption's fields, and a field left out takes its default there, such as a null hint or
// no items.
std::vector<WindowOption> makeTable() {
    using Kind = OptionKind;
    using Home = OptionHome;
    // The order here is the order of reading, not that of the keyboard: the "Show:" row stands
    // second with tab place 10, before the group's boxes with 6 to 9. It also decides which
    // problem is told first when several rows have one: a missing folder comes before an unknown
    // selection. The three column boxes must stay above the columns list.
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
        // The Columns dialog, read after the boxes whose columns its list orders.
        {.objectName = "tavColumnsList",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "&Columns after the name:"),
         .kind = Kind::kList,
         .home = Home::kColumnsDialog,
         .tabPlace = 30,
         .settingsKey = "columns",
         .lockedWhileListing = true,
         .setRequest = setColumnList,
         // In kListedColumns' order.
         .items = {QT_TRANSLATE_NOOP("WindowOptions", "Full Path"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Size"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Modified"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Created"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Accessed"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Extension"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Type"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Owner"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Group"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Permissions"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Target"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Items")}},
        {.objectName = "tavTimeStyle",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "&Times:"),
         .kind = Kind::kChoice,
         .home = Home::kColumnsDialog,
         .tabPlace = 31,
         .settingsKey = "timeStyle",
         .lockedWhileListing = true,
         .setRequest = setTimeStyle,
         // In TimeStyleNames' order.
         .items = {QT_TRANSLATE_NOOP("WindowOptions", "Date and time (2024-05-04 09:07)"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Long ISO (2024-05-04 09:07, always \":\")"),
                   QT_TRANSLATE_NOOP("WindowOptions",
                                     "Full ISO (2024-05-04 09:07:33.000000000 +0200)"),
                   QT_TRANSLATE_NOOP("WindowOptions", "ISO 8601 (2024-05-04T09:07:33+02:00)")},
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Choose how times are written, or type a format such as "
                                   "+%d.%m.%Y %H:%M"),
         .placeholder = QT_TRANSLATE_NOOP("WindowOptions", "A format such as +%d.%m.%Y %H:%M"),
         .problemCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Time Style"),
         .problemText = QT_TRANSLATE_NOOP("WindowOptions",
                                          "Please choose how times are written from the list "
                                          "in Columns, or type a format such as +%d.%m.%Y %H:%M.")},
        {.objectName = "tavSizeStyle",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "S&izes:"),
         .kind = Kind::kChoice,
         .home = Home::kColumnsDialog,
         .tabPlace = 32,
         .settingsKey = "sizeStyle",
         .lockedWhileListing = true,
         .setRequest = setSizeStyle,
         // In SizeStyle's order.
         .items = {QT_TRANSLATE_NOOP("WindowOptions", "Bytes (1234567)"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Human-readable (1.2M, powers of 1024)"),
                   QT_TRANSLATE_NOOP("WindowOptions", "SI (1.3M, powers of 1000)")},
         .problemCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Size Style"),
         .problemText = QT_TRANSLATE_NOOP("WindowOptions",
                                          "Please choose how sizes are written from the list "
                                          "in Columns.")},
        // Copy and Save write the columns' names first (the screen has its header).
        {.objectName = "tavHeaderLine",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Include a &header line in Copy and Save"),
         .kind = Kind::kCheck,
         .home = Home::kColumnsDialog,
         .tabPlace = 33,
         .settingsKey = "headerLine",
         .lockedWhileListing = true,
         .setRequest = setSwitch<&ListingRequest::header>},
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

// The Filter dialog's rows are appended, so their setters run after those of makeTable, and a
// problem of theirs is reported only when no earlier row has one.
const std::vector<WindowOption>& WindowOptions() {
    // Built on the first call, which C++ makes safe against several threads calling at once, and
    // not changed afterwards. That keeps the row pointers returned by FindWindowOption and
    // FillListingRequest valid for as long as the program runs; adding rows later could move the
    // table and break them.
    static const std::vector<WindowOption> table = [] {
        std::vector<WindowOption> rows = makeTable();
        std::vector<WindowOption> filter = FilterDialogOptions();
        rows.insert(rows.end(), filter.begin(), filter.end());
        return rows;
    }();
    return table;
}

// A linear search; with a name used twice, the first row would be found, so object names must be
// unique. The name must not be null, as strcmp reads it.
const WindowOption* FindWindowOption(const char* objectName) {
    for (const WindowOption& option : WindowOptions()) {
        // Compares the characters, since equal literals in different places need not share an
        // address.
        if (std::strcmp(option.objectName, objectName) == 0) return &option;
    }
    return nullptr;
}

// The context must be the one in the table's QT_TRANSLATE_NOOP marks; under another, translate()
// finds no entry and gives back the source text. Looked up on each call, so a translator installed
// after the table was built still counts.
QString OptionText(const char* source) {
    return QCoreApplication::translate("WindowOptions", source);
}

// Keeps the row's order and length, so that index i here is index i in option.items;
// ReadShowChoice turns such an index into a ShowMode. Empty for a row without items.
QStringList OptionItems(const WindowOption& option) {
    QStringList items;
    for (const char* item : option.items) items << OptionText(item);
    return items;
}

// findChild searches all levels below the window, so a control inside a group box or in a dialog
// that is a child of the window is found as well.
QWidget* OptionControl(const QWidget& window, const WindowOption& option) {
    return window.findChild<QWidget*>(QString::fromLatin1(option.objectName));
}

// Reads all rows even after a problem: the later setters still write their fields, and only the
// first problem row is remembered. A request that comes back with a problem is therefore partly
// filled, not untouched.
const WindowOption* FillListingRequest(const QWidget& window, ListingRequest& request) {
    const WindowOption* problem = nullptr;
    for (const WindowOption& option : WindowOptions()) {
        const QWidget* control = OptionControl(window, option);
        if (!control) continue;
        // The value comes back as the alternative of the row's kind, which the setters' unchecked
        // std::get relies on. A control of another kind gives none; its row is then passed over
        // without counting as a problem.
        const std::optional<OptionValue> value = ReadOptionValue(option, *control);
        // The order of the tests matters: with !problem before the call, the setters after the
        // first problem would no longer run.
        if (value && !option.setRequest(option, *value, request) && !problem) problem = &option;
    }
    return problem;
}

}  // namespace tavrin
