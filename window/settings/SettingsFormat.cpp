#include "window/settings/SettingsFormat.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>

namespace tavrin {
namespace {

bool isLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

int digitValue(char16_t c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

QByteArrayView trimmedSpaces(QByteArrayView text) {
    while (!text.isEmpty() && isSpace(text.front())) text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back())) text.chop(1);
    return text;
}

// One logical line: from `start` to `end`, its first "=" outside quotes at `equals`
// (-1: none).
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
};

// The next line at or after `pos`, blanks and comment lines before it skipped. A
// quoted part, and a line end after a backslash, continue the line on the next; a
// ";" outside quotes ends it (the rest is a comment). False at the end of the text.
bool nextLine(QByteArrayView text, qsizetype& pos, Line& line) {
    const qsizetype size = text.size();
    qsizetype i = pos;
    for (;;) {
        while (i < size && isLineBlank(text[i])) ++i;
        if (i >= size || text[i] != ';') break;
        while (i < size && !isLineEnd(text[i])) ++i;
    }
    line = Line{i, i, -1};
    bool quoted = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (!quoted && (isLineEnd(c) || c == ';')) break;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '=' && !quoted && line.equals < 0) {
            line.equals = i;
        } else if (c == '\\' && i + 1 < size) {
            ++i;
            // An escaped line end may be a pair of either order.
            if (i + 1 < size && isLineEnd(text[i]) && isLineEnd(text[i + 1]) &&
                text[i] != text[i + 1])
                ++i;
        }
    }
    line.end = i;
    pos = i;
    return line.end > line.start;
}

// A key as written: "\" stands for "/", "%XX" and "%UXXXX" for the character of that
// code; anything else is itself (UTF-8).
QString unescapedKey(QByteArrayView written) {
    const QString decoded = QString::fromUtf8(written);
    QString key;
    key.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const char16_t c = decoded[i].unicode();
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        const bool wide = c == '%' && i + 1 < decoded.size() && decoded[i + 1] == QLatin1Char('U');
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        char16_t code = 0;
        bool valid = c == '%' && first + digits <= decoded.size();
        for (qsizetype d = 0; valid && d < digits; ++d) {
            const int value = digitValue(decoded[first + d].unicode(), 16);
            valid = value >= 0;
            code = char16_t(code * 16 + value);
        }
        if (!valid) {
            key += QChar(c);
            ++i;
            continue;
        }
        key += QChar(code);
        i = first + digits;
    }
    return key;
}

void appendEscapedKey(const QString& key, QByteArray& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (c == '/') {
            out += '\\';
        } else if (plain) {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += "%U";
            for (const int shift : {12, 8, 4, 0}) out += hex[(c >> shift) & 0xF];
        }
    }
}

// "" for [General], else the section's name and a "/".
QString sectionPrefix(QByteArrayView name) {
    if (name.compare("general", Qt::CaseInsensitive) == 0) return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
    return unescapedKey(name) + QLatin1Char('/');
}

void noteBadLine(ParsedSettings& parsed, QByteArrayView text, qsizetype at) {
    if (parsed.badLine == 0) parsed.badLine = int(text.first(at).count('\n') + 1);
}

// A value's text without its quotes and escapes: one text, or the items of a list
// (commas outside quotes). Blanks around each item go unless quoted or escaped.
struct Unescaped {
    QString text;
    QStringList items;
    bool isList = false;
};

char escapedCharacter(char c) {
    switch (c) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        case '"':
        case '?':
        case '\'':
        case '\\':
            return c;
        default:
            return 0;
    }
}

