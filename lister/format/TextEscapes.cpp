#include "lister/format/TextEscapes.h"

#include <cstdint>
#include <cstring>

namespace tavrin {
namespace {

bool between(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

constexpr char kHex[] = "0123456789abcdef";

// Whether an ASCII byte is written as it is in a JSON string.
bool plainInJson(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

bool plainInHtml(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) -> unsigned char {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k])
                                    : static_cast<unsigned char>(0);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return at < text.size() ? 1 : 0;
    // The range of the second byte after each lead; the others are 80..BF.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    if (between(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (between(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (between(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (!between(byte(1), low, high)) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!between(byte(k), 0x80, 0xBF)) return 0;
    }
    return length;
}

namespace {

// The length of the run at the start of `text`, in whole words of eight bytes,
// that is printable ASCII (0x20..0x7E) without `a` and `b`: most names are, and
// they are then skipped a word at a time.
std::size_t plainWords(std::string_view text, unsigned char a, unsigned char b) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto hasZero = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, 8);
        if (((w | ((w - 0x20 * kOnes) & ~w)) & kHighs) != 0 || hasZero(w ^ (0x7F * kOnes)) != 0 ||
            hasZero(w ^ (a * kOnes)) != 0 || hasZero(w ^ (b * kOnes)) != 0) {
            break;
        }
    }
    return at;
}

// Appends `text`: bytes `plain` takes and valid UTF-8 sequences as they are, every
// other byte as `escape` writes it.
template <typename Plain, typename Escape>
void appendEscaping(std::string& out, std::string_view text, std::size_t skip, Plain plain,
                    Escape escape) {
    std::size_t start = 0;  // of the bytes not yet appended that need no escape
    for (std::size_t i = skip; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (plain(c)) {
            ++i;
            continue;
        }
        const std::size_t length = c >= 0x80 ? Utf8SequenceAt(text, i) : 0;
        if (length > 0) {
            i += length;
            continue;
        }
        out.append(text, start, i - start);
        escape(out, c);
        start = ++i;
    }
    out.append(text, start, text.size() - start);
}

void appendJsonEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '"':
            out.append("\\\"");
            return;
        case '\\':
            out.append("\\\\");
            return;
        case '\b':
            out.append("\\b");
            return;
        case '\t':
            out.append("\\t");
            return;
        case '\n':
            out.append("\\n");
            return;
        case '\f':
            out.append("\\f");
            return;
        case '\r':
            out.append("\\r");
            return;
        default:
            out.append(c >= 0x80 ? "\\udc" : "\\u00");
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
    }
}

void appendHtmlEscape(std::string& out, unsigned char c) {
    switch (c) {
        case '&':
            out.append("&amp;");
            return;
        case '<':
            out.append("&lt;");
            return;
        case '>':
            out.append("&gt;");
            return;
        case '"':
            out.append("&quot;");
            return;
        case '\'':
            out.append("&#39;");
            return;
        default:
            if (c >= 0x80) {
                out.append("\xef\xbf\xbd");  // U+FFFD
            } else {
                // U+2400 + c, U+2421 for DEL: E2 90 80+c, E2 90 A1.
                out.append("\xe2\x90");
                out.push_back(static_cast<char>(c == 0x7F ? 0xA1 : 0x80 + c));
            }
    }
}

}  // namespace

void AppendJsonText(std::string& out, std::string_view text) {
    appendEscaping(out, text, plainWords(text, '"', '\\'), plainInJson, appendJsonEscape);
}

void AppendHtmlText(std::string& out, std::string_view text) {
    appendEscaping(out, text, 0, plainInHtml, appendHtmlEscape);
}

bool CsvNeedsQuotes(std::string_view field) {
    for (const char ch : field.substr(plainWords(field, ',', '"'))) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == ',' || c == '"') return true;
    }
    return false;
}

void AppendCsvQuoted(std::string& out, std::string_view field) {
    out.push_back('"');
    for (std::size_t at = 0;;) {
        const std::size_t quote = field.find('"', at);
        if (quote == std::string_view::npos) {
            out.append(field, at);
            break;
        }
        out.append(field, at, quote + 1 - at);
        out.push_back('"');
        at = quote + 1;
    }
    out.push_back('"');
}

}  // namespace tavrin
