#include "window/clipboard/ListingHtml.h"

#include <QString>
#include <string_view>

namespace tavrin {
namespace {

constexpr std::string_view kHead =
    "<html><head><meta charset=\"utf-8\"><style>td.t{mso-number-format:\"\\@\"}</style>"
    "</head><body><table>\n";
constexpr std::string_view kFoot = "</table></body></html>\n";
constexpr std::string_view kRowStart = "<tr>";
constexpr std::string_view kRowEnd = "</tr>\n";
constexpr std::string_view kCellEnd = "</td>";

std::string_view cellStart(CellKind kind) {
    switch (kind) {
        case CellKind::kNumber:
            return "<td align=right>";
        case CellKind::kPlain:
            return "<td>";
        case CellKind::kText:
            break;
    }
    return "<td class=t sdnum=\"1033;0;@\">";
}

// Counts (with `out` null) or writes the escaped text of `text`.
qsizetype escaped(std::string_view text, char* out) {
    qsizetype size = 0;
    for (char c : text) {
        std::string_view piece;
        switch (c) {
            case '&':
                piece = "&amp;";
                break;
            case '<':
                piece = "&lt;";
                break;
            case '>':
                piece = "&gt;";
                break;
            case '"':
                piece = "&quot;";
                break;
            default:
                if (out) out[size] = c;
                ++size;
                continue;
        }
        if (out) piece.copy(out + size, piece.size());
        size += qsizetype(piece.size());
    }
    return size;
}

// Counts (with `out` null) or writes the table's bytes.
qsizetype table(const LineStore& lines, const std::vector<CellKind>& columns, char* out) {
    qsizetype size = 0;
    const auto put = [&](std::string_view bytes) {
        if (out) bytes.copy(out + size, bytes.size());
        size += qsizetype(bytes.size());
    };
    const auto putEscaped = [&](std::string_view text) {
        size += escaped(text, out ? out + size : nullptr);
    };
    put(kHead);
    QByteArray decoded;
    lines.forEachRun(0, lines.lineCount(), [&](const LineStore::LineRun& run) {
        for (qsizetype i = 0; i < run.lineCount; ++i) {
            std::string_view line = run.line(i);
            // As shown: bad bytes as U+FFFD (the same bytes both passes).
            if (!run.ascii && !QByteArrayView(line.data(), qsizetype(line.size())).isValidUtf8()) {
                decoded = QString::fromUtf8(line.data(), qsizetype(line.size())).toUtf8();
                line = std::string_view(decoded.constData(), std::size_t(decoded.size()));
            }
            put(kRowStart);
            for (std::size_t column = 0;; ++column) {
                const std::size_t tab = line.find('\t');
                put(cellStart(column < columns.size() ? columns[column] : CellKind::kText));
                putEscaped(line.substr(0, tab));
                put(kCellEnd);
                if (tab == std::string_view::npos) break;
                line.remove_prefix(tab + 1);
            }
            put(kRowEnd);
        }
        return true;
    });
    put(kFoot);
    return size;
}

}  // namespace

QByteArray ListingHtmlTable(const LineStore& lines, const std::vector<CellKind>& columns) {
    QByteArray html(table(lines, columns, nullptr), Qt::Uninitialized);
    table(lines, columns, html.data());
    return html;
}

}  // namespace tavrin
