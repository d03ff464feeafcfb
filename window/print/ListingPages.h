// The listing on paper: a table of its columns, paginated, with the folder and the
// date at the top of every page, the columns' names repeated under them, and the
// page number at the foot. Painted on any paged device (a printer, a PDF writer)
// on a worker thread: a QPainter on a QPrinter or QPdfWriter works off the GUI
// thread, and a listing of a hundred thousand lines takes seconds to paint.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <atomic>
#include <stop_token>
#include <vector>

#include "window/model/LineStore.h"

class QPagedPaintDevice;

namespace tavrin {

// "Page %1 of %2" in the user's language (GUI thread: the worker is given the text).
QString PageFootFormat();

// What is printed. Made on the GUI thread; read-only once a worker paints it.
struct PrintedListing {
    LineStore lines;                  // the listing's lines (sharing the view's bytes)
    QStringList columnNames;          // the table's head, one a column of the lines
    std::vector<bool> rightAligned;   // per column: a number column, aligned right
    QString title;                    // the top of each page, left: the folder
    QString date;                     // the top of each page, right
    QFont font;                       // the table's font (its size in points)
    QString foot = PageFootFormat();  // the foot of each page: %1 its number, %2 the count
};

// Paints pages `fromPage` to `toPage` (1-based, both included; 0 for either: from
// the first, to the last) of `listing` on `device`, whose page layout is set. Every
// line is one row: a field wider than its column (a column of text is at most as
// wide as the page leaves it) is cut in the middle with an ellipsis, so that a
// name's start and its extension both show. Checks `stop` between pages; returns
// 0, ECANCELED once stopped (the pages so far are painted), or EIO when the device
// cannot be painted on. `pages` gets the number of pages to paint once they are
// laid out, `painted` the number painted so far (for the GUI thread to show).
int PaintListingPages(QPagedPaintDevice& device, const PrintedListing& listing,
                      std::atomic<qint64>& painted, std::atomic<qint64>& pages,
                      const std::stop_token& stop, qint64 fromPage = 0, qint64 toPage = 0);

}  // namespace tavrin
