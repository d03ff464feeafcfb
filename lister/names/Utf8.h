// UTF-8 as glibc's UTF-8 locales take it (strict: no overlong forms, no surrogates,
// nothing past U+10FFFF): reading one character, writing one, checking a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

// The length (1 to 4) of the valid UTF-8 character that starts at `text[at]`, its
// code point put in `point`; 0 when the bytes there are not a whole valid character
// (or `at` is past the end), and then `point` is left as it was.
std::size_t ReadUtf8(std::string_view text, std::size_t at, char32_t& point);

// Appends `point` (a code point, not a surrogate) as UTF-8.
void AppendUtf8(char32_t point, std::string& out);

// Whether every byte of `text` belongs to a valid UTF-8 character.
bool IsValidUtf8(std::string_view text);

}  // namespace tavrin
