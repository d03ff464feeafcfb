// What the fuzz targets share: a failed property stops the run with a message
// (libFuzzer then keeps the input that broke it), and the byte-level helpers the
// properties are written with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::fuzz {

inline void Check(bool holds, const char* property, std::string_view input) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\ninput (%zu bytes): \"", property, input.size());
    for (unsigned char c : input) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            std::fputc(c, stderr);
        } else {
            std::fprintf(stderr, "\\x%02x", c);
        }
    }
    std::fprintf(stderr, "\"\n");
    std::abort();
}

// The parts of `text` between "/" separators (an empty part for each repeated one).
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Turns every backslash-and-three-octal-digits that stands for an escaped byte
// (0x00..0x1F, 0x7F, and 0x80 and above) back into that byte; everything else is
// copied.
inline std::string Unescape(std::string_view text) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) &&
            octal(text[i + 3])) {
            const int value =
                (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
            // C0 controls and DEL; at 0x80 and above the bytes of the C1 controls and
            // of U+2028/U+2029, which are escaped byte by byte.
            if (value < 0x20 || value >= 0x7F) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace tavrin::fuzz
