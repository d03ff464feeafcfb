#include "window/model/LineGeometry.h"

#include <algorithm>
#include <limits>

#include "window/model/ShownBytes.h"

namespace tavrin {
namespace {

constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

int toInt(qsizetype value) {
    return static_cast<int>(std::clamp<qsizetype>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

enum class CharClass { Word, Space, Other };

CharClass classOf(QChar c) {
    if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == u'_') return CharClass::Word;
    if (c.isSpace()) return CharClass::Space;
    return CharClass::Other;
}

}  // namespace

qsizetype OffsetOf(const LineStore& lines, TextPosition position) {
    if (lines.lineCount() == 0) return 0;
    return lines.lineStart(position.line) - lines.shortfallBefore(position.line) + position.line +
           position.column;
}

TextPosition PositionAt(const LineStore& lines, qsizetype offset) {
    const qsizetype count = lines.lineCount();
    if (count == 0 || offset <= 0) return {};
    // The last line whose first character is at or before `offset`.
    qsizetype low = 0;
    qsizetype high = count - 1;
    while (low < high) {
        const qsizetype middle = low + (high - low + 1) / 2;
        if (OffsetOf(lines, {middle, 0}) <= offset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    TextPosition p{low, std::min(offset - OffsetOf(lines, {low, 0}), lines.utf16Length(low))};
    if (!lines.isAscii(low) && p.column > 0) {
        const QString text = lines.lineText(low);
        if (p.column < text.size() && text.at(p.column).isLowSurrogate() &&
            text.at(p.column - 1).isHighSurrogate()) {
            ++p.column;  // never between the halves of a surrogate pair
        }
    }
    return p;
}

std::pair<TextPosition, TextPosition> WordAround(const LineStore& lines, TextPosition position) {
    position = lines.clamped(position);
    const QString text = lines.lineText(position.line);
    if (text.isEmpty()) return {position, position};
    const qsizetype at = std::min(position.column, text.size() - 1);
    const CharClass kind = classOf(text.at(at));
    qsizetype from = at;
    qsizetype to = at + 1;
    if (kind != CharClass::Other) {
        while (from > 0 && classOf(text.at(from - 1)) == kind) --from;
        while (to < text.size() && classOf(text.at(to)) == kind) ++to;
    }
    return {{position.line, from}, {position.line, to}};
}

DisplayLine MakeDisplayLine(const QString& line) {
    DisplayLine shown;
    shown.length = line.size();
    shown.text.reserve(line.size() + 2 + 2 * line.count(QLatin1Char('\t')));
    shown.text += QChar(kFirstStrongIsolate);
    int stacked = 0;  // stacking marks on the character before
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\t') {
            shown.tabs.push_back(i);
            shown.text += QChar(kPopDirectionalIsolate);
            shown.text += QLatin1Char('\t');
            shown.text += QChar(kFirstStrongIsolate);
            stacked = 0;
            continue;
        }
        const bool pair =
            c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(c, line.at(i + 1)) : c.unicode();
        const QChar::Category category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) {
            ++stacked;
        } else if (category != QChar::Mark_SpacingCombining) {
            stacked = 0;  // a new character
        }
        // What the view shows for the character: the folder box's marks, so that a
        // name reads the same in both.
        if (stacked > kMostStackedMarks) {
            shown.text += QChar(kHiddenUnit);
            if (pair) shown.text += QChar(kHiddenUnit);
        } else if (!pair) {
            shown.text += QChar(VisibleMark(c.unicode()));
        } else if (DrawsNothing(code)) {
            shown.text += QChar(kNothingMark);
            shown.text += QChar(kHiddenUnit);
        } else {
            shown.text += c;
            shown.text += line.at(i + 1);
        }
        if (pair) ++i;
    }
    shown.text += QChar(kPopDirectionalIsolate);
    return shown;
}

qsizetype DisplayLine::fieldOf(qsizetype column) const {
    return std::lower_bound(tabs.begin(), tabs.end(), column) - tabs.begin();
}

int DisplayLine::displayStart(qsizetype field) const {
    // Each field before it takes its isolates and TAB; an elided one its shown
    // units and the ellipsis in place of its length.
    qsizetype start = fieldStart(field) + 1 + 2 * field;
    if (!shownUnits.empty()) {
        for (qsizetype before = 0; before < field; ++before) {
            const qsizetype units = fieldEnd(before) - fieldStart(before);
            const qsizetype shown = shownUnits[std::size_t(before)];
            if (shown < units) start -= units - shown - 1;
        }
    }
    return toInt(start);
}

int DisplayLine::map(qsizetype column, bool rangeEnd) const {
    const qsizetype field = fieldOf(column);
    const int start = displayStart(field);
    const qsizetype local = column - fieldStart(field);
    if (!isElided(field)) return toInt(start + local);
    const qsizetype shown = shownUnits[std::size_t(field)];
    if (local <= shown) return toInt(start + local);
    if (local >= fieldEnd(field) - fieldStart(field)) return toInt(start + shown + 1);
    return toInt(start + shown + (rangeEnd ? 1 : 0));
}

int DisplayLine::toDisplay(qsizetype column) const {
    if (shownUnits.empty()) return toInt(column + 1 + 2 * fieldOf(column));
    return map(column, false);
}

int DisplayLine::toDisplayEnd(qsizetype column) const {
    if (shownUnits.empty()) return toDisplay(column);
    return map(column, true);
}

qsizetype DisplayLine::toColumn(int displayPosition) const {
    // The field whose isolate holds the position; places on its marks go to its ends.
    qsizetype field = 0;
    int start = displayStart(0);
    const auto shownLength = [this](qsizetype f) {
        const qsizetype units = fieldEnd(f) - fieldStart(f);
        return isElided(f) ? shownUnits[std::size_t(f)] + 1 : units;
    };
    while (field < qsizetype(tabs.size()) && start + shownLength(field) + 1 < displayPosition) {
        start += toInt(shownLength(field) + 3);  // its pop, the TAB, the next isolate
        ++field;
    }
    const qsizetype local = std::clamp<qsizetype>(displayPosition - start, 0, shownLength(field));
    if (isElided(field) && local > shownUnits[std::size_t(field)]) return fieldEnd(field);
    return fieldStart(field) + local;
}

bool DisplayLine::isHidden(qsizetype column) const {
    if (shownUnits.empty()) return false;
    const qsizetype field = fieldOf(column);
    const qsizetype local = column - fieldStart(field);
    return isElided(field) && local > shownUnits[std::size_t(field)] &&
           local < fieldEnd(field) - fieldStart(field);
}

QStringView DisplayLine::fieldText(qsizetype field) const {
    const qsizetype units = fieldEnd(field) - fieldStart(field);
    const qsizetype shown = isElided(field) ? shownUnits[std::size_t(field)] + 1 : units;
    return QStringView(text).mid(displayStart(field), shown);
}

void Elide(DisplayLine& shown, const std::vector<qsizetype>& keep) {
    const qsizetype fields = shown.fieldCount();
    std::vector<qsizetype> units(static_cast<std::size_t>(fields));
    bool any = false;
    for (qsizetype f = 0; f < fields; ++f) {
        const qsizetype length = shown.fieldEnd(f) - shown.fieldStart(f);
        const qsizetype wanted = f < qsizetype(keep.size()) ? keep[std::size_t(f)] : -1;
        units[std::size_t(f)] = wanted >= 0 && wanted < length ? wanted : length;
        any |= units[std::size_t(f)] < length;
    }
    if (!any) return;
    QString text;
    text.reserve(shown.text.size());
    text += QChar(kFirstStrongIsolate);
    for (qsizetype f = 0; f < fields; ++f) {
        const qsizetype length = shown.fieldEnd(f) - shown.fieldStart(f);
        const QStringView field = shown.fieldText(f);
        text += field.left(units[std::size_t(f)]);
        if (units[std::size_t(f)] < length) text += QChar(kEllipsis);
        text += QChar(kPopDirectionalIsolate);
        if (f + 1 < fields) {
            text += QLatin1Char('\t');
            text += QChar(kFirstStrongIsolate);
        }
    }
    shown.text = std::move(text);
    shown.shownUnits = std::move(units);
}

void CutFieldsFrom(DisplayLine& shown, qsizetype first) {
    if (first <= 0 || first >= shown.fieldCount()) return;
    // After the pop isolate of the field before it.
    const qsizetype last = first - 1;
    const qsizetype end =
        shown.toDisplay(shown.fieldStart(last)) + shown.fieldText(last).size() + 1;
    shown.text.truncate(end);
    shown.cut = true;
}

bool ColumnStops::note(qsizetype field, qreal width) {
    if (field < 0) return false;
    if (field >= columnCount()) {
        widths_.resize(std::size_t(field) + 1, 0);
    } else if (width <= widths_[std::size_t(field)]) {
        return false;
    }
    widths_[std::size_t(field)] = std::max(widths_[std::size_t(field)], width);
    return true;
}

qreal ColumnStops::start(qsizetype field) const {
    qreal x = 0;
    for (qsizetype i = 0; i < field; ++i) x += widestField(i) + gap_;
    return x;
}

std::vector<qreal> ColumnStops::tabPositions() const {
    std::vector<qreal> stops;
    qreal x = 0;
    for (std::size_t i = 0; i + 1 < widths_.size(); ++i) {
        x += widths_[i] + gap_;
        stops.push_back(x);
    }
    return stops;
}

qreal ColumnStops::textWidth() const {
    if (widths_.empty()) return 0;
    return start(columnCount() - 1) + widths_.back();
}

FieldWidths::FieldWidths(const std::array<qreal, 128>& advances, qreal wideByte, Measure measure)
    : advances_(advances), measure_(std::move(measure)) {
    for (std::size_t c = 0x20; c < 0x7F; ++c) widestAscii_ = std::max(widestAscii_, advances_[c]);
    widestByte_ = std::max(widestAscii_, wideByte);
}

qreal FieldWidths::widthOf(std::string_view field, bool ascii) const {
    if (ascii) {
        qreal width = 0;
        bool controls = false;
        for (const char ch : field) {
            const auto byte = static_cast<unsigned char>(ch);
            controls |= byte < 0x20 || byte == 0x7F;
            width += advances_[byte & 0x7F];
        }
        if (!controls) return width;
    }
    // Decoded and shown as the view shows it (marks for controls, U+FFFD for bad bytes).
    const DisplayLine shown =
        MakeDisplayLine(QString::fromUtf8(field.data(), qsizetype(field.size())));
    return measure_(shown.fieldText(0));
}

bool FieldWidths::noteLine(std::string_view line, bool ascii, ColumnStops& stops) const {
    bool moved = false;
    qsizetype field = 0;
    while (true) {
        const std::size_t tab = line.find('\t');
        const std::string_view bytes = line.substr(0, tab);
        // An ASCII field no wider than its column can be, even in its widest
        // characters, is not measured: most fields of a long listing are not.
        const bool fits =
            field < stops.columnCount() &&
            qreal(bytes.size()) * (ascii ? widestAscii_ : widestByte_) <= stops.widestField(field);
        if (!fits) moved |= stops.note(field, widthOf(bytes, ascii));
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
        ++field;
    }
    return moved;
}

}  // namespace tavrin
