#include "lister/fs/EntryEnumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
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

// What statx is asked for, for `details` (the kind always).
unsigned maskFor(EntryDetails details) {
    unsigned mask = STATX_TYPE;
    if (Has(details, EntryDetails::kSize)) mask |= STATX_SIZE;
    if (Has(details, EntryDetails::kModified)) mask |= STATX_MTIME;
    if (Has(details, EntryDetails::kAccessed)) mask |= STATX_ATIME;
    if (Has(details, EntryDetails::kCreated)) mask |= STATX_BTIME;
    if (Has(details, EntryDetails::kMode)) mask |= STATX_MODE;
    if (Has(details, EntryDetails::kOwner)) mask |= STATX_UID;
    if (Has(details, EntryDetails::kGroup)) mask |= STATX_GID;
    if (Has(details, EntryDetails::kIdentity)) mask |= STATX_INO | STATX_NLINK;
    return mask;
}

// Set once statx is found missing (an old kernel, a sandbox refusing it): fstatat
// from then on, which has every detail but the birth time.
std::atomic<bool> noStatx{false};

// One stat of `name` in `fd` (following a link or not): 0, or the errno. statx
// where the birth time is asked for; else fstatat, which has the rest and costs the
// kernel a little less (a smaller answer to fill and copy).
int statAt(int fd, const char* name, bool follow, unsigned mask, struct statx& sx) {
    const int flags = AT_STATX_SYNC_AS_STAT | (follow ? 0 : AT_SYMLINK_NOFOLLOW);
    if ((mask & STATX_BTIME) != 0 && !noStatx.load(std::memory_order_relaxed)) {
        if (statx(fd, name, flags, mask, &sx) == 0) return 0;
        if (errno != ENOSYS && errno != EPERM) return errno;
        noStatx.store(true, std::memory_order_relaxed);
    }
    struct stat st {};
    if (fstatat(fd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return errno;
    sx = {};
    sx.stx_mask = STATX_BASIC_STATS;
    sx.stx_mode = static_cast<std::uint16_t>(st.st_mode);
    sx.stx_size = static_cast<std::uint64_t>(st.st_size);
    sx.stx_uid = st.st_uid;
    sx.stx_gid = st.st_gid;
    sx.stx_ino = st.st_ino;
    sx.stx_nlink = static_cast<std::uint32_t>(st.st_nlink);
    sx.stx_dev_major = major(st.st_dev);
    sx.stx_dev_minor = minor(st.st_dev);
    sx.stx_mtime = {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec), 0};
    sx.stx_atime = {st.st_atim.tv_sec, static_cast<std::uint32_t>(st.st_atim.tv_nsec), 0};
    return 0;
}

FileTime timeOf(const struct statx_timestamp& t) {
    return {static_cast<std::int64_t>(t.tv_sec), t.tv_nsec};
}

// The details `details` asks for, from `sx`; what it does not hold goes to missing.
void setDetails(FolderEntry& entry, const struct statx& sx, EntryDetails details, bool setKind) {
    if (setKind) entry.attributes = S_ISDIR(sx.stx_mode) ? kFolderAttribute : 0;
    entry.mode = (sx.stx_mask & STATX_MODE) != 0 ? sx.stx_mode : (sx.stx_mode & S_IFMT);
    const auto take = [&](EntryDetails detail, unsigned bit, auto set) {
        if (!Has(details, detail)) return;
        if ((sx.stx_mask & bit) != 0) {
            set();
        } else {
            entry.missing |= detail;
        }
    };
    take(EntryDetails::kSize, STATX_SIZE,
         [&] { entry.size = static_cast<std::int64_t>(sx.stx_size); });
    take(EntryDetails::kModified, STATX_MTIME, [&] { entry.modified = timeOf(sx.stx_mtime); });
    take(EntryDetails::kAccessed, STATX_ATIME, [&] { entry.accessed = timeOf(sx.stx_atime); });
    take(EntryDetails::kCreated, STATX_BTIME, [&] { entry.created = timeOf(sx.stx_btime); });
    take(EntryDetails::kMode, STATX_MODE, [] {});
    take(EntryDetails::kOwner, STATX_UID, [&] { entry.owner = sx.stx_uid; });
    take(EntryDetails::kGroup, STATX_GID, [&] { entry.group = sx.stx_gid; });
    take(EntryDetails::kIdentity, STATX_INO, [&] {
        entry.device = static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor));
        entry.inode = static_cast<std::uint64_t>(sx.stx_ino);
        entry.links = (sx.stx_mask & STATX_NLINK) != 0 ? sx.stx_nlink : 0;
    });
}

// The kind bits of `type` (a d_type), 0 where the folder does not record it.
std::uint32_t kindOf(unsigned char type) {
    switch (type) {
        case DT_REG:
            return S_IFREG;
        case DT_DIR:
            return S_IFDIR;
        case DT_LNK:
            return S_IFLNK;
        case DT_FIFO:
            return S_IFIFO;
        case DT_SOCK:
            return S_IFSOCK;
        case DT_CHR:
            return S_IFCHR;
        case DT_BLK:
            return S_IFBLK;
        default:
            return 0;
    }
}

