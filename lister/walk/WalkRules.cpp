#include "lister/walk/WalkRules.h"

#include "lister/format/ColumnValues.h"
#include "lister/names/NameMatch.h"

namespace tavrin::detail {
namespace {

// What the columns, the order and the filters need of each entry: one statx gives
// all of it. The name, path, extension and type need nothing beyond the read (a
// followed link is examined for its kind anyway), items a read of the sub-folder.
EntryDetails DetailsFor(const ListingRequest& request) {
    EntryDetails details = EntryDetails::kKindOnly;
    for (const Column column : request.columns) details |= DetailOf(column);
    if (request.sort.needsSize() || request.filter.needsSize()) details |= EntryDetails::kSize;
    if (request.sort.needsTime() || request.filter.needsTime()) details |= EntryDetails::kModified;
    // Each file's bytes once: a file of several names is told by its identity.
    if (request.folderSizes) details |= EntryDetails::kSize | EntryDetails::kIdentity;
    return details;
}

}  // namespace

WalkRules::WalkRules(const ListingRequest& request, const FolderIdentity& start)
    : request_(request), details_(DetailsFor(request)), startDevice_(start.device) {
    request_.folder.clear();  // the walker's business, not a rule
    if (request.sort.sorts()) order_ = std::make_shared<const NameOrder>();
    format_ = RecordFormatFor(request);
    // Durations are measured from here, once for the whole walk.
    choice_ = std::make_shared<const EntryChoice>(request.filter, Now());
    // Totals are made only where a folder's line may show them: a listing of files
    // alone walks no deeper for them.
    const bool folderLines = request.show == kShowFolders || request.show == kShowFilesAndFolders;
    for (const Column column : request.columns) {
        late_ = late_ || IsLateColumnOf(column, request.folderSizes);
        totals_ = totals_ || (folderLines && (column == Column::kTotalItems ||
                                              (request.folderSizes && column == Column::kSize)));
    }
}

bool WalkRules::scansBelow(int depth) const { return totals_ || listsBelow(depth); }

bool WalkRules::listsBelow(int depth) const {
    return request_.scanSubFolders && (request_.maxDepth <= 0 || depth < request_.maxDepth);
}

bool WalkRules::walksSubFolder(std::string_view name, std::uint32_t attributes, int depth) const {
    if ((attributes & kFolderAttribute) == 0 || name == "." || name == "..") return false;
    return scansBelow(depth) && !excluded(name);
}

bool WalkRules::shows(const FolderEntry& entry, bool examined) const {
    if (!IsShown(request_.show, entry) || excluded(entry.name)) return false;
    if (!request_.namePatterns.empty() &&
        !MatchesAny(request_.namePatterns, entry.name, request_.showHidden))
        return false;
    return choice_->admits(entry, examined);
}

bool WalkRules::excluded(std::string_view name) const {
    return !request_.excludePatterns.empty() &&
           MatchesAny(request_.excludePatterns, name, request_.showHidden);
}

bool WalkRules::mayEnter(const FolderIdentity& identity) const {
    return !request_.oneFileSystem || identity.device == startDevice_;
}

}  // namespace tavrin::detail
