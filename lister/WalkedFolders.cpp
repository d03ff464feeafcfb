#include "lister/WalkedFolders.h"

#include <utility>

namespace tavrin::detail {
namespace {

std::size_t slotOf(std::uint64_t inode, std::size_t mask) {
    std::uint64_t h = inode * 0x9E3779B97F4A7C15ull;
    // The mask keeps only low bits, so the high half is folded into them first.
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & mask;
}

// False when `inode` was there already.
bool place(std::vector<std::uint64_t>& table, std::uint64_t inode) {
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = slotOf(inode, mask);; i = (i + 1) & mask) {
        if (table[i] == 0) {
            table[i] = inode;
            return true;
        }
        if (table[i] == inode) return false;
    }
}

}  // namespace

WalkedFolders::Inodes* WalkedFolders::find(std::uint64_t device) {
    if (last_ < devices_.size() && devices_[last_].device == device) return &devices_[last_];
    // The member itself is the index: a hit leaves it on the device, a miss leaves it past the
    // end, which the test above rejects.
    for (last_ = 0; last_ < devices_.size(); ++last_) {
        if (devices_[last_].device == device) return &devices_[last_];
    }
    return nullptr;
}

bool WalkedFolders::insert(const FolderIdentity& id) {
    Inodes* inodes = find(id.device);
    if (inodes == nullptr) {
        devices_.push_back(Inodes{id.device, {}, 0, false});
        inodes = &devices_.back();
        last_ = devices_.size() - 1;
    }
    if (id.inode == 0) return !std::exchange(inodes->hasZero, true);
    if ((inodes->count + 1) * 4 > inodes->slots.size() * 3) {
        std::vector<std::uint64_t> bigger(inodes->slots.empty() ? 256 : inodes->slots.size() * 2);
        for (const std::uint64_t inode : inodes->slots) {
            if (inode != 0) place(bigger, inode);
        }
        inodes->slots.swap(bigger);
    }
    if (!place(inodes->slots, id.inode)) return false;
    ++inodes->count;
    return true;
}

bool WalkedFolders::contains(const FolderIdentity& id) const {
    for (const Inodes& inodes : devices_) {
        if (inodes.device != id.device) continue;
        if (id.inode == 0) return inodes.hasZero;
        if (inodes.slots.empty()) return false;
        const std::size_t mask = inodes.slots.size() - 1;
        for (std::size_t i = slotOf(id.inode, mask);; i = (i + 1) & mask) {
            if (inodes.slots[i] == 0) return false;
            if (inodes.slots[i] == id.inode) return true;
        }
    }
    return false;
}

}  // namespace tavrin::detail
