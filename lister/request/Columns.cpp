/*
 * Turns columns, time styles, size styles and output formats into their stable names and back, and
 * edits ordered lists of columns. The names sit in constant tables indexed by enumerator value: a
 * value finds its name by index, and a name is found by a linear, case-sensitive search whose
 * position is cast back to the enumerator. The order of a table and of its enum must therefore
 * change together. The lists belong to the caller, and no state is kept between calls.
 */
#include "lister/request/Columns.h"

#include <algorithm>
#include <array>

namespace tavrin {
namespace {

// A list shorter than kColumnCount would still compile, its tail filled with the zero value (kName
// here, an empty name in kNames), so a new column needs an entry in both tables.
constexpr std::array<Column, kColumnCount> kAll{
    Column::kName,     Column::kPath,      Column::kSize,  Column::kModified,    Column::kCreated,
    Column::kAccessed, Column::kExtension, Column::kType,  Column::kPermissions, Column::kOwner,
    Column::kGroup,    Column::kTarget,    Column::kItems, Column::kTotalItems};

// By the value of each column.
constexpr std::array<std::string_view, kColumnCount> kNames{
    "name", "path",        "size",  "modified", "created", "accessed", "extension",
    "type", "permissions", "owner", "group",    "target",  "items",    "total-items"};

// Indexed by TimeStyle::Kind; kFormat, the fifth kind, has no entry because its name is made from
// its format.
constexpr std::array<std::string_view, 4> kTimeStyles{"default", "long-iso", "full-iso", "iso8601"};
constexpr std::array<std::string_view, 3> kSizeStyles{"bytes", "human-readable", "si"};
constexpr std::array<std::string_view, 4> kFormats{"tsv", "csv", "json", "html"};

}  // namespace

std::span<const Column> AllColumns() { return kAll; }

std::string_view ColumnName(Column column) {
    const auto at = static_cast<std::size_t>(column);
    // A value past the table gives an empty name instead of a read beyond it.
    return at < kNames.size() ? kNames[at] : std::string_view();
}

std::optional<Column> ColumnByName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<Column>(i);
    }
    return std::nullopt;
}

bool IsNumericColumn(Column column) {
    return column == Column::kSize || column == Column::kItems || column == Column::kTotalItems;
}

bool IsTimeColumn(Column column) {
    return column == Column::kModified || column == Column::kCreated || column == Column::kAccessed;
}

bool IsLateColumn(Column column) {
    return column == Column::kItems || column == Column::kTotalItems;
}

bool IsLateColumnOf(Column column, bool folderSizes) {
    return IsLateColumn(column) || (folderSizes && column == Column::kSize);
}

std::vector<Column> ColumnsOf(const ListingColumns& switches) {
    std::vector<Column> all{Column::kName};
    if (switches.fullPath) all.push_back(Column::kPath);
    if (switches.size) all.push_back(Column::kSize);
    if (switches.date) all.push_back(Column::kModified);
    return all;
}

bool HasColumn(const std::vector<Column>& columns, Column column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

void SwitchColumn(std::vector<Column>& columns, Column column, bool on) {
    if (!on) {
        // Removes each copy, should the list hold the column more than once.
        std::erase(columns, column);
        return;
    }
    if (HasColumn(columns, column)) return;
    // The list need not be sorted: with modified, name present, size goes before modified, the
    // first one with a higher value, and the others keep their relative order.
    const auto later = std::find_if(columns.begin(), columns.end(),
                                    [column](Column present) { return present > column; });
    columns.insert(later, column);
}

std::optional<TimeStyle> TimeStyleByName(std::string_view text) {
    // Tested before the table; a lone "+" gives kFormat with an empty format.
    if (!text.empty() && text.front() == '+') {
        return TimeStyle{TimeStyle::Kind::kFormat, std::string(text.substr(1))};
    }
    for (std::size_t i = 0; i < kTimeStyles.size(); ++i) {
        if (kTimeStyles[i] == text) return TimeStyle{static_cast<TimeStyle::Kind>(i), {}};
    }
    return std::nullopt;
}

std::string TimeStyleName(const TimeStyle& style) {
    // Has to come first: kFormat's value 4 would index past the four names.
    if (style.kind == TimeStyle::Kind::kFormat) return "+" + style.format;
    return std::string(kTimeStyles[static_cast<std::size_t>(style.kind)]);
}

std::span<const std::string_view> TimeStyleNames() { return kTimeStyles; }

std::string_view SizeStyleName(SizeStyle style) {
    // The index is not checked, so `style` must be one of the enumerators; OutputFormatName has
    // the same precondition.
    return kSizeStyles[static_cast<std::size_t>(style)];
}

std::optional<SizeStyle> SizeStyleByName(std::string_view name) {
    for (std::size_t i = 0; i < kSizeStyles.size(); ++i) {
        if (kSizeStyles[i] == name) return static_cast<SizeStyle>(i);
    }
    return std::nullopt;
}

std::string_view OutputFormatName(OutputFormat format) {
    return kFormats[static_cast<std::size_t>(format)];
}

std::optional<OutputFormat> OutputFormatByName(std::string_view name) {
    for (std::size_t i = 0; i < kFormats.size(); ++i) {
        if (kFormats[i] == name) return static_cast<OutputFormat>(i);
    }
    return std::nullopt;
}

std::span<const std::string_view> OutputFormatNames() { return kFormats; }

}  // namespace tavrin
