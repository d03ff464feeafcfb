// What the walker must list, worked out the plain way (opendir, stat, recursion),
// for the tests of the walker, its switches and its thread counts.
#pragma once

#include <string>
#include <vector>

#include "lister/request/ListingRequest.h"

namespace tavrin::test {

// The lines a listing of `request` must give: for each shown entry "NAME\tPATH",
// NAME with "/" after a folder's, PATH the full path. Each folder's visible names in
// readdir order (or in request.sort's order, ties by NameOrder), then its
// sub-folders in that order, depth first; links followed, each folder entered once; `show`,
// `scanSubFolders`, `showHidden` and `maxDepth` honoured.
// Throws std::invalid_argument for a request this reference does not cover: other
// columns than name and full path, name patterns, links not followed, one file
// system, NUL-separated fields.
std::vector<std::string> ReferenceWalk(const ListingRequest& request);

}  // namespace tavrin::test
