// The escaping that keeps one entry on one line of text.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Writes `text` to `out`, each byte 0x01..0x1F and 0x7F as a backslash and three
// octal digits (TAB as \011, newline as \012), and so each byte of the UTF-8 form
// of the C1 controls U+0080..U+009F (NEL as \302\205) and of U+2028 and U+2029
// (\342\200\250, \342\200\251), which some readers also take as line ends or
// terminal commands, so that one entry is always one line with its columns in place.
// Every other byte, backslashes and invalid UTF-8 included, is copied.
void AppendEscaped(std::string& out, std::string_view text);

}  // namespace tavrin
