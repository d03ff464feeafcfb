/*
 * Paints a listing on a paged device, each page with title and date, column names, a rule, rows
 * and a foot. PaintListingPages first measures every line's fields, fits the column widths to the
 * page, then lets a PagePainter draw the wanted pages. Both passes split lines with forEachField
 * and convert fields with shownField, so the text measured is the text drawn. Two atomics report
 * progress and the stop token is looked at in both passes, so another thread can watch and cancel.
 */
#include "window/print/ListingPages.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "window/model/ShownBytes.h"

namespace tavrin {
namespace {

// Lines measured between two looks at the stop token.
constexpr qsizetype kMeasuredBetweenLooks = 4096;

// A field as the window shows it: bad UTF-8 as U+FFFD, controls and direction
// marks as visible marks (the lister has escaped the rest already).
QString shownField(std::string_view field) {
    QString text = QString::fromUtf8(field.data(), qsizetype(field.size()));
    // Replaces one UTF-16 unit by one, so the text's length stays the same.
    for (QChar& c : text) c = QChar(VisibleMark(c.unicode()));
    return text;
}

// Calls `use` with each TAB-separated field of `line` and its column.
template <typename Use>
void forEachField(std::string_view line, Use&& use) {
    int column = 0;
    for (;;) {
        const std::size_t tab = line.find('\t');
        // Without a further tab, substr takes the whole rest. "a", tab, tab, "b" gives columns 0,
        // 1 (empty) and 2; an empty line still gives one empty field.
        use(column, line.substr(0, tab));
        if (tab == std::string_view::npos) return;
        line.remove_prefix(tab + 1);
        ++column;
    }
}

// The widths the columns get within `available`: each its natural width, or, when
// they do not all fit, the widest cut to one common width (the narrow ones, such
// as sizes and dates, keep theirs).
std::vector<qreal> fittedWidths(const std::vector<qreal>& natural, qreal available) {
    qreal sum = 0;
    for (qreal width : natural) sum += width;
    if (sum <= available || natural.empty()) return natural;
    std::vector<qreal> sorted = natural;
    std::sort(sorted.begin(), sorted.end());
    // The equal share is only a fallback for rounding: when the sum exceeds the room, the loop
    // finds a cap at the last column if not before.
    qreal cap = available / qreal(natural.size());
    qreal below = 0;  // the sum of the columns narrower than the cap
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // The room left, shared among the columns not yet placed. Widths 10, 50, 100 in 100: 10 is
        // under 33.3 and stays; then 90 / 2 = 45 is less than 50, so the cap is 45 and the result
        // 10, 45, 45.
        const qreal candidate = (available - below) / qreal(sorted.size() - i);
        if (sorted[i] > candidate) {
            cap = candidate;
            break;
        }
        below += sorted[i];
    }
    std::vector<qreal> widths;
    // The cap is at least 1, because the gaps alone may use up a narrow page and make the room
    // negative.
    for (qreal width : natural) widths.push_back(std::min(width, std::max(cap, qreal(1))));
    return widths;
}

// The layout shared by all pages, in the device's units from the top of its drawing area.
struct PageFrame {
    qreal width = 0;
    qreal titleTop = 0;
    qreal headTop = 0;
    qreal ruleY = 0;
    qreal bodyTop = 0;
    qreal footTop = 0;
    qreal line = 0;      // a row's height
    qreal headLine = 0;  // the bold rows' height
    qsizetype linesPerPage = 1;
};

// With both line heights 20 and a page height of 1000: names at 30, rule at 53, rows from 59, foot
// at 980, and 911 / 20 gives 45 rows.
PageFrame frameFor(const QPagedPaintDevice& device, const QFontMetricsF& metrics,
                   const QFontMetricsF& bold) {
    PageFrame frame;
    frame.width = device.width();
    frame.line = metrics.lineSpacing();
    frame.headLine = bold.lineSpacing();
    frame.headTop = frame.headLine * 1.5;
    frame.ruleY = frame.headTop + frame.headLine + frame.line * 0.15;
    frame.bodyTop = frame.ruleY + frame.line * 0.3;
    frame.footTop = device.height() - frame.line;
    const qreal body = frame.footTop - frame.line * 0.5 - frame.bodyTop;
    // Rounded down so that no row runs into the foot; at least 1, since the page count is divided
    // by it.
    frame.linesPerPage = std::max<qsizetype>(1, qsizetype(std::floor(body / frame.line)));
    return frame;
}

// Keeps references to the painter, the listing and the frame, which must outlive it.
class PagePainter {
  public:
    PagePainter(QPainter& painter, const PrintedListing& listing, const PageFrame& frame,
                std::vector<qreal> widths, qreal gap, const QFont& bold)
        : painter_(painter),
          listing_(listing),
          frame_(frame),
          widths_(std::move(widths)),
          gap_(gap),
          font_(listing.font),
          bold_(bold),
          metrics_(listing.font, painter.device()),
          boldMetrics_(bold, painter.device()) {}

