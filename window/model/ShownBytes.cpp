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

char16_t VisibleMark(char16_t c) {
    if (c < 0x20) return char16_t(0x2400 + c);  // control pictures
    if (c == 0x7F) return 0x2421;
    if (c == 0x2028 || c == 0x2029) return QChar::ReplacementCharacter;
    if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
        return 0x25C7;  // a white diamond marks the control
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
            text_ += QChar(QChar::highSurrogate(code));
            text_ += QChar(QChar::lowSurrogate(code));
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
    qsizetype prefix = 0;
    while (prefix < shorter && text_[prefix] == edited[prefix]) ++prefix;
    // Never between the two halves of one character.
    if (prefix > 0 && prefix < text_.size() && text_[prefix].isLowSurrogate()) --prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           text_[text_.size() - 1 - suffix] == edited[edited.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && suffix < text_.size() && text_[text_.size() - suffix].isLowSurrogate())
        --suffix;

    const qsizetype keptEnd = byteAt_[std::size_t(prefix)];
    const qsizetype keptStart = byteAt_[std::size_t(text_.size() - suffix)];
    QByteArray bytes = bytes_.left(keptEnd);
    bytes += edited.mid(prefix, edited.size() - prefix - suffix).toUtf8();
    bytes += bytes_.mid(keptStart);
    return ShownBytes(std::move(bytes));
}

}  // namespace tavrin
