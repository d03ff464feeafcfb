// What the window tells about a listing that has ended: the status bar's line
// ("N entries listed", "Listing stopped: N entries", and the folders that could not
// be read) and the lines the end-of-listing box adds below its first one: the count,
// why an empty listing is empty, and the folders that could not be read and the
// entries that could not be examined, named as tavrin-list names them.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "lister/request/ListingRequest.h"
#include "window/session/BackgroundListing.h"

namespace tavrin {

class ListingSummary {
    Q_DECLARE_TR_FUNCTIONS(ListingSummary)
  public:
    // A listing of `request` that ended (`stopped`: by the user) with `lines` lines.
    ListingSummary(const ListingRequest& request, bool stopped, qsizetype lines,
                   BackgroundListing::Findings findings);

    // One line for the status bar.
    QString statusText() const;
    // The box's lines after its first: the count; for a complete listing without
    // lines, why (see emptyReason); then the unreadable folders, the first few by
    // name and "…and K more", and the entries that could not be examined in the
    // same way. Lines separated by CR LF.
    QString boxDetails() const;
    // Why a complete listing gave no line, from what was asked (the kind, the name
    // patterns, the sub-folders) and what the start folder holds; empty when that is
    // not known or there are lines.
    QString emptyReason() const;
    // Whether the box's details are the count alone, which the status bar says too.
    bool saysOnlyTheCount() const;

  private:
    QString countText() const;
    // Why a listing with name patterns is empty although its folder is not: which
    // names the patterns were held against, and the kind they do match there.
    QString patternReason() const;

    ListingRequest request_;
    bool stopped_;
    qsizetype lines_;
    BackgroundListing::Findings findings_;
};

}  // namespace tavrin
