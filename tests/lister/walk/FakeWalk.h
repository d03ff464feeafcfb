// What the tests of the walker over the scripted enumeration share: the thread
// counts every case runs at, the request they list with, and the check that a walk
// left the enumeration as it found it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/request/ListingRequest.h"
#include "tests/support/ScriptedEnumeration.h"

namespace tavrin::test {

// Every case runs at each of these and must give the same.
inline constexpr int kThreadCounts[] = {1, 2, 8, 16};

// A request for the scripted enumeration's root: `mode` shown, sub-folders scanned
// when `scan`.
inline ListingRequest Request(ShowMode mode = kShowFilesAndFolders, bool scan = true) {
    ListingRequest r;
    r.folder = std::string(ScriptedEnumeration::kRoot);
    r.show = mode;
    r.scanSubFolders = scan;
    return r;
}

// Expects every handle of `e` closed, no call made out of turn and no read going on.
inline void ExpectBalanced(const ScriptedEnumeration& e) {
    EXPECT_EQ(e.openHandles(), 0) << "handles left open";
    EXPECT_EQ(e.misuses(), std::vector<std::string>{});
    EXPECT_FALSE(e.reading());
}

}  // namespace tavrin::test