    // Draws the page numbered from 1 on the device's current page; the caller turns the pages.
    void paint(qint64 page, qint64 pages) {
        painter_.setFont(bold_);
        const QString date = listing_.date;
        const qreal dateWidth = boldMetrics_.horizontalAdvance(date);
        // Kept positive when the date takes the whole width.
        const qreal titleWidth = std::max(qreal(1), frame_.width - dateWidth - gap_);
        text(QRectF(0, 0, titleWidth, frame_.headLine),
             boldMetrics_.elidedText(listing_.title, Qt::ElideMiddle, titleWidth), false);
        text(QRectF(frame_.width - dateWidth, 0, dateWidth, frame_.headLine), date, true);
        qreal x = 0;
        // A listing without column names still has one width, so its single column gets an empty
        // head.
        for (std::size_t column = 0; column < widths_.size(); ++column) {
            const QString name = column < std::size_t(listing_.columnNames.size())
                                     ? listing_.columnNames[qsizetype(column)]
                                     : QString();
            text(QRectF(x, frame_.headTop, widths_[column], frame_.headLine),
                 boldMetrics_.elidedText(name, Qt::ElideRight, widths_[column]),
                 rightAligned(column));
            x += widths_[column] + gap_;
        }
        painter_.drawLine(QPointF(0, frame_.ruleY), QPointF(frame_.width, frame_.ruleY));

        painter_.setFont(font_);
        const qsizetype first = qsizetype(page - 1) * frame_.linesPerPage;
        const qsizetype last = std::min(listing_.lines.lineCount(), first + frame_.linesPerPage);
        for (qsizetype line = first; line < last; ++line) {
            const qreal y = frame_.bodyTop + qreal(line - first) * frame_.line;
            qreal left = 0;
            std::size_t at = 0;
            forEachField(listing_.lines.lineBytes(line), [&](int column, std::string_view field) {
                // Fields beyond the known columns are dropped, as in measuring.
                if (std::size_t(column) >= widths_.size()) return;
                // Both counters live on from field to field of a line, so each column's left edge
                // is added up once.
                for (; at < std::size_t(column); ++at) left += widths_[at] + gap_;
                const qreal width = widths_[std::size_t(column)];
                text(QRectF(left, y, width, frame_.line),
                     metrics_.elidedText(shownField(field), Qt::ElideMiddle, width),
                     rightAligned(std::size_t(column)));
            });
        }
        text(QRectF(0, frame_.footTop, frame_.width, frame_.line),
             listing_.foot.arg(page).arg(pages), false, Qt::AlignHCenter);
    }

  private:
    // Columns past the end of the flags are left-aligned.
    bool rightAligned(std::size_t column) const {
        return column < listing_.rightAligned.size() && listing_.rightAligned[column];
    }
    // Absolute alignment: a right-to-left name stays in its column.
    void text(const QRectF& box, const QString& shown, bool right,
              Qt::Alignment horizontal = Qt::AlignLeft) {
        const Qt::Alignment align =
            Qt::AlignAbsolute | Qt::AlignVCenter | (right ? Qt::AlignRight : horizontal);
        painter_.drawText(box, int(align) | Qt::TextSingleLine, shown);
    }

