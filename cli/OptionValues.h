// Readers of option values for the option table: each takes the text of one value
// and throws UsageError (cli/Messages.h) naming the option and the forms it
// accepts when the text is none of them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lister/request/Columns.h"
#include "lister/request/EntryFilter.h"

namespace tavrin {

// Throws the usage error "invalid argument 'VALUE' for '--OPTION'" with the line
// "Valid arguments are: ACCEPTED".
[[noreturn]] void InvalidArgument(const char* value, const char* longName,
                                  const std::string& accepted);

// A number in plain decimal digits from `min` to `max` (leading zeros allowed:
// 010 is ten); C's radix prefixes (0x3), signs, blanks and exponents are not taken.
int DecimalNumber(const char* value, const char* longName, int min, int max);

// The filters' values (lister/request/EntryFilter.h): a size bound, a duration or
// date, a kind's bit, an extension without its dot.
SizeBound SizeBoundValue(const char* value, const char* longName);
TimeBound TimeBoundValue(const char* value, const char* longName);
std::uint32_t EntryTypeValue(const char* value, const char* longName);
std::string ExtensionValue(const char* value, const char* longName);

// The value of `choices` whose word is `value`, exactly.
template <class T>
T Choose(const char* value, const char* longName,
         std::initializer_list<std::pair<const char*, T>> choices) {
    std::string words;
    for (const auto& [word, meaning] : choices) {
        if (std::string(word) == value) return meaning;
        words += words.empty() ? "'" : ", '";
        words += word;
        words += '\'';
    }
    InvalidArgument(value, longName, words);
}

// The columns `value` names, separated by commas, in its order: each one of
// `offered`, none twice.
std::vector<Column> ColumnList(const char* value, const char* longName,
                               std::span<const Column> offered);

// The time style `value` names (TimeStyleByName): a fixed style's name or
// "+FORMAT".
TimeStyle TimeStyleValue(const char* value, const char* longName);

}  // namespace tavrin