Unescaped unescape(QByteArrayView w) {
    Unescaped out;
    QString& current = out.text;
    const qsizetype n = w.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;
    bool chopAtEnd = true;
    const auto skipSpaces = [&] {
        while (i < n && isSpace(w[i])) ++i;
    };
    // Only blanks taken as they were written, after the last escape, go.
    const auto chopSpaces = [&current](qsizetype limit) {
        while (current.size() > limit &&
               (current.back() == QLatin1Char(' ') || current.back() == QLatin1Char('\t')))
            current.chop(1);
    };
    skipSpaces();
    qsizetype chopLimit = 0;
    while (i < n) {
        const char c = w[i];
        if (c == '\\') {
            if (++i >= n) {
                chopAtEnd = false;
                break;
            }
            const char e = w[i++];
            if (const char plain = escapedCharacter(e)) {
                current += QLatin1Char(plain);
            } else if (e == 'x' || digitValue(char16_t(e), 8) >= 0) {
                if (e == 'x' && i >= n) {
                    chopAtEnd = false;
                    break;
                }
                const int base = e == 'x' ? 16 : 8;
                if (e == 'x' && digitValue(char16_t(w[i]), 16) < 0) {
                    chopLimit = current.size();
                    continue;
                }
                char16_t code = e == 'x' ? 0 : char16_t(e - '0');
                while (i < n && digitValue(char16_t(w[i]), base) >= 0)
                    code = char16_t(code * base + digitValue(char16_t(w[i++]), base));
                current += QChar(code);
                if (i >= n) {
                    chopAtEnd = false;
                    break;
                }
            } else if (isLineEnd(e) && i < n && isLineEnd(w[i]) && w[i] != e) {
                ++i;  // an escaped line end of two characters
            }
            chopLimit = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = current.size();
            }
            continue;
        }
        if (c == ',' && !inQuotes) {
            if (!quoted) chopSpaces(chopLimit);
            out.isList = true;
            out.items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && w[j] != '\\' && w[j] != '"' && w[j] != ',') ++j;
        current += QString::fromUtf8(w.sliced(i, j - i));
        i = j;
    }
    if (chopAtEnd && !quoted) chopSpaces(chopLimit);
    if (out.isList) out.items.append(current);
    return out;
}

// The parts of "@Name(a b c)" from the "(" at `open`, split at each space.
QStringList splitArguments(const QString& text, qsizetype open) {
    QStringList parts;
    QString part;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(')')) {
            parts.append(part);
        } else if (text[i] == QLatin1Char(' ')) {
            parts.append(part);
            part.clear();
        } else {
            part.append(text[i]);
        }
    }
    return parts;
}

QVariant textToVariant(const QString& text) {
    if (!text.startsWith(QLatin1Char('@'))) return text;
    if (text.endsWith(QLatin1Char(')'))) {
        const QStringView view(text);
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return view.sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String("))) return view.sliced(8).chopped(1).toString();
        if (text.startsWith(QLatin1String("@Variant(")) ||
            text.startsWith(QLatin1String("@DateTime(")) || text == QLatin1String("@Invalid()"))
            return {};
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 4) return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList a = splitArguments(text, 5);
            if (a.size() == 2) return QSize(a[0].toInt(), a[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList a = splitArguments(text, 6);
            if (a.size() == 2) return QPoint(a[0].toInt(), a[1].toInt());
        }
    }
    if (text.startsWith(QLatin1String("@@"))) return text.mid(1);
    return text;
}

// A value as text before escaping: byte arrays and geometry in their "@" forms, a
// text starting with "@" with one more, a text holding NUL in "@String(...)".
QString variantText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QByteArray:
            return QLatin1String("@ByteArray(") + QLatin1String(value.toByteArray()) +
                   QLatin1Char(')');
        case QMetaType::QString:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong: {
            QString text = value.toString();
            if (text.contains(QChar::Null))
                return QLatin1String("@String(") + text + QLatin1Char(')');
            if (text.startsWith(QLatin1Char('@'))) text.prepend(QLatin1Char('@'));
            return text;
        }
        case QMetaType::QSize: {
            const QSize s = value.toSize();
            return QString::asprintf("@Size(%d %d)", s.width(), s.height());
        }
        case QMetaType::QRect: {
            const QRect r = value.toRect();
            return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
        }
        case QMetaType::QPoint: {
            const QPoint p = value.toPoint();
            return QString::asprintf("@Point(%d %d)", p.x(), p.y());
        }
        default:
            return QStringLiteral("@Invalid()");
    }
}