    QPainter& painter_;
    const PrintedListing& listing_;
    const PageFrame& frame_;
    std::vector<qreal> widths_;
    qreal gap_;
    QFont font_;
    QFont bold_;
    QFontMetricsF metrics_;
    QFontMetricsF boldMetrics_;
};

}  // namespace

// A translation must keep both markers, in either order: arg() fills the lowest number first.
QString PageFootFormat() { return QCoreApplication::translate("ListingPages", "Page %1 of %2"); }

// Returns 0, ECANCELED when stopped, or EIO when the device fails. A page bound of 0 or less means
// the first or last page.
int PaintListingPages(QPagedPaintDevice& device, const PrintedListing& listing,
                      std::atomic<qint64>& painted, std::atomic<qint64>& pages,
                      const std::stop_token& stop, qint64 fromPage, qint64 toPage) {
    QPainter painter;
    if (!painter.begin(&device)) return EIO;
    QFont bold = listing.font;
    bold.setBold(true);
    const QFontMetricsF metrics(listing.font, &device);
    const QFontMetricsF boldMetrics(bold, &device);
    const PageFrame frame = frameFor(device, metrics, boldMetrics);

    // Every field measured: the columns are as wide as their widest field.
    const qsizetype columns = std::max<qsizetype>(1, listing.columnNames.size());
    std::vector<qreal> natural(std::size_t(columns), 0);
    for (qsizetype i = 0; i < listing.columnNames.size(); ++i)
        natural[std::size_t(i)] = boldMetrics.horizontalAdvance(listing.columnNames[i]);
    bool stopped = false;
    listing.lines.forEachRun(0, listing.lines.lineCount(), [&](const LineStore::LineRun& run) {
        for (qsizetype i = 0; i < run.lineCount; ++i) {
            forEachField(run.line(i), [&](int column, std::string_view field) {
                if (column < columns)
                    natural[std::size_t(column)] = std::max(
                        natural[std::size_t(column)], metrics.horizontalAdvance(shownField(field)));
            });
            // Counts lines across the whole listing, so short runs do not make the looks more
            // frequent.
            if ((run.firstLine + i) % kMeasuredBetweenLooks == 0 && stop.stop_requested()) {
                stopped = true;
                return false;
            }
        }
        return true;
    });
    if (stopped) {
        painter.end();
        return ECANCELED;
    }
    const qreal gap = metrics.horizontalAdvance(QStringLiteral("  "));
    const std::vector<qreal> widths = fittedWidths(natural, frame.width - gap * qreal(columns - 1));

    // Rounded up: 91 lines at 45 a page make 3 pages. An empty listing still gets one.
    const qint64 pageCount = std::max<qint64>(
        1, (listing.lines.lineCount() + frame.linesPerPage - 1) / frame.linesPerPage);
    const qint64 first = std::clamp<qint64>(fromPage > 0 ? fromPage : 1, 1, pageCount);
    // Never before the first page: a reversed range prints one page.
    const qint64 last = std::clamp<qint64>(toPage > 0 ? toPage : pageCount, first, pageCount);
    // The number of pages to be painted, not the listing's total, which the foot shows.
    pages.store(last - first + 1);
    PagePainter pagePainter(painter, listing, frame, widths, gap, bold);
    for (qint64 page = first; page <= last; ++page) {
        if (stop.stop_requested()) {
            painter.end();
            return ECANCELED;
        }
        // The painter starts on a page of its own, so a new one is asked for only from the second
        // on.
        if (page > first && !device.newPage()) {
            painter.end();
            return EIO;
        }
        pagePainter.paint(page, pageCount);
        painted.store(page - first + 1);
    }
    // Finishing the output can fail too, and then counts as a device error.
    return painter.end() ? 0 : EIO;
}

}  // namespace tavrin
