// The time separator of the user's locale, used in the date column.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// The text between hour and minute in an strftime time format: the whole first
// (UTF-8) character after the hour conversion (%H %I %k %l, with E/O/-/_/0
// modifiers). %T and %R count as "%H:%M", %r as `ampmFormat`. ":" when the
// format has no hour followed by a separator, or the separator is a control character.
std::string TimeSeparatorFromFormat(std::string_view format, std::string_view ampmFormat = "");

// The current LC_TIME locale's time separator (nl_langinfo(T_FMT)); ":" when it
// cannot be read. Call it once at start-up, after setlocale(LC_ALL, "").
std::string ReadLocaleTimeSeparator();

}  // namespace tavrin
