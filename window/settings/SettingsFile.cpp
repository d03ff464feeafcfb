#include "window/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace tavrin {
namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it, telling whether the last writes reached the file system.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0 || errno == EINTR;
    }

  private:
    int fd_;
};

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
QString shown(const QByteArray& path) { return QString::fromLocal8Bit(path); }

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}
QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

bool readAll(int fd, QByteArray& bytes, std::size_t most, bool& tooLarge, int& error) {
    // One byte more than the bound tells a file that holds more.
    const std::size_t wanted = most + 1;
    bytes.resize(qsizetype(std::min<std::size_t>(wanted, 64 * 1024)));
    std::size_t have = 0;
    for (;;) {
        if (have == std::size_t(bytes.size())) {
            if (have == wanted) break;
            bytes.resize(qsizetype(std::min(wanted, have * 2)));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, std::size_t(bytes.size()) - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return false;
        }
        if (got == 0) break;
        have += std::size_t(got);
    }
    tooLarge = have > most;
    bytes.resize(qsizetype(std::min(have, most)));
    return true;
}

bool writeAll(int fd, const QByteArray& bytes, int& error) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            error = errno;
            return false;
        }
        done += wrote;
    }
    return true;
}

// A name for the new file beside the old one, made only where nothing is.
QByteArray temporaryName(const QByteArray& name) {
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::memcpy(random, &now, sizeof random);
    }
    return '.' + name + '.' +
           QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
}

}  // namespace

const char* FileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "folder";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
    if (S_ISLNK(mode)) return "link";
    return "file";
}

SettingsFileRead ReadSettingsFile(const QByteArray& path, std::size_t most) {
    SettingsFileRead read;
    // A handle that names the file without opening it: a FIFO or a device is
    // examined without being opened (which may wait, or do something).
    const Descriptor probe(::open(path.constData(), O_PATH | O_CLOEXEC));
    if (probe.get() < 0) {
        read.outcome = errno == ENOENT ? SettingsFileRead::Outcome::kMissing
                                       : SettingsFileRead::Outcome::kFailed;
        read.error = errno;
        return read;
    }
    struct stat examined {};
    if (::fstat(probe.get(), &examined) != 0) {
        read.outcome = SettingsFileRead::Outcome::kFailed;
        read.error = errno;
        return read;
    }
    if (!S_ISREG(examined.st_mode)) {
        read.outcome = SettingsFileRead::Outcome::kNotRegular;
        read.kind = FileKind(examined.st_mode);
        return read;
    }
    // Opened through the handle, it is the very file examined, whatever was put at
    // the path meanwhile. Without /proc, the path again, checked to be that file.
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(probe.get());
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    Descriptor file(::open(handle.constData(), flags));
    if (file.get() < 0 && errno == ENOENT) file.reset(::open(path.constData(), flags));
    struct stat opened {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0) {
        read.outcome = SettingsFileRead::Outcome::kFailed;
        read.error = errno;
        return read;
    }
    if (opened.st_dev != examined.st_dev || opened.st_ino != examined.st_ino ||
        !S_ISREG(opened.st_mode)) {
        read.outcome = SettingsFileRead::Outcome::kNotRegular;
        read.kind = FileKind(opened.st_mode);
        return read;
    }
    if (!readAll(file.get(), read.bytes, most, read.tooLarge, read.error)) {
        read.outcome = SettingsFileRead::Outcome::kFailed;
        read.bytes.clear();
        return read;
    }
    read.outcome = SettingsFileRead::Outcome::kRead;
    return read;
}

