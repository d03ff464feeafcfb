// The set of folders a walk has entered, by identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lister/EntryEnumeration.h"

namespace tavrin::detail {

// Trees of a million entries hold around a hundred thousand folders, all but a few
// on one device: so one open-addressing table of bare inode numbers per device,
// 8 bytes a slot (0 marks a free slot; inode 0 gets a flag of its own).
class WalkedFolders {
  public:
    // True when `id` was not there before. May throw std::bad_alloc (nothing is
    // added then).
    bool insert(const FolderIdentity& id);
    bool contains(const FolderIdentity& id) const;

  private:
    struct Inodes {
        std::uint64_t device;
        std::vector<std::uint64_t> slots;
        std::size_t count;
        bool hasZero;
    };
    Inodes* find(std::uint64_t device);

    std::vector<Inodes> devices_;
    std::size_t last_ = 0;  // the device of the previous insert, usually the next one's too
};

}  // namespace tavrin::detail
