// Writing a file under a chosen name so that it is never left half-written or
// lost, whatever is there: the bytes come from a writer given by the caller (the
// listing's lines, another format, a PDF). Runs on a worker thread: every call
// here may wait on the file system.
#pragma once

#include <QString>
#include <functional>
#include <string>

namespace tavrin {

// Failures of WriteSaveFile besides errno values (which are positive).
inline constexpr int kSaveNotRegularFile = -1;  // a FIFO, device, socket or folder is there
inline constexpr int kSaveRestoreFailed = -2;   // see WriteSaveFile
inline constexpr int kSaveLinkRefused = -3;     // a link MayFollowLink refuses (SaveTarget.h)
inline constexpr int kSaveTargetChanged = -4;   // the name leads to another file than asked

// Writes the whole content to `fd` (at its position); returns 0 or the errno (a
// cancelled writer returns ECANCELED). It may be called with a file that already
// holds other bytes only when those are to be replaced (they are truncated first).
using ContentWriter = std::function<int(int fd)>;

struct WriteOutcome {
    int error = 0;       // 0, an errno, or one of the kSave values
    std::string target;  // the file written (the name with links followed); or tried
    QString keptCopy;    // kSaveRestoreFailed: where the previous contents are kept
};

// Writes what `write` gives to `path`. Links are followed only as the kernel's
// protected_symlinks rule allows (MayFollowLink; else kSaveLinkRefused, nothing
// written); the file they lead to gets the content (created when missing). When
// `expectedTarget` is not empty and the name now leads elsewhere (a link planted or
// changed since the user was asked), nothing is written (kSaveTargetChanged).
// Anything there that is not a regular file is refused (kSaveNotRegularFile) and
// left alone. The data reaches the disk (file, then folder) before 0 is returned.
//  - A new file, or one of ours with one link: written to a new temporary file in
//    the same folder, renamed over the target once complete. An existing file
//    keeps its permissions.
//  - A file with other hard links, another owner or group, or in a folder where no
//    temporary file can be made: written in place, so that it keeps its inode,
//    owner and links; a full copy of it is made first (next to it, else in the
//    temporary folder) and written back if the write fails.
// On failure the target holds what it held and no temporary file is left. Only if
// writing the copy back fails too (kSaveRestoreFailed) is the copy kept.
WriteOutcome WriteSaveFile(const std::string& path, const ContentWriter& write,
                           const std::string& expectedTarget = {});

// Writes all of `bytes` to `fd`: 0 or the errno.
int WriteAllBytes(int fd, const char* bytes, std::size_t size);

// The reason for a WriteSaveFile failure, for the user.
QString SaveErrorText(int error, const QString& keptCopy = {});

}  // namespace tavrin
