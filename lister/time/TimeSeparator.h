// The time separator of the user's locale, used in the date column.
#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace tavrin {

// The text between hour and minute in an strftime time format: the whole first
// character after the hour conversion (%H %I %k %l, with E/O/-/_/0 modifiers). %T and
// %R count as "%H:%M", %r as `ampmFormat`. How many bytes make that character is
// decided by the character set of `encoding`'s LC_CTYPE (mbrlen); with no locale
// given, by UTF-8. ":" when the format has no hour followed by a separator, or the
// separator is a control character or not a whole valid character of the set.
std::string TimeSeparatorFromFormat(std::string_view format, std::string_view ampmFormat = "",
                                    locale_t encoding = nullptr);

// The current LC_TIME locale's time separator (nl_langinfo(T_FMT)), in that locale's
// own character set, as a terminal using the locale shows it: the command's output.
// ":" when it cannot be read. Call it once at start-up, after setlocale(LC_ALL, "").
std::string ReadLocaleTimeSeparator();

// The same separator converted to UTF-8, for text shown and copied as UTF-8 (the
// window). ":" when it cannot be read or converted.
std::string ReadLocaleTimeSeparatorUtf8();

}  // namespace tavrin
