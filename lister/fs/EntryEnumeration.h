// The walker's only way of reading folders: open a folder, read its entries
// (start/next/close), close it. Tests drive the walker with a scripted fake.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "lister/fs/FolderEntry.h"

namespace tavrin {

// What makes a folder the same folder wherever it is reached from.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

class EntryEnumeration {
  public:
    // `parent` for a path taken from the current folder (or an absolute path).
    static constexpr int kCurrentFolder = -100;

    virtual ~EntryEnumeration() = default;

    // Opens the folder `name` inside the open folder `parent` (or the path `name`
    // when `parent` is kCurrentFolder), following links, and gives its identity.
    // Returns a handle >= 0, or -errno (-ENOTDIR for something that is not a folder).
    virtual int openFolder(int parent, const std::string& name, FolderIdentity& identity) = 0;

    // Opens the parent ("..") of the open folder `child`; a handle or -errno.
    // Used to get back to a folder whose handle was given up to save descriptors;
    // the caller checks the identity, since ".." of a folder reached through a link
    // is not the folder it was reached from.
    virtual int openParent(int child, FolderIdentity& identity) = 0;

    // Releases a handle given by openFolder or openParent.
    virtual void closeFolder(int handle) = 0;

    // Starts reading the entries of the open folder `handle`, which was opened by this
    // enumeration and not read before. Returns 0, or the errno of the failure (the
    // folder then yields no entries). At most one read runs at a time.
    // `hidden`: also report entries whose names start with "." (never "." and "..").
    virtual int start(int handle, EntryDetails details, bool hidden) = 0;

    // The next entry of the current read: true with `entry` filled; false at the end.
    // With an entry, `error` is 0, or the errno of examining that entry (a stat the
    // read needed failed, such as EACCES in a folder without search permission or
    // on the way a link leads): it is reported by its kind alone, every detail asked
    // for in `entry.missing`; or, where the entry itself could be examined but not
    // what a link leads to, as a file with the link's own details. At the end
    // `error` is 0, or the errno of a failed read
    // of the folder (what was read stands). A link that leads nowhere (ENOENT,
    // ELOOP, ENOTDIR) is no failure: it is reported as a file.
    // "." and ".." are never reported, other names starting with "." only when the
    // read was started with `hidden`; the order is the file system's own.
    // `entry.examined` tells whether the details were filled in although the read
    // asked for kinds only (see FolderEntry); an enumeration may leave it false.
    // The kind bits of `entry.mode` and `entry.link` are set where the folder
    // records the kind (else 0 and false, unless a stat was made for the kind).
    virtual bool next(FolderEntry& entry, int& error) = 0;

    // Ends the current read; called once per start, also after a failed start.
    virtual void close() = 0;

    // What examine gives for an entry that is no longer there.
    static constexpr int kEntryGone = -1;

    // Fills in the details `details` asks for of `entry`, an entry that a read of the
    // open folder `handle` started with kKindOnly reported, following links as next()
    // does; its name and kind stay as they are. Returns 0; or the errno of an entry
    // that could not be examined (as next() reports it: what could not be had in
    // `entry.missing`); or kEntryGone when it went
    // away since it was read (next() would not have reported it). Needs no read to
    // run, so several threads may examine entries of one folder at once (each with
    // its own enumeration, see forWorker). Used only with worker threads; an
    // enumeration without them need not have it (it then gives ENOTSUP).
    virtual int examine(int handle, FolderEntry& entry, EntryDetails details);

    // Another enumeration over the same folders, for another thread: handles of
    // either are valid in both (one thread uses a handle at a time), and its
    // closeFolder may be called from any thread. nullptr when
    // this enumeration cannot be shared; a walk then runs on one thread.
    virtual std::unique_ptr<EntryEnumeration> forWorker() { return nullptr; }
};

// Closes a folder handle of `enumeration` when it goes out of scope, unless it was
// handed on (release).
class HandleGuard {
  public:
    HandleGuard(EntryEnumeration& enumeration, int handle)
        : enumeration_(enumeration), handle_(handle) {}
    ~HandleGuard() {
        if (handle_ >= 0) enumeration_.closeFolder(handle_);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    // The handle, or the negative errno it was made from.
    int get() const { return handle_; }
    int release() { return std::exchange(handle_, -1); }

  private:
    EntryEnumeration& enumeration_;
    int handle_;
};

// The real enumeration: openat/getdents64/statx on POSIX descriptors, one statx
// per entry examined, asking for what the details need (fstatat where the kernel
// has no statx: no birth times then). FIFOs, sockets and devices are reported as
// files and never opened. A link is reported as what it leads to; a broken link as
// a file with the link's own details. Made with `followLinks` false, every link is
// reported that way: as a file with its own details, whatever it leads to (folders
// are still opened following links: a start folder may be reached through one).
class PosixEnumeration final : public EntryEnumeration {
  public:
    explicit PosixEnumeration(bool followLinks = true);
    ~PosixEnumeration() override;
    PosixEnumeration(const PosixEnumeration&) = delete;
    PosixEnumeration& operator=(const PosixEnumeration&) = delete;

    int openFolder(int parent, const std::string& name, FolderIdentity& identity) override;
    int openParent(int child, FolderIdentity& identity) override;
    void closeFolder(int handle) override;
    int start(int handle, EntryDetails details, bool hidden) override;
    bool next(FolderEntry& entry, int& error) override;
    void close() override;
    int examine(int handle, FolderEntry& entry, EntryDetails details) override;
    std::unique_ptr<EntryEnumeration> forWorker() override;

  private:
    bool fill(int& error);
    int examineAt(int fd, const char* name, bool setKind, FolderEntry& entry, EntryDetails details);

    char* buffer_;
    std::size_t used_ = 0;
    std::size_t offset_ = 0;
    int fd_ = -1;  // the folder being read, -1 between reads
    bool atEnd_ = false;
    EntryDetails details_ = EntryDetails::kKindOnly;
    bool hidden_ = false;
    bool followLinks_ = true;
    std::string target_;  // room for reading a link's target
};

}  // namespace tavrin
