#include "lister/WalkRules.h"

namespace tavrin::detail {
namespace {

EntryDetails DetailsFor(const ListingColumns& columns) {
    // Date is tested first because its level brings the size too, so it also serves when both
    // columns are wanted.
    if (columns.date) return EntryDetails::kSizeAndTime;
    return columns.size ? EntryDetails::kSize : EntryDetails::kKindOnly;
}

}  // namespace

WalkRules::WalkRules(const ListingRequest& request, const FolderIdentity& start)
    : request_(request), details_(DetailsFor(request.columns)), startDevice_(start.device) {
    request_.folder.clear();  // the walker's business, not a rule
}

bool WalkRules::scansBelow(int depth) const {
    // A limit of 0 or less means none. With maxDepth 2, depth 1 passes and depth 2 does not:
    // folders at depth 2 are read, their sub-folders are not walked.
    return request_.scanSubFolders && (request_.maxDepth <= 0 || depth < request_.maxDepth);
}

bool WalkRules::walksSubFolder(std::string_view name, std::uint32_t attributes, int depth) const {
    if ((attributes & kFolderAttribute) == 0 || name == "." || name == "..") return false;
    return scansBelow(depth);
}

bool WalkRules::mayEnter(const FolderIdentity& identity) const {
    return !request_.oneFileSystem || identity.device == startDevice_;
}

LineBuilder WalkRules::lineBuilder() const {
    return LineBuilder(request_.columns, request_.timeSeparator, style());
}

}  // namespace tavrin::detail
