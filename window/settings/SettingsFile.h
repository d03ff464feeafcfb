// The settings file on disk, read and replaced without harm to anything else: read
// only where it is a regular file (a link to one is followed), never waiting on
// what is not (a FIFO, a device), and never more than a bounded size; replaced only
// by a new regular file renamed over it in its own folder, so that a link stays a
// link and a FIFO, socket, device or folder is never written to or replaced. POSIX
// only; the callers say what went wrong.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <optional>

namespace tavrin {

// The most of a settings file that is read: far more than any settings of ours
// take (a few KiB), so that a file grown huge by accident costs only this much.
inline constexpr std::size_t kMostSettingsBytes = std::size_t{1} << 20;

// What reading a settings file found.
struct SettingsFileRead {
    enum class Outcome {
        kRead,        // `bytes` hold its start
        kMissing,     // nothing there (or a link to nothing)
        kNotRegular,  // a folder, FIFO, socket or device there: not opened
        kFailed,      // it could not be examined or read: `error`
    };
    Outcome outcome = Outcome::kMissing;
    QByteArray bytes;       // kRead: its first bytes, at most the bound
    bool tooLarge = false;  // kRead: it holds more than the bound
    int error = 0;          // kFailed: the errno
    const char* kind = "";  // kNotRegular: what it is (FileKind)
};

// Reads the file at `path` (a link followed): only once it is known to be a regular
// file, opened without waiting, the same file that was examined, at most `most`
// bytes (one more tells that it holds more).
SettingsFileRead ReadSettingsFile(const QByteArray& path, std::size_t most = kMostSettingsBytes);

// What a file of this mode is, in words: "folder", "FIFO", "socket", "device",
// "link" or "file".
const char* FileKind(mode_t mode);

// The regular file that a save of a settings path replaces: the path itself, or the
// file the link there leads to.
struct SettingsTarget {
    QByteArray folder;  // where the new file is made and renamed
    QByteArray name;    // the file's name there
    bool exists = false;
    // When it exists: which file it is, and the mode and owner the new one takes.
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    QByteArray path() const { return folder + '/' + name; }
};

// Where a save of `path` goes, or none and `problem` says why: a link is followed
// only when it and the regular file it leads to belong to the user the program runs
// as (so that a link left in another user's settings folder cannot point a save by
// root at any file); anything there that is no regular file, and a link to anything
// else or to nothing, is left alone.
std::optional<SettingsTarget> FindSettingsTarget(const QByteArray& path, QString& problem);

// Replaces `target` (as found, unchanged since: else nothing is done) with a file
// holding `bytes`: written beside it under a name of its own, flushed to the disk
// and renamed over it, with its mode and (where the program may) its owner. With
// `keepOld`, the file it replaces is kept as NAME.bak (one already there is
// replaced when it is a regular file). False, and `problem` says why, when it could
// not be done; the file is as it was then.
bool ReplaceSettingsFile(const SettingsTarget& target, const QByteArray& bytes, bool keepOld,
                         QString& problem);

// A lock of the settings file between processes (flock on PATH.lock, which is made
// and left there), held for the object's life. One that another process holds is
// waited for up to `patience`; one that cannot be had is gone without (a save is
// worth more than a merge).
class SettingsLock {
  public:
    SettingsLock(const QByteArray& lockPath, std::chrono::milliseconds patience);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace tavrin
