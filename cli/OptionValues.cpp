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

SizeBound SizeBoundValue(const char* value, const char* longName) {
    if (const auto bound = ParseSizeBound(value)) return *bound;
    InvalidArgument(value, longName,
                    _("a number and its unit, '+' before it for at least, '-' for at most: b "
                      "(bytes), k, m, g, t (powers of 1000), ki, mi, gi, ti (powers of 1024), in "
                      "either case (+10M, -1KiB, 0b)"));
}

TimeBound TimeBoundValue(const char* value, const char* longName) {
    if (const auto bound = ParseTimeBound(value)) return *bound;
    InvalidArgument(value, longName,
                    _("a duration such as 10min, 36h, 2d or 3weeks (units s, min, h, d, w, M "
                      "for months, y), or a local date and time YYYY-MM-DD, YYYY-MM-DD HH:MM "
                      "or YYYY-MM-DD HH:MM:SS"));
}

std::uint32_t EntryTypeValue(const char* value, const char* longName) {
    if (const auto bit = ParseEntryType(value)) return *bit;
    InvalidArgument(value, longName,
                    _("'f' (file), 'd' (folder), 'l' (link), 'p' (pipe), 's' (socket), 'b' "
                      "(block-device), 'c' (char-device), or the word in brackets"));
}

std::string ExtensionValue(const char* value, const char* longName) {
    if (auto extension = ParseExtension(value)) return std::move(*extension);
    InvalidArgument(value, longName, _("an extension without its dot, such as txt or tar.gz"));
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
