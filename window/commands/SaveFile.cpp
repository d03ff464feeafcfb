#include "window/commands/SaveFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "window/commands/SaveTarget.h"

// QSaveFile is not used: it always replaces the file by a new one (so a hard link
// is split off, and another user's file becomes ours), replaces FIFOs and devices
// too, follows links without the kernel's care, and syncs the file but not its
// folder.

namespace tavrin {
namespace {

constexpr std::size_t kCopyBytes = 1024 * 1024;

QString translated(const char* text) { return QCoreApplication::translate("OutputView", text); }

// Copies everything from `from` (read from its start) to `to` (at its position).
int copyAll(int from, int to) {
    std::vector<char> buffer(kCopyBytes);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (const int error = WriteAllBytes(to, buffer.data(), static_cast<std::size_t>(got)))
            return error;
        offset += got;
    }
}

int syncFile(int fd) {
    // A file system that cannot sync has nothing to sync.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
}

// The new name in the folder reaches the disk too, not only the file's data.
int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = syncFile(fd);
    ::close(fd);
    return error;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new temporary file in `folder`; its name goes to `name`.
int makeTemporary(const std::string& folder, std::string& name) {
    std::string pattern = folder + "/.tavrin-save-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    const int fd = ::mkostemp(text.data(), O_CLOEXEC);
    if (fd >= 0) name = text.data();
    return fd;
}

// The content to a temporary file beside `target`, renamed over it once complete.
// `noTemporary` tells that the folder takes no new file.
int replaceByRename(const ContentWriter& write, const std::string& target, mode_t mode,
                    bool& noTemporary) {
    const std::string folder = FolderOf(target);
    std::string name;
    const int fd = makeTemporary(folder, name);
    if (fd < 0) {
        noTemporary = errno == EACCES || errno == EPERM || errno == EROFS;
        return errno;
    }
    int error = write(fd);
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    if (error == 0) error = syncFile(fd);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(name.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(name.c_str());
        return error;
    }
    return syncFolder(folder);
}

// Writes the content into the file `fd` itself, after a full copy of it is safe.
int writeInPlace(const ContentWriter& write, int fd, const std::string& target, QString& keptCopy) {
    std::string copyName;
    int copy = makeTemporary(FolderOf(target), copyName);
    if (copy < 0) copy = makeTemporary(QFile::encodeName(QDir::tempPath()).toStdString(), copyName);
    if (copy < 0) return errno;
    int error = copyAll(fd, copy);
    if (error == 0) error = syncFile(copy);
    if (error != 0) {
        ::close(copy);
        ::unlink(copyName.c_str());
        return error;
    }

    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) error = errno;
    if (error == 0) error = write(fd);
    if (error == 0) error = syncFile(fd);
    if (error != 0) {
        // Back as it was.
        int restore = 0;
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) restore = errno;
        if (restore == 0) restore = copyAll(copy, fd);
        if (restore == 0) restore = syncFile(fd);
        if (restore != 0) {
            ::close(copy);
            keptCopy = QFile::decodeName(copyName.c_str());
            return kSaveRestoreFailed;
        }
    }
    ::close(copy);
    ::unlink(copyName.c_str());
    return error;
}

int writeExisting(const ContentWriter& write, const std::string& target,
                  const struct stat& existing, QString& keptCopy) {
    // A new file would split off the other links and make the file ours.
    const bool keepInode =
        existing.st_nlink > 1 || existing.st_uid != ::geteuid() || existing.st_gid != ::getegid();
    if (!keepInode) {
        bool noTemporary = false;
        const int error = replaceByRename(write, target, existing.st_mode & 07777, noTemporary);
        if (error == 0 || !noTemporary) return error;
    }
    // Non-blocking, in case a FIFO took the file's place meanwhile; without
    // following a link that took it.
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP ? kSaveTargetChanged : errno;
    struct stat opened {};
    int error = ::fstat(fd, &opened) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(opened.st_mode)) error = kSaveNotRegularFile;
    if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    if (error == 0) error = writeInPlace(write, fd, target, keptCopy);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

int WriteAllBytes(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

WriteOutcome WriteSaveFile(const std::string& path, const ContentWriter& write,
                           const std::string& expectedTarget) {
    WriteOutcome outcome;
    const SaveTarget found = ExamineSaveTarget(path);
    outcome.target = found.target;
    if (!expectedTarget.empty() && found.target != expectedTarget) {
        outcome.error = kSaveTargetChanged;
        return outcome;
    }
    switch (found.kind) {
        case SaveTarget::Kind::kFailed:
            outcome.error = found.error;
            return outcome;
        case SaveTarget::Kind::kRefusedLink:
            outcome.error = kSaveLinkRefused;
            return outcome;
        case SaveTarget::Kind::kFolder:
        case SaveTarget::Kind::kOther:
            outcome.error = kSaveNotRegularFile;
            return outcome;
        case SaveTarget::Kind::kMissing: {
            bool noTemporary = false;
            outcome.error = replaceByRename(write, found.target, newFileMode(), noTemporary);
            return outcome;
        }
        case SaveTarget::Kind::kFile:
            break;
    }
    struct stat existing {};
    if (::lstat(found.target.c_str(), &existing) != 0) {
        outcome.error = errno;
    } else if (S_ISLNK(existing.st_mode)) {
        outcome.error = kSaveTargetChanged;  // a link took the file's place meanwhile
    } else if (!S_ISREG(existing.st_mode)) {
        outcome.error = kSaveNotRegularFile;
    } else {
        outcome.error = writeExisting(write, found.target, existing, outcome.keptCopy);
    }
    return outcome;
}

QString SaveErrorText(int error, const QString& keptCopy) {
    switch (error) {
        case kSaveNotRegularFile:
            return translated(QT_TRANSLATE_NOOP(
                "OutputView",
                "It is not a regular file (but a pipe, a device or a folder); nothing was "
                "written to it."));
        case kSaveRestoreFailed:
            return translated(
                       QT_TRANSLATE_NOOP(
                           "OutputView",
                           "Writing failed, and the file could not be put back as it was. Its "
                           "previous contents are kept in \"%1\"."))
                .arg(keptCopy);
        case kSaveLinkRefused:
            return translated(QT_TRANSLATE_NOOP(
                "OutputView",
                "It is a link made by another user in a folder that every user may write to, "
                "and it could lead to someone else's file; it is not followed, and nothing was "
                "written."));
        case kSaveTargetChanged:
            return translated(QT_TRANSLATE_NOOP(
                "OutputView",
                "The name has led to another file since it was chosen (a link was made or "
                "changed meanwhile); nothing was written."));
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace tavrin
