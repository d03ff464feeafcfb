// What a chosen save name leads to: the links on the way followed only where the
// kernel itself would follow them for an open(), and what is at the end. The dialog
// asks it before the "replace?" question (off the GUI thread), the writer again
// just before writing, so that both name the same file.
#pragma once

#include <sys/types.h>

#include <string>

namespace tavrin {

// The kernel's fs.protected_symlinks rule, kept by the program itself (the sysctl
// may be off, in a container for one, and a link resolved by hand never meets the
// kernel's check anyway): a process of `follower` may follow a link owned by
// `linkOwner` that stands in a folder of mode `folderMode` owned by `folderOwner`
// unless that folder is sticky and world-writable (like /tmp) and the link is
// neither the follower's nor the folder owner's. Root is bound as everyone is.
bool MayFollowLink(uid_t follower, uid_t linkOwner, mode_t folderMode, uid_t folderOwner);

struct SaveTarget {
    enum class Kind {
        kMissing,      // nothing there yet: a new file is made at `target`
        kFile,         // a regular file at `target`, which saving replaces
        kFolder,       // a folder (or a link to one) is there
        kOther,        // a FIFO, device or socket is there: never written to
        kRefusedLink,  // `link` is a link MayFollowLink refuses: nothing may be written
        kFailed,       // it could not be examined; `error` says why
    };
    Kind kind = Kind::kFailed;
    std::string target;  // the file the name leads to (the name itself without links)
    std::string link;    // kRefusedLink: the link that is not followed
    int error = 0;       // kFailed: the errno
};

// Follows the links from `path` as MayFollowLink allows (for the effective user),
// at most 40 of them as the kernel does (ELOOP beyond), and looks at what is at the
// end. Reads the file system: never on the GUI thread.
SaveTarget ExamineSaveTarget(const std::string& path);

// The folder part of `path` ("." when it has none, "/" for a file in the root).
std::string FolderOf(const std::string& path);

}  // namespace tavrin
