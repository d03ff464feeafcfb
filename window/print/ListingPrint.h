// The printed listing's two ways out: a PDF file (the bytes written to a file
// descriptor, for the safe writer of a save) and a printer. Both paint on the
// calling thread, a worker's.
#pragma once

#include <atomic>
#include <stop_token>

#include "window/print/ListingPages.h"

class QPrinter;

namespace tavrin {

// Writes `listing` as a PDF document (A4 or Letter, as the locale's paper, with
// margins of 15 mm) to `fd`, its title the listing's. Returns 0, ECANCELED once
// `stop` is asked (part of a document may have been written), or the errno of a
// failed write (EIO when painting failed).
int WriteListingPdf(int fd, const PrintedListing& listing, std::atomic<qint64>& painted,
                    std::atomic<qint64>& pages, const std::stop_token& stop);

// Prints `listing` on `printer` (set up by the print dialog, its page range
// honoured). Returns 0, ECANCELED once `stop` is asked (the print job is then
// aborted), or EIO when the printer cannot be painted on.
int PrintListing(QPrinter& printer, const PrintedListing& listing, std::atomic<qint64>& painted,
                 std::atomic<qint64>& pages, const std::stop_token& stop);

}  // namespace tavrin
