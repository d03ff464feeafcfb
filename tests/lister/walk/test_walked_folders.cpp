// The walked-folder set: a folder counts once per (device, inode), whatever the
// size of its inode number.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "lister/walk/WalkedFolders.h"

namespace tavrin::detail {
namespace {

constexpr std::uint64_t k2to32 = std::uint64_t{1} << 32;

struct SetCase {
    const char* name;
    std::vector<FolderIdentity> inserted;  // in order; repeats must be refused
};

class WalkedFoldersCases : public ::testing::TestWithParam<SetCase> {};

TEST_P(WalkedFoldersCases, EachIdentityOnceAndNoOther) {
    WalkedFolders walked;
    std::set<std::pair<std::uint64_t, std::uint64_t>> model;
    for (const FolderIdentity& id : GetParam().inserted) {
        const bool fresh = model.insert({id.device, id.inode}).second;
        EXPECT_EQ(walked.insert(id), fresh) << id.device << ":" << id.inode;
        EXPECT_TRUE(walked.contains(id));
    }
    for (const FolderIdentity& id : GetParam().inserted) {
        // Neighbours that were never inserted are not there.
        for (const FolderIdentity& other :
             {FolderIdentity{id.device, id.inode + 1}, FolderIdentity{id.device + 1, id.inode},
              FolderIdentity{id.device, id.inode ^ k2to32}}) {
            EXPECT_EQ(walked.contains(other), model.count({other.device, other.inode}) == 1)
                << other.device << ":" << other.inode;
        }
    }
}

std::vector<FolderIdentity> Many(std::uint64_t device, std::uint64_t first, int count,
                                 std::uint64_t step) {
    std::vector<FolderIdentity> ids;
    for (int i = 0; i < count; ++i) ids.push_back({device, first + step * i});
    for (int i = 0; i < count; i += 7) ids.push_back({device, first + step * i});  // repeats
    return ids;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, WalkedFoldersCases,
    ::testing::Values(
        SetCase{"inode_zero", {{1, 0}, {1, 0}, {2, 0}, {1, 1}}},
        SetCase{"same_low_bits_above_4G", {{1, 5}, {1, 5 + k2to32}, {1, 5 + 2 * k2to32}, {1, 5}}},
        SetCase{"largest_inodes", {{1, UINT64_MAX}, {1, 0xFFFFFFFF}, {1, k2to32}, {1, UINT64_MAX}}},
        SetCase{"same_inode_other_devices", {{1, 42}, {2, 42}, {3, 42}, {2, 42}}},
        SetCase{"grows_small", Many(7, 1, 5000, 1)},
        SetCase{"grows_large", Many(7, k2to32 + 3, 5000, k2to32 / 3)},
        SetCase{"grows_mixed_devices",
                [] {
                    auto ids = Many(1, 100, 2000, 3);
                    const auto more = Many(2, 100, 2000, 3);
                    ids.insert(ids.end(), more.begin(), more.end());
                    return ids;
                }()}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavrin::detail
