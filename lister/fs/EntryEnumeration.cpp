#include "lister/fs/EntryEnumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>

namespace tavrin {
namespace {

// One getdents64 call fills this many bytes: large enough that a big folder
// costs few system calls, small enough to keep the walker's memory tiny.
constexpr std::size_t kBufferSize = 64 * 1024;

int openDirectoryAt(int at, const char* name, FolderIdentity& identity) {
    // O_NONBLOCK: never wait on a FIFO or device that a race put in a folder's place.
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -errno;
    // The identity of the folder just opened: its device and inode number never
    // change, so the attributes the kernel holds for it are exact, and asking a
    // share for them again would cost a request for every folder.
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &sx) == 0 &&
        (sx.stx_mask & STATX_INO) != 0) {
        identity.device = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        identity.inode = static_cast<std::uint64_t>(sx.stx_ino);
        return fd;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    return fd;
}

// The failures of following a link that mean it leads nowhere.
bool leadsNowhere(int error) { return error == ENOENT || error == ELOOP || error == ENOTDIR; }

// The kind a stat found.
void setKindOf(FolderEntry& entry, mode_t mode) {
    entry.attributes = S_ISDIR(mode) ? kFolderAttribute : 0;
    entry.mode = static_cast<std::uint32_t>(mode & S_IFMT);
}

// The kind the folder's record tells; 0 where it tells none.
std::uint32_t modeOfType(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return S_IFDIR;
        case DT_REG:
            return S_IFREG;
        case DT_LNK:
            return S_IFLNK;
        case DT_FIFO:
            return S_IFIFO;
        case DT_SOCK:
            return S_IFSOCK;
        case DT_BLK:
            return S_IFBLK;
        case DT_CHR:
            return S_IFCHR;
        default:
            return 0;
    }
}

}  // namespace

PosixEnumeration::PosixEnumeration(bool followLinks)
    : buffer_(static_cast<char*>(::operator new (kBufferSize, std::align_val_t{8}))),
      followLinks_(followLinks) {}

PosixEnumeration::~PosixEnumeration() { ::operator delete (buffer_, std::align_val_t{8}); }

std::unique_ptr<EntryEnumeration> PosixEnumeration::forWorker() {
    return std::make_unique<PosixEnumeration>(followLinks_);
}

int PosixEnumeration::openFolder(int parent, const std::string& name, FolderIdentity& identity) {
    return openDirectoryAt(parent == kCurrentFolder ? AT_FDCWD : parent, name.c_str(), identity);
}

int PosixEnumeration::openParent(int child, FolderIdentity& identity) {
    return openDirectoryAt(child, "..", identity);
}

void PosixEnumeration::closeFolder(int handle) {
    if (handle >= 0) ::close(handle);
}

int PosixEnumeration::start(int handle, EntryDetails details, bool hidden) {
    // A fresh handle is at its first entry: no rewind needed.
    fd_ = handle;
    details_ = details;
    hidden_ = hidden;
    used_ = offset_ = 0;
    atEnd_ = false;
    return 0;
}

bool PosixEnumeration::fill(int& error) {
    for (;;) {
        const ssize_t n = getdents64(fd_, buffer_, kBufferSize);
        if (n > 0) {
            used_ = static_cast<std::size_t>(n);
            offset_ = 0;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        error = n < 0 ? errno : 0;
        atEnd_ = true;
        return false;
    }
}

void PosixEnumeration::setDetails(FolderEntry& entry, const struct stat& st, EntryDetails details) {
    entry.size = static_cast<std::int64_t>(st.st_size);
    if (details == EntryDetails::kSizeAndTime) {
        entry.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                          static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
        entry.lastWrite = times_.convert(entry.modified.seconds);
    }
}

// Examines `name` in `fd` following links: 0, the errno of the entry that could
// not be examined, or kEntryGone. With `setKind` the stat decides whether it is a folder; else, and
// when nothing could be examined, the kind already in `entry` stays.
int PosixEnumeration::examineAt(int fd, const char* name, bool setKind, FolderEntry& entry,
                                EntryDetails details) {
    struct stat st {};
    if (!followLinks_) {
        // The entry itself, a link included.
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT ? kEntryGone : errno;
        }
        if (setKind) setKindOf(entry, st.st_mode);
        setDetails(entry, st, details);
        return 0;
    }
    if (fstatat(fd, name, &st, 0) == 0) {
        if (setKind) setKindOf(entry, st.st_mode);
        setDetails(entry, st, details);
        return 0;
    }
    const int statError = errno;
    // A link that leads nowhere is a file with the link's own size and time. A
    // link (or anything) that cannot be followed for another reason, such as a
    // folder on its way without search permission, is listed the same way but
    // told with the entry: it may well be a folder that was not walked.
    const bool examined = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!examined && errno == ENOENT) return kEntryGone;  // gone since it was read
    if (examined) {
        if (setKind) setKindOf(entry, st.st_mode);
        setDetails(entry, st, details);
    }
    return examined && leadsNowhere(statError) ? 0 : statError;
}

bool PosixEnumeration::next(FolderEntry& entry, int& error) {
    error = 0;
    if (fd_ < 0) return false;
    for (;;) {
        if (offset_ >= used_) {
            if (atEnd_ || !fill(error)) return false;
        }
        const auto* record = reinterpret_cast<const struct dirent64*>(buffer_ + offset_);
        offset_ += record->d_reclen;
        const char* name = record->d_name;
        if (name[0] == '.' &&
            (!hidden_ || name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;  // hidden unless asked for; "." and ".." never
        }

        const unsigned char type = record->d_type;
        entry.name.assign(name);
        entry.attributes = type == DT_DIR ? kFolderAttribute : 0;
        entry.mode = modeOfType(type);
        entry.size = 0;
        entry.lastWrite = LocalTime{};
        entry.modified = FileTime{};
        entry.examined = false;

        // Unfollowed, a link is a file by its type alone.
        const bool needStat = details_ != EntryDetails::kKindOnly ||
                              (type == DT_LNK && followLinks_) || type == DT_UNKNOWN;
        if (!needStat) return true;
        // A stat made only for the kind gives every detail too: kept, so that the
        // entry is not examined a second time (on a share, several requests each).
        const bool forKind = details_ == EntryDetails::kKindOnly;
        const int result =
            examineAt(fd_, name, true, entry, forKind ? EntryDetails::kSizeAndTime : details_);
        if (result == kEntryGone) continue;
        entry.examined = forKind;
        error = result;
        return true;
    }
}

int PosixEnumeration::examine(int handle, FolderEntry& entry, EntryDetails details) {
    if (details == EntryDetails::kKindOnly) return 0;
    entry.size = 0;
    entry.lastWrite = LocalTime{};
    entry.modified = FileTime{};
    // The kind was settled by the read (sub-folders are walked by it); a stat here
    // only gives the details.
    return examineAt(handle, entry.name.c_str(), false, entry, details);
}

int EntryEnumeration::examine(int, FolderEntry&, EntryDetails) { return ENOTSUP; }

void PosixEnumeration::close() {
    fd_ = -1;
    used_ = offset_ = 0;
}

}  // namespace tavrin
