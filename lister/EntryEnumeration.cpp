#include "lister/EntryEnumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

int toHandle(int fd) { return fd; }

void setIdentity(const struct stat& st, FolderIdentity& identity) {
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
}

int openDirectoryAt(int at, const char* name, FolderIdentity& identity) {
    // O_NONBLOCK: never wait on a FIFO or device that a race put in a folder's place.
    const int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -errno;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    setIdentity(st, identity);
    return toHandle(fd);
}

void setDetails(FolderEntry& entry, const struct stat& st) {
    entry.size = static_cast<std::int64_t>(st.st_size);
    entry.lastWrite = ToLocalTime(static_cast<std::int64_t>(st.st_mtim.tv_sec));
}

}  // namespace

PosixEnumeration::PosixEnumeration()
    : buffer_(static_cast<char*>(::operator new(kBufferSize, std::align_val_t{8}))),
      bufferSize_(kBufferSize) {}

PosixEnumeration::~PosixEnumeration() { ::operator delete(buffer_, std::align_val_t{8}); }

// Between reads, fd_ holds the handle opened last while it is still at its first
// entry, so that start() need not rewind it: one system call less per folder.
int PosixEnumeration::openFolder(int parent, const std::string& name, FolderIdentity& identity) {
    const int handle =
        openDirectoryAt(parent == kCurrentFolder ? AT_FDCWD : parent, name.c_str(), identity);
    if (handle >= 0 && !reading_) fd_ = handle;
    return handle;
}

int PosixEnumeration::openParent(int child, FolderIdentity& identity) {
    const int handle = openDirectoryAt(child, "..", identity);
    if (handle >= 0 && !reading_) fd_ = handle;
    return handle;
}

void PosixEnumeration::closeFolder(int handle) {
    if (handle < 0) return;
    if (!reading_ && handle == fd_) fd_ = -1;
    ::close(handle);
}

int PosixEnumeration::start(int handle, EntryDetails details, bool hidden) {
    const bool atFirstEntry = !reading_ && handle == fd_;
    fd_ = handle;
    details_ = details;
    hidden_ = hidden;
    used_ = offset_ = 0;
    atEnd_ = false;
    examineError_ = 0;
    reading_ = true;
    // A handle that was read before must start from its first entry again.
    if (!atFirstEntry && lseek(fd_, 0, SEEK_SET) < 0) {
        atEnd_ = true;
        return errno;
    }
    return 0;
}

bool PosixEnumeration::fill(int& error) {
    for (;;) {
        const ssize_t n = getdents64(fd_, buffer_, bufferSize_);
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

bool PosixEnumeration::next(FolderEntry& entry, int& error) {
    error = 0;
    if (!reading_) return false;
    for (;;) {
        if (offset_ >= used_) {
            if (atEnd_ || !fill(error)) {
                if (error == 0) error = examineError_;
                return false;
            }
        }
        const auto* record = reinterpret_cast<const struct dirent64*>(buffer_ + offset_);
        offset_ += record->d_reclen;
        const char* name = record->d_name;
        if (name[0] == '.' && (!hidden_ || name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;  // hidden unless asked for; "." and ".." never
        }

        const unsigned char type = record->d_type;
        entry.name.assign(name);
        entry.attributes = 0;
        entry.size = 0;
        entry.lastWrite = LocalTime{};

        const bool needStat = details_ == EntryDetails::kSizeAndTime || type == DT_LNK ||
                              type == DT_UNKNOWN;
        if (!needStat) {
            if (type == DT_DIR) entry.attributes = kFolderAttribute;
            return true;
        }
        struct stat st {};
        if (fstatat(fd_, name, &st, 0) == 0) {
            if (S_ISDIR(st.st_mode)) entry.attributes = kFolderAttribute;
            setDetails(entry, st);
            return true;
        }
        const int statError = errno;
        // A dangling link is a file with the link's own size and time.
        if (fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) entry.attributes = kFolderAttribute;
            setDetails(entry, st);
            return true;
        }
        if (statError == ENOENT || errno == ENOENT) continue;  // gone since it was read
        // Known to exist but not examinable (a folder without search permission):
        // list it by its type rather than lose it, and say so at the end of the read.
        if (type == DT_DIR) entry.attributes = kFolderAttribute;
        if (examineError_ == 0) examineError_ = statError;
        return true;
    }
}

void PosixEnumeration::close() {
    reading_ = false;
    fd_ = -1;
    used_ = offset_ = 0;
}

}  // namespace tavrin
