#include "lister/walk/WalkedFolders.h"

#include <limits>
#include <utility>

namespace tavrin::detail {
namespace {

std::size_t slotOf(std::uint64_t inode, std::size_t mask) {
    std::uint64_t h = inode * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
    return static_cast<std::size_t>(h) & mask;
}

// False when `inode` was there already.
template <typename Slot>
bool place(std::vector<Slot>& table, Slot inode) {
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

template <typename Slot>
bool WalkedFolders::Table<Slot>::insert(Slot inode) {
    if ((count + 1) * 4 > slots.size() * 3) {
        // Grown (and filled) before anything changes: a failed allocation adds nothing.
        std::vector<Slot> bigger(slots.empty() ? 256 : slots.size() * 2);
        for (const Slot old : slots) {
            if (old != 0) place(bigger, old);
        }
        slots.swap(bigger);
    }
    if (!place(slots, inode)) return false;
    ++count;
    return true;
}

template <typename Slot>
bool WalkedFolders::Table<Slot>::contains(Slot inode) const {
    if (slots.empty()) return false;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = slotOf(inode, mask);; i = (i + 1) & mask) {
        if (slots[i] == 0) return false;
        if (slots[i] == inode) return true;
    }
}

WalkedFolders::Inodes* WalkedFolders::find(std::uint64_t device) {
    if (last_ < devices_.size() && devices_[last_].device == device) return &devices_[last_];
    for (last_ = 0; last_ < devices_.size(); ++last_) {
        if (devices_[last_].device == device) return &devices_[last_];
    }
    return nullptr;
}

bool WalkedFolders::insert(const FolderIdentity& id) {
    Inodes* inodes = find(id.device);
    if (inodes == nullptr) {
        devices_.emplace_back();
        devices_.back().device = id.device;
        inodes = &devices_.back();
        last_ = devices_.size() - 1;
    }
    if (id.inode == 0) return !std::exchange(inodes->hasZero, true);
    if (id.inode <= std::numeric_limits<std::uint32_t>::max()) {
        return inodes->small.insert(static_cast<std::uint32_t>(id.inode));
    }
    return inodes->large.insert(id.inode);
}

bool WalkedFolders::contains(const FolderIdentity& id) const {
    for (const Inodes& inodes : devices_) {
        if (inodes.device != id.device) continue;
        if (id.inode == 0) return inodes.hasZero;
        if (id.inode <= std::numeric_limits<std::uint32_t>::max()) {
            return inodes.small.contains(static_cast<std::uint32_t>(id.inode));
        }
        return inodes.large.contains(id.inode);
    }
    return false;
}

}  // namespace tavrin::detail
