// What a walk decides about folders and entries, made once from the request when
// the start folder is open. The walker and its read-ahead workers both ask this one
// object, so that what a worker prepares is what the walker would have made; a new
// switch of the request is decided here and nowhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "lister/format/LineBuilder.h"
#include "lister/fs/EntryEnumeration.h"
#include "lister/names/NameOrder.h"
#include "lister/request/ListingRequest.h"
#include "lister/walk/EntryChoice.h"

namespace tavrin::detail {

class WalkRules {
  public:
    // `start` is the identity of the open start folder.
    WalkRules(const ListingRequest& request, const FolderIdentity& start);

    // What each read of a folder must report (see EntryEnumeration::start).
    EntryDetails details() const { return details_; }
    // Whether entries are examined (a stat each) beyond what the read gives: else a
    // walk reads names and kinds only.
    bool examines() const { return (details_ & kExaminedDetails) != EntryDetails::kKindOnly; }
    bool hidden() const { return request_.showHidden; }
    // Whether a folder's line has values known once it is read (IsLateColumn).
    bool late() const { return late_; }
    // Whether some column is a total over a folder's sub-tree (total-items, the
    // size with folderSizes): then every sub-tree is walked, listed or not.
    bool totals() const { return totals_; }
    // Whether links are followed (a file met through one may be met again).
    bool followsLinks() const { return request_.followLinks; }

    // Whether the sub-folders met in a folder at `depth` are walked (1: the start
    // folder). With false for depth 1 no folder but the start folder is read.
    // With totals() every depth is walked; lines are made to listsBelow's depth.
    bool scansBelow(int depth) const;
    // Whether the entries of the sub-folders met in a folder at `depth` get lines
    // (the request's depth; with totals() deeper folders are walked unlisted).
    bool listsBelow(int depth) const;
    // Whether the entry `name` of kind `attributes`, met in a folder at `depth`, is a
    // sub-folder to walk (before it is opened: see mayEnter for what opening tells).
    // Never one whose name is excluded: it is not even opened.
    bool walksSubFolder(std::string_view name, std::uint32_t attributes, int depth) const;
    // Whether a sub-folder, once opened and known by `identity`, may be entered by
    // the request's rules. Entering each folder once per walk is not a rule of the
    // request but of every walk: the caller keeps that set.
    bool mayEnter(const FolderIdentity& identity) const;

    // Whether `entry` gets a line: its kind is shown, its name matches a name pattern
    // (when there are any) and no excluding one, and the request's filter admits
    // it. `entry` is examined: its size and time are filled in as details() asks
    // (which asks for what the filter needs); `examined` is false for an entry that
    // could not be examined (it comes with size 0 and the epoch).
    bool shows(const FolderEntry& entry, bool examined) const;
    // Whether an entry `name` that could not be examined is told: not when the
    // request excludes it (it is neither listed nor entered).
    bool tellsFailureOf(std::string_view name) const { return !excluded(name); }
    // The order of each folder's entries, lines and sub-folders alike.
    const SortOrder& sortOrder() const { return request_.sort; }
    // The name order sortOrder() breaks its ties by; null when the listing is in
    // the order read (a folder is then streamed). Made once, with the locale of the
    // walk's start.
    const NameOrder* nameOrder() const { return order_.get(); }
    // Makes the lines of this walk: the record format of its columns, time
    // separator and style, made once and shared by every builder.
    LineBuilder lineBuilder() const { return LineBuilder(format_); }
    const RecordFormat& format() const { return *format_; }

  private:
    ListingRequest request_;
    // Whether `name` matches an excluding pattern: neither listed nor entered.
    bool excluded(std::string_view name) const;

    EntryDetails details_;
    bool late_ = false;
    bool totals_ = false;
    std::uint64_t startDevice_;
    std::shared_ptr<const EntryChoice> choice_;   // shared by copies (the read-ahead's)
    std::shared_ptr<const NameOrder> order_;      // shared by copies (the read-ahead's)
    std::shared_ptr<const RecordFormat> format_;  // likewise
};

}  // namespace tavrin::detail
