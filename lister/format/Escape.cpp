#include "lister/format/Escape.h"

#include <cstdint>
#include <cstring>

namespace tavrin {

void AppendEscaped(std::string& out, std::string_view text) {
    // Nearly every name and path is free of control characters: skip eight bytes at
    // a time up to the first word that may hold one (a byte below 0x20, 0x7F, or the
    // lead bytes 0xC2 and 0xE2 of the C1 controls and of U+2028/U+2029).
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto mayHold = [](std::uint64_t word, unsigned char byte) {
        const std::uint64_t x = word ^ (byte * kOnes);
        return (x - kOnes) & ~x;
    };
    std::size_t first = 0;
    for (; first + 8 <= text.size(); first += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + first, 8);
        if ((((word - 0x20 * kOnes) & ~word) | mayHold(word, 0x7F) | mayHold(word, 0xC2) |
             mayHold(word, 0xE2)) &
            kHighs)
            break;
    }
    const auto byteAt = [&text](std::size_t i) -> unsigned char {
        return i < text.size() ? static_cast<unsigned char>(text[i])
                               : static_cast<unsigned char>(0);
    };
    std::size_t start = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const unsigned char c = byteAt(i);
        std::size_t length = 0;  // bytes of the control character at i
        if (c < 0x20 || c == 0x7F) {
            length = 1;
        } else if (c == 0xC2 && byteAt(i + 1) >= 0x80 && byteAt(i + 1) <= 0x9F) {
            length = 2;  // U+0080..U+009F
        } else if (c == 0xE2 && byteAt(i + 1) == 0x80 &&
                   (byteAt(i + 2) == 0xA8 || byteAt(i + 2) == 0xA9)) {
            length = 3;  // U+2028, U+2029
        }
        if (length == 0) continue;
        out.append(text.data() + start, i - start);
        for (std::size_t k = 0; k < length; ++k) {
            const unsigned char b = byteAt(i + k);
            out.push_back('\\');
            out.push_back(static_cast<char>('0' + ((b >> 6) & 7)));
            out.push_back(static_cast<char>('0' + ((b >> 3) & 7)));
            out.push_back(static_cast<char>('0' + (b & 7)));
        }
        i += length - 1;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

}  // namespace tavrin
