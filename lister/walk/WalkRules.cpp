#include "lister/walk/WalkRules.h"

#include "lister/names/NameMatch.h"

namespace tavrin::detail {
namespace {

EntryDetails DetailsFor(const std::vector<Column>& columns) {
    if (HasColumn(columns, Column::kModified)) return EntryDetails::kSizeAndTime;
    return HasColumn(columns, Column::kSize) ? EntryDetails::kSize : EntryDetails::kKindOnly;
}

}  // namespace

WalkRules::WalkRules(const ListingRequest& request, const FolderIdentity& start)
    : request_(request), details_(DetailsFor(request.columns)), startDevice_(start.device) {
    request_.folder.clear();  // the walker's business, not a rule
    if (request.sortByName) order_ = std::make_shared<const NameOrder>();
    format_ = RecordFormatFor(request);
}

bool WalkRules::scansBelow(int depth) const {
    return request_.scanSubFolders && (request_.maxDepth <= 0 || depth < request_.maxDepth);
}

bool WalkRules::walksSubFolder(std::string_view name, std::uint32_t attributes, int depth) const {
    if ((attributes & kFolderAttribute) == 0 || name == "." || name == "..") return false;
    return scansBelow(depth) && !excluded(name);
}

bool WalkRules::shows(const FolderEntry& entry) const {
    if (!IsShown(request_.show, entry) || excluded(entry.name)) return false;
    return request_.namePatterns.empty() ||
           MatchesAny(request_.namePatterns, entry.name, request_.showHidden);
}

bool WalkRules::excluded(std::string_view name) const {
    return !request_.excludePatterns.empty() &&
           MatchesAny(request_.excludePatterns, name, request_.showHidden);
}

bool WalkRules::mayEnter(const FolderIdentity& identity) const {
    return !request_.oneFileSystem || identity.device == startDevice_;
}

}  // namespace tavrin::detail
