// The bytes of a saved listing, made on the save's worker thread: the lines as
// shown for the text form, and every other record format made by the lister itself
// from the request the listing was made with, so that the file holds exactly what
// tavrin-list writes for the same listing, columns and format.
#pragma once

#include <QtGlobal>
#include <atomic>
#include <memory>
#include <stop_token>
#include <string>

#include "lister/request/ListingRequest.h"
#include "window/commands/SaveFile.h"
#include "window/commands/SaveFormats.h"
#include "window/model/LineStore.h"

namespace tavrin {

// The listing a save writes out. Shared, read-only once made: the worker thread
// reads it while the window goes on.
struct ListingToSave {
    LineStore lines;         // the lines shown (sharing the view's bytes)
    ListingRequest request;  // what they were listed with; its folder the one walked
    bool complete = true;    // the listing ran to its end (not stopped)
};

// How far a job has come, written by its worker, read by the GUI thread.
struct JobProgress {
    std::atomic<qint64> done{0};   // units done: lines, entries or pages
    std::atomic<qint64> total{0};  // units in all; 0 while not known
};

// Writes every line of `lines` as stored, each followed by LF (what tavrin-list
// prints), counting them in `progress`; stops with ECANCELED once `stop` is asked.
// Returns 0 or the errno.
int WriteLines(int fd, const LineStore& lines, JobProgress* progress = nullptr,
               const std::stop_token& stop = {});

// The title of a document of `request`'s listing (an HTML document's head): its
// folder as tavrin-list names a FOLDER it lists.
std::string DocumentTitleOf(const ListingRequest& request);

// Writes `lines`, the TAB-separated records of a listing of `request` (as the
// window shows them), as tavrin-list writes that listing: the document's start of
// the request's format (a header line when asked), each line followed by the
// format's line end, the document's end; counted in `progress`, stopping with
// ECANCELED once `stop` is asked. Returns 0 or the errno.
int WriteShownListing(int fd, const LineStore& lines, const ListingRequest& request,
                      JobProgress* progress = nullptr, const std::stop_token& stop = {});

// Walks `request` again with the lister, its records made by the format the
// request asks for (RecordFormatFor), each followed by the format's line end,
// between the format's document start and end, as tavrin-list writes them; stops after `limit`
// records when `limit` >= 0 (a stopped listing is saved as far as it went). Entries it cannot read
// are left out as the listing left them. Returns 0, the errno of a failed write, or ECANCELED.
int WriteWalkedListing(int fd, const ListingRequest& request, qint64 limit,
                       JobProgress* progress = nullptr, const std::stop_token& stop = {});

// The writer of `listing` in `format`: the shown lines for the text form
// (WriteShownListing: with a header line where the request asks for one); any
// other record format walked again with WriteWalkedListing (its request made to
// ask for the format by AskForFormat), as far as the listing went; a format the
// lister does not write (not ListerMakes) fails with ENOTSUP.
ContentWriter ListingContent(const std::shared_ptr<const ListingToSave>& listing, SaveFormat format,
                             JobProgress* progress, const std::stop_token& stop);

}  // namespace tavrin
