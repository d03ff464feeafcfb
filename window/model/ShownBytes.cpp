#include "window/model/ShownBytes.h"

#include <QChar>
#include <algorithm>
#include <utility>

namespace tavrin {
namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at `at` (and its code point), 0 when the byte
// there starts none: the ranges are those of well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF), the ones QString::fromUtf8 accepts.
int sequenceAt(const QByteArray& bytes, qsizetype at, char32_t& code) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) return 0;
    const unsigned char second = byte(at + 1);
    if (second < low || second > high) return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(byte(at + i))) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

}  // namespace

bool DrawsNothing(char32_t code) {
    if (code < 0xAD) return false;  // the first format character
    if (QChar::category(code) != QChar::Other_Format) return false;
    switch (code) {
        // The prepended concatenation marks: a sign drawn around the digits after it.
        case 0x0600:
        case 0x0601:
        case 0x0602:
        case 0x0603:
        case 0x0604:
        case 0x0605:
        case 0x06DD:
        case 0x070F:
        case 0x0890:
        case 0x0891:
        case 0x08E2:
        case 0x110BD:
        case 0x110CD:
            return false;
        default:
            return true;
    }
}

char16_t VisibleMark(char16_t c) {
    if (c < 0x20) return char16_t(0x2400 + c);  // control pictures
    if (c == 0x7F) return 0x2421;
    if (c == 0x2028 || c == 0x2029) return QChar::ReplacementCharacter;
    if (DrawsNothing(c)) return kNothingMark;
    return c;
}

ShownBytes::ShownBytes(QByteArray bytes) : bytes_(std::move(bytes)) {
    text_.reserve(bytes_.size());
    byteAt_.clear();
    byteAt_.reserve(std::size_t(bytes_.size()) + 1);
    for (qsizetype at = 0; at < bytes_.size();) {
        char32_t code = 0;
        const int length = sequenceAt(bytes_, at, code);
        if (length == 0) {
            text_ += QChar::ReplacementCharacter;
            byteAt_.push_back(at);
            plain_ = false;
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            if (DrawsNothing(code)) {
                text_ += QChar(kNothingMark);
                text_ += QChar(kHiddenUnit);
                plain_ = false;
            } else {
                text_ += QChar(QChar::highSurrogate(code));
                text_ += QChar(QChar::lowSurrogate(code));
            }
            byteAt_.push_back(at);
            byteAt_.push_back(at);
        } else {
            const char16_t shown = VisibleMark(char16_t(code));
            if (shown != code) plain_ = false;
            text_ += QChar(shown);
            byteAt_.push_back(at);
        }
        at += length;
    }
    byteAt_.push_back(bytes_.size());
}

ShownBytes ShownBytes::edited(const QString& edited) const {
    const qsizetype shorter = std::min(text_.size(), edited.size());
    // Two units of one character (a surrogate pair, or a mark and its hidden unit)
    // stand for the same bytes: an edit between them edits the whole character. A
    // pair is taken back whole from the edited text; a mark and its hidden unit
    // cannot give the character back, so it goes, and what is left of it in the
    // edited text is no typing.
    const auto inside = [this](qsizetype unit) {
        return unit > 0 && unit < text_.size() &&
               byteAt_[std::size_t(unit)] == byteAt_[std::size_t(unit - 1)];
    };
    // Whether `unit` splits a mark from its hidden unit.
    const auto splitsMark = [&](qsizetype unit) {
        if (!inside(unit)) return false;
        while (inside(unit)) --unit;
        return !text_[unit].isHighSurrogate();
    };
    qsizetype same = 0;  // units alike at the start
    while (same < shorter && text_[same] == edited[same]) ++same;
    qsizetype prefix = same;  // units whose bytes are kept at the start
    while (inside(prefix)) --prefix;
    const qsizetype typedFrom = splitsMark(same) ? same : prefix;

    qsizetype sameAtEnd = 0;
    while (sameAtEnd < shorter - same &&
           text_[text_.size() - 1 - sameAtEnd] == edited[edited.size() - 1 - sameAtEnd])
        ++sameAtEnd;
    qsizetype suffix = sameAtEnd;
    while (suffix > 0 && inside(text_.size() - suffix)) --suffix;
    const qsizetype typedTo =
        edited.size() - (splitsMark(text_.size() - sameAtEnd) ? sameAtEnd : suffix);

    const qsizetype keptEnd = byteAt_[std::size_t(prefix)];
    const qsizetype keptStart = byteAt_[std::size_t(text_.size() - suffix)];
    QByteArray bytes = bytes_.left(keptEnd);
    bytes += edited.mid(typedFrom, typedTo - typedFrom).toUtf8();
    bytes += bytes_.mid(keptStart);
    return ShownBytes(std::move(bytes));
}

}  // namespace tavrin