std::optional<SettingsTarget> FindSettingsTarget(const QByteArray& path, QString& problem) {
    SettingsTarget target;
    target.folder = folderOf(path);
    target.name = nameOf(path);
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0) {
        if (errno == ENOENT) return target;
        problem = QStringLiteral("cannot examine %1 (%2)").arg(shown(path), errorText(errno));
        return std::nullopt;
    }
    if (S_ISLNK(entry.st_mode)) {
        if (entry.st_uid != ::geteuid()) {
            problem = QStringLiteral("%1 is a link of another user's; it is not followed")
                          .arg(shown(path));
            return std::nullopt;
        }
        const std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(path.constData(), nullptr), &std::free);
        if (!resolved) {
            problem = QStringLiteral("%1 is a link that leads to no file (%2)")
                          .arg(shown(path), errorText(errno));
            return std::nullopt;
        }
        const QByteArray real(resolved.get());
        if (::stat(real.constData(), &entry) != 0) {
            problem = QStringLiteral("cannot examine %1 (%2)").arg(shown(real), errorText(errno));
            return std::nullopt;
        }
        if (S_ISREG(entry.st_mode) && entry.st_uid != ::geteuid()) {
            problem = QStringLiteral("%1 leads to %2, a file of another user's; it is not followed")
                          .arg(shown(path), shown(real));
            return std::nullopt;
        }
        target.folder = folderOf(real);
        target.name = nameOf(real);
    }
    if (!S_ISREG(entry.st_mode)) {
        problem = QStringLiteral("%1 is a %2, not a regular file")
                      .arg(shown(target.path()), QString::fromLatin1(FileKind(entry.st_mode)));
        return std::nullopt;
    }
    target.exists = true;
    target.device = entry.st_dev;
    target.inode = entry.st_ino;
    target.mode = entry.st_mode;
    target.owner = entry.st_uid;
    target.group = entry.st_gid;
    return target;
}

bool ReplaceSettingsFile(const SettingsTarget& target, const QByteArray& bytes, bool keepOld,
                         QString& problem) {
    const QString where = shown(target.path());
    const auto fail = [&problem, &where](const char* doing, int error) {
        problem = QStringLiteral("cannot %1 %2 (%3)")
                      .arg(QString::fromLatin1(doing), where, errorText(error));
        return false;
    };
    const Descriptor folder(::open(target.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return fail("save the settings to", errno);
    // Still the file found (or still nothing): else another program is at it.
    struct stat now {};
    const bool there =
        ::fstatat(folder.get(), target.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (there != target.exists || (there && (!S_ISREG(now.st_mode) || now.st_dev != target.device ||
                                             now.st_ino != target.inode))) {
        problem = QStringLiteral("%1 changed while the settings were saved; it is left as it is")
                      .arg(where);
        return false;
    }

    const QByteArray temporary = temporaryName(target.name);
    // An existing file's mode is taken before anything is written; a new one gets the
    // usual mode less the user's mask.
    Descriptor file(::openat(folder.get(), temporary.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             target.exists ? 0600 : 0666));
    if (file.get() < 0) return fail("save the settings to", errno);
    int error = 0;
    bool written = true;
    if (target.exists) {
        if (::geteuid() == 0 && ::fchown(file.get(), target.owner, target.group) != 0)
            written = false, error = errno;
        if (written && ::fchmod(file.get(), target.mode & 0777) != 0)
            written = false, error = errno;
    }
    written = written && writeAll(file.get(), bytes, error);
    if (written && ::fsync(file.get()) != 0) written = false, error = errno;
    if (written && !file.close()) written = false, error = errno;
    if (!written) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail("save the settings to", error);
    }

    const QByteArray backup = target.name + ".bak";
    if (keepOld && target.exists) {
        struct stat old {};
        if (::fstatat(folder.get(), backup.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(old.st_mode)) {
            ::unlinkat(folder.get(), temporary.constData(), 0);
            problem = QStringLiteral("cannot keep %1 as %1.bak: that is a %2; nothing is saved")
                          .arg(where, QString::fromLatin1(FileKind(old.st_mode)));
            return false;
        }
        if (::renameat(folder.get(), target.name.constData(), folder.get(), backup.constData()) !=
            0) {
            error = errno;
            ::unlinkat(folder.get(), temporary.constData(), 0);
            return fail("keep a copy of", error);
        }
    }
    if (::renameat(folder.get(), temporary.constData(), folder.get(), target.name.constData()) !=
        0) {
        error = errno;
        ::unlinkat(folder.get(), temporary.constData(), 0);
        if (keepOld && target.exists)
            ::renameat(folder.get(), backup.constData(), folder.get(), target.name.constData());
        return fail("save the settings to", error);
    }
    // The new name itself reaches the disk too (where the file system allows).
    ::fsync(folder.get());
    return true;
}

SettingsLock::SettingsLock(const QByteArray& lockPath, std::chrono::milliseconds patience) {
    // Only a regular file (or none) is opened: anything else there is left alone.
    struct stat entry {};
    if (::lstat(lockPath.constData(), &entry) == 0 && !S_ISREG(entry.st_mode)) return;
    fd_ = ::open(lockPath.constData(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) return;
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) ::close(fd_);  // which lets go of the lock
}

}  // namespace tavrin
