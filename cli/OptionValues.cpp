#include "cli/OptionValues.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "cli/Messages.h"
#include "cli/Translate.h"

namespace tavrin {

void InvalidArgument(const char* value, const char* longName, const std::string& accepted) {
    const std::string option = std::string("--") + longName;
    throw UsageError{
        Format(_("invalid argument '%s' for '%s'"), Escaped(value).c_str(), option.c_str()),
        Format(_("Valid arguments are: %s"), accepted.c_str())};
}

int DecimalNumber(const char* value, const char* longName, int min, int max) {
    long long number = 0;
    bool digits = *value != '\0';
    for (const char* c = value; *c != '\0' && digits; ++c) {
        digits = *c >= '0' && *c <= '9';
        // Held just past `max`, so that any number of digits cannot overflow.
        if (digits) number = std::min<long long>(number * 10 + (*c - '0'), max + 1LL);
    }
    if (digits && number >= min && number <= max) return static_cast<int>(number);
    const std::string accepted =
        max == INT_MAX ? Format(_("whole numbers from %d up, in decimal digits"), min)
                       : Format(_("whole numbers from %d to %d, in decimal digits"), min, max);
    InvalidArgument(value, longName, accepted);
}

std::vector<Column> ColumnList(const char* value, const char* longName,
                               std::span<const Column> offered) {
    std::string names;
    for (const Column column : offered) {
        names += names.empty() ? "'" : ", '";
        names += ColumnName(column);
        names += '\'';
    }
    std::vector<Column> columns;
    const std::string_view list(value);
    for (std::size_t at = 0;;) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string piece(list.substr(at, comma - at));
        const std::optional<Column> column = ColumnByName(piece);
        if (!column || std::find(offered.begin(), offered.end(), *column) == offered.end())
            InvalidArgument(piece.c_str(), longName, names);
        if (HasColumn(columns, *column)) {
            const std::string option = std::string("--") + longName;
            throw UsageError{
                Format(_("the column '%s' is named twice in '%s'"), piece.c_str(), option.c_str()),
                {}};
        }
        columns.push_back(*column);
        if (comma == list.size()) return columns;
        at = comma + 1;
    }
}

TimeStyle TimeStyleValue(const char* value, const char* longName) {
    if (const std::optional<TimeStyle> style = TimeStyleByName(value)) return *style;
    std::string names;
    for (const std::string_view name : TimeStyleNames()) {
        names += names.empty() ? "'" : ", '";
        names += name;
        names += '\'';
    }
    // TRANSLATORS: the time style "+" and a format as date(1) takes it.
    names += std::string(", '+") + _("FORMAT") + "'";
    InvalidArgument(value, longName, names);
}

}  // namespace tavrin
