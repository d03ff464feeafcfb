// The set of folders a walk has entered, by identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "lister/fs/EntryEnumeration.h"
#include "lister/thread/AdaptiveMutex.h"

namespace tavrin::detail {

// Trees of a million entries hold around a hundred thousand folders, all but a few
// on one device, and local file systems number inodes below 2^32: so per device one
// open-addressing table of 4-byte inode numbers, and one of 8-byte numbers for the
// rest (0 marks a free slot; inode 0 gets a flag of its own).
class WalkedFolders {
  public:
    // True when `id` was not there before. May throw std::bad_alloc (nothing is
    // added then).
    bool insert(const FolderIdentity& id);
    bool contains(const FolderIdentity& id) const;

  private:
    template <typename Slot>
    struct Table {
        std::vector<Slot> slots;
        std::size_t count = 0;
        bool insert(Slot inode);
        bool contains(Slot inode) const;
    };
    struct Inodes {
        std::uint64_t device = 0;
        Table<std::uint32_t> small;
        Table<std::uint64_t> large;
        bool hasZero = false;
    };
    Inodes* find(std::uint64_t device);

    std::vector<Inodes> devices_;
    std::size_t last_ = 0;  // the device of the previous insert, usually the next one's too
};

// The walked set as the walk's threads share it: only the walk's own thread adds
// (in walking order), workers ask before they read a folder ahead.
class LockedWalkedFolders {
  public:
    // Marks `id` walked: true when it was not before. May throw std::bad_alloc.
    bool tryMarkWalked(const FolderIdentity& id) {
        std::lock_guard lock(mutex_);
        return set_.insert(id);
    }
    bool contains(const FolderIdentity& id) const {
        std::lock_guard lock(mutex_);
        return set_.contains(id);
    }

  private:
    mutable AdaptiveMutex mutex_;  // asked of by every worker for every folder
    WalkedFolders set_;
};

}  // namespace tavrin::detail