// Reads the target of the link `name` in `fd` into entry.target (kTarget missing
// when it cannot be read); `room` is kept for its capacity.
void readTarget(int fd, const char* name, FolderEntry& entry, std::string& room) {
    // A link holds at most PATH_MAX - 1 bytes on Linux; a longer one is read again
    // with more room, in case a file system allows it.
    std::size_t size = PATH_MAX;
    for (;;) {
        room.resize(size);
        const ssize_t n = readlinkat(fd, name, room.data(), room.size());
        if (n < 0) {
            entry.missing |= EntryDetails::kTarget;
            entry.target.clear();
            return;
        }
        if (static_cast<std::size_t>(n) < room.size()) {
            entry.target.assign(room.data(), static_cast<std::size_t>(n));
            return;
        }
        size *= 2;
    }
}

// The details of an entry that could not be examined: every one asked is missing.
void missAll(FolderEntry& entry, EntryDetails details) {
    entry.missing |= details & (kExaminedDetails | EntryDetails::kTarget);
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

// Examines `name` in `fd` following links (unless made not to): 0, the errno of
// the entry that could not be examined, or kEntryGone. With `setKind` the stat
// decides whether it is a folder; else, and when nothing could be examined, the
// kind already in `entry` stays.
int PosixEnumeration::examineAt(int fd, const char* name, bool setKind, FolderEntry& entry,
                                EntryDetails details) {
    const unsigned mask = maskFor(details);
    const bool wantsTarget = Has(details, EntryDetails::kTarget);
    struct statx sx {};
    if (!followLinks_) {
        // The entry itself, a link included.
        if (const int error = statAt(fd, name, false, mask, sx); error != 0) {
            if (error == ENOENT) return kEntryGone;
            missAll(entry, details);
            return error;
        }
        setDetails(entry, sx, details, setKind);
        entry.link = S_ISLNK(sx.stx_mode);
        if (wantsTarget && entry.link) readTarget(fd, name, entry, target_);
        return 0;
    }
    if (wantsTarget && !entry.link && (entry.mode & S_IFMT) == 0) {
        // A kind the folder does not record: whether it is a link (whose target
        // is asked for) only a stat of the entry itself tells.
        struct statx own {};
        if (statAt(fd, name, false, STATX_TYPE, own) == 0) entry.link = S_ISLNK(own.stx_mode);
    }
    const int statError = statAt(fd, name, true, mask, sx);
    if (statError == 0) {
        setDetails(entry, sx, details, setKind);
        if (wantsTarget && entry.link) readTarget(fd, name, entry, target_);
        return 0;
    }
    // A link that leads nowhere is a file with the link's own details. A link (or
    // anything) that cannot be followed for another reason, such as a folder on its
    // way without search permission, is listed the same way but told with the
    // entry: it may well be a folder that was not walked.
    const int ownError = statAt(fd, name, false, mask, sx);
    if (ownError == ENOENT) return kEntryGone;  // gone since it was read
    if (ownError != 0) {
        missAll(entry, details);
        return statError;
    }
    setDetails(entry, sx, details, setKind);
    entry.link = S_ISLNK(sx.stx_mode);
    if (wantsTarget && entry.link) readTarget(fd, name, entry, target_);
    return leadsNowhere(statError) ? 0 : statError;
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
        entry.size = 0;
        entry.modified = entry.accessed = entry.created = FileTime{};
        entry.mode = kindOf(type);
        entry.owner = entry.group = 0;
        entry.device = entry.inode = 0;
        entry.links = 0;
        entry.target.clear();
        entry.missing = EntryDetails::kKindOnly;
        entry.link = type == DT_LNK;
        entry.examined = false;
        if (details_ == EntryDetails::kNamesOnly) return true;

        // Unfollowed, a link is a file by its type alone.
        const bool examines = (details_ & kExaminedDetails) != EntryDetails::kKindOnly;
        const bool needStat = examines || (type == DT_LNK && followLinks_) || type == DT_UNKNOWN;
        if (!needStat) {
            if (entry.link && Has(details_, EntryDetails::kTarget)) {
                readTarget(fd_, name, entry, target_);
            }
            return true;
        }
        // A stat made only for the kind gives every detail too: kept, so that the
        // entry is not examined a second time (on a share, several requests each).
        const bool forKind = !examines;
        const EntryDetails asked = forKind ? kExaminedDetails : details_;
        const int result =
            examineAt(fd_, name, true, entry, asked | (details_ & EntryDetails::kTarget));
        if (result == kEntryGone) continue;
        entry.examined = forKind;
        error = result;
        return true;
    }
}

int PosixEnumeration::examine(int handle, FolderEntry& entry, EntryDetails details) {
    if (!ExaminesEntries(details)) return 0;
    if ((details & kExaminedDetails) == EntryDetails::kKindOnly) {
        // The target alone: only a link has one, and the read told which are.
        if (entry.link) readTarget(handle, entry.name.c_str(), entry, target_);
        return 0;
    }
    entry.size = 0;
    entry.modified = entry.accessed = entry.created = FileTime{};
    entry.owner = entry.group = 0;
    entry.device = entry.inode = 0;
    entry.links = 0;
    entry.missing = EntryDetails::kKindOnly;
    if (Has(details, EntryDetails::kTarget)) entry.target.clear();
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
