// One entry of a folder as a read of it reports it.
#pragma once

#include <cstdint>
#include <string>

#include "lister/time/LocalTime.h"

namespace tavrin {

// The attribute bit that marks a folder (a link to a folder counts as a folder).
inline constexpr std::uint32_t kFolderAttribute = 0x10;

// One entry reported by a folder enumeration.
struct FolderEntry {
    std::string name;              // the name within its folder, raw bytes as stored
    std::uint32_t attributes = 0;  // only kFolderAttribute is consulted
    std::int64_t size = 0;         // bytes; meaningful when details were asked for
    LocalTime lastWrite;           // local last-write time; meaningful when details were asked for
    // Set by a read of names and kinds only (EntryEnumeration::next) for an entry it
    // had to examine anyway to learn its kind (a link followed, a kind the folder
    // does not record): size and time are then filled in as a read with every
    // detail fills them, and the entry needs no examination of its own.
    bool examined = false;

    bool isFolder() const { return (attributes & kFolderAttribute) != 0; }
};

}  // namespace tavrin