void appendEscaped(const QString& text, QByteArray& out) {
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    // Byte arrays keep to ASCII (bytes from 0x7F up as \x escapes); texts are UTF-8.
    const bool utf8 = !(text.startsWith(QLatin1String("@ByteArray(")) ||
                        text.startsWith(QLatin1String("@Variant(")) ||
                        text.startsWith(QLatin1String("@DateTime(")));
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == ';' || c == ',' || c == '=') needsQuotes = true;
        // A digit right after a \x escape would be read as part of it.
        if (escapeNextIfDigit && digitValue(c, 16) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
            case '\0':
                out += "\\0";
                escapeNextIfDigit = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
            case '\\':
                out += '\\';
                out += char(c);
                break;
            default:
                if (c <= 0x1F || (c >= 0x7F && !utf8)) {
                    out += "\\x" + QByteArray::number(c, 16);
                    escapeNextIfDigit = true;
                } else if (utf8) {
                    out += toUtf8(QStringView(text).sliced(i, 1));
                } else {
                    out += char(c);
                }
        }
    }
    if (needsQuotes ||
        (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

}  // namespace

ParsedSettings ParseSettingsText(QByteArrayView text) {
    ParsedSettings parsed;
    if (text.startsWith("\xef\xbb\xbf")) text = text.sliced(3);
    parsed.hasNul = text.contains('\0');
    QString section;
    qsizetype pos = 0;
    Line line;
    while (nextLine(text, pos, line)) {
        const QByteArrayView content = text.sliced(line.start, line.end - line.start);
        if (content.startsWith('[')) {
            qsizetype close = content.indexOf(']');
            if (close < 0) {
                noteBadLine(parsed, text, line.start);
                close = content.size();
            }
            section = sectionPrefix(content.sliced(1, close - 1).trimmed());
            continue;
        }
        if (line.equals < 0) {
            noteBadLine(parsed, text, line.start);
            continue;
        }
        const QString name =
            unescapedKey(text.sliced(line.start, line.equals - line.start).trimmed());
        if (name.isEmpty()) continue;
        parsed.values[section + name] =
            trimmedSpaces(text.sliced(line.equals + 1, line.end - line.equals - 1)).toByteArray();
    }
    return parsed;
}

QByteArray SettingsTextBytes(const SettingsText& values) {
    std::map<QString, std::map<QString, const QByteArray*>> sections;
    for (const auto& [key, value] : values) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        sections[slash < 0 ? QString() : key.left(slash)][slash < 0 ? key : key.mid(slash + 1)] =
            &value;
    }
    QByteArray out;
    for (const auto& [section, keys] : sections) {
        if (!out.isEmpty()) out += '\n';
        QByteArray name;
        appendEscapedKey(section, name);
        if (name.isEmpty())
            out += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]";
        else
            out += '[' + name + ']';
        out += '\n';
        for (const auto& [key, value] : keys) {
            appendEscapedKey(key, out);
            out += '=';
            out += *value;
            out += '\n';
        }
    }
    return out;
}

QVariant DecodeSettingsValue(QByteArrayView written) {
    const Unescaped value = unescape(written);
    if (!value.isList) return textToVariant(value.text);
    QStringList items = value.items;
    for (QString& item : items) {
        if (!item.startsWith(QLatin1Char('@'))) continue;
        if (!item.startsWith(QLatin1String("@@"))) {
            QVariantList variants;
            for (const QString& each : value.items) variants.append(textToVariant(each));
            return variants;
        }
        item.remove(0, 1);
    }
    return items;
}

QByteArray EncodeSettingsValue(const QVariant& value) {
    QByteArray out;
    if (value.typeId() != QMetaType::QStringList) {
        appendEscaped(variantText(value), out);
        return out;
    }
    const QStringList items = value.toStringList();
    if (items.isEmpty()) return QByteArrayLiteral("@Invalid()");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        appendEscaped(variantText(items[i]), out);
    }
    return out;
}

}  // namespace tavrin
