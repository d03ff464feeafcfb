// The entries of the scripted enumeration (ScriptedEnumeration.h): the details it
// gives an entry it examines, and a scripted path split into folder and name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "lister/fs/EntryEnumeration.h"

namespace tavrin::test {

// `path` split at its last '/': the folder before it and the name after it; a path
// without one: an empty folder and the whole path as the name.
std::pair<std::string, std::string> SplitParent(std::string_view path);

// Gives `entry`, read with `details`, what the fake knows of it: `size`, a folder's
// or a file's mode, owner and group 0, and one last-write and last-access time for
// every entry; the birth time it never has, so that one is missing when asked for.
void SetDetails(FolderEntry& entry, std::int64_t size, bool folder, EntryDetails details);

// An entry that could not be examined: by its kind alone, every detail missing.
void MissDetails(FolderEntry& entry, EntryDetails details);

}  // namespace tavrin::test
