#include "window/commands/SaveListing.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window/dialogs/MessageBoxes.h"

// QSaveFile is not used: it always replaces the file by a new one (so a hard link
// is split off, and another user's file becomes ours), replaces FIFOs and devices
// too, and syncs the file but not its folder.

namespace tavrin {
namespace {

constexpr std::size_t kWriteBytes = 1024 * 1024;
// Links followed to the file, as the kernel allows.
constexpr int kMaxLinks = 40;

SaveFileChooser& installedChooser() {
    static SaveFileChooser chooser;
    return chooser;
}

QString translated(const char* text) { return QCoreApplication::translate("OutputView", text); }

// Writes all of `bytes`; 0 or the errno.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int writeLines(int fd, const LineStore& lines) {
    std::string buffer;
    buffer.reserve(kWriteBytes);
    int error = 0;
    lines.forEachLine([&](std::string_view line) {
        if (error != 0) return;
        if (buffer.size() + line.size() + 1 > kWriteBytes && !buffer.empty()) {
            error = writeAll(fd, buffer);
            buffer.clear();
        }
        buffer.append(line);
        buffer.push_back('\n');
    });
    if (error == 0 && !buffer.empty()) error = writeAll(fd, buffer);
    return error;
}

// Copies everything from `from` (read from its start) to `to` (at its position).
int copyAll(int from, int to) {
    std::vector<char> buffer(kWriteBytes);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (const int error = writeAll(to, {buffer.data(), static_cast<std::size_t>(got)}))
            return error;
        offset += got;
    }
}

int syncFile(int fd) {
    // A file system that cannot sync has nothing to sync.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// Follows links from `target` to the file they lead to (which need not exist).
int followLinks(std::string& target) {
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode)) return 0;
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t length = ::readlink(target.c_str(), text.data(), text.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= text.size()) return ENAMETOOLONG;
        const std::string link(text.data(), static_cast<std::size_t>(length));
        if (link.empty()) return ENOENT;
        target = link.front() == '/' ? link : folderOf(target) + "/" + link;
    }
    return ELOOP;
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

// The listing to a temporary file beside `target`, renamed over it once complete.
// `noTemporary` tells that the folder takes no new file.
int replaceByRename(const LineStore& lines, const std::string& target, mode_t mode,
                    bool& noTemporary) {
    const std::string folder = folderOf(target);
    std::string name;
    const int fd = makeTemporary(folder, name);
    if (fd < 0) {
        noTemporary = errno == EACCES || errno == EPERM || errno == EROFS;
        return errno;
    }
    int error = writeLines(fd, lines);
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

// Writes the listing into the file `fd` itself, after a full copy of it is safe.
int writeInPlace(const LineStore& lines, int fd, const std::string& target, QString* keptCopy) {
    std::string copyName;
    int copy = makeTemporary(folderOf(target), copyName);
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
    if (error == 0) error = writeLines(fd, lines);
    if (error == 0) error = syncFile(fd);
    if (error != 0) {
        // Back as it was.
        int restore = 0;
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) restore = errno;
        if (restore == 0) restore = copyAll(copy, fd);
        if (restore == 0) restore = syncFile(fd);
        if (restore != 0) {
            ::close(copy);
            if (keptCopy) *keptCopy = QFile::decodeName(copyName.c_str());
            return kSaveRestoreFailed;
        }
    }
    ::close(copy);
    ::unlink(copyName.c_str());
    return error;
}

// File types by their names: the toolkit's own guess reads the file, which can
// block for ever (/proc/kmsg, a share that stopped answering).
class NameOnlyIconProvider final : public QFileIconProvider {
  public:
    QIcon icon(const QFileInfo& info) const override {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType mime =
            mimeTypes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

  private:
    QMimeDatabase mimeTypes_;
};

bool inPseudoFileSystem(const QString& path) {
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const QString top = QString::fromLatin1(root);
        if (absolute == top || absolute.startsWith(top + QLatin1Char('/'))) return true;
    }
    return false;
}

}  // namespace

QString ChooseSaveFile(QWidget* owner, const QString& title, const QString& startPath) {
    if (const SaveFileChooser& chooser = installedChooser())
        return chooser(owner, title, startPath);
    NameOnlyIconProvider icons;
    QFileDialog dialog(owner, title, startPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setIconProvider(&icons);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser) {
    return std::exchange(installedChooser(), std::move(chooser));
}

QString SaveDialogStart(const SavePlaces& places) {
    if (!places.lastGoodSave.isEmpty() && !inPseudoFileSystem(places.lastGoodSave))
        return places.lastGoodSave;
    if (!places.listedFolder.isEmpty() && !inPseudoFileSystem(places.listedFolder))
        return places.listedFolder;
    return QDir::homePath();
}

int WriteListingFile(const LineStore& lines, const QString& path, QString* keptCopy) {
    std::string target = QFile::encodeName(path).toStdString();
    if (target.empty()) return ENOENT;
    if (const int error = followLinks(target)) return error;

    struct stat existing {};
    if (::stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT) return errno;
        bool noTemporary = false;
        return replaceByRename(lines, target, newFileMode(), noTemporary);
    }
    if (!S_ISREG(existing.st_mode)) return kSaveNotRegularFile;
    // A new file would split off the other links and make the file ours.
    const bool keepInode =
        existing.st_nlink > 1 || existing.st_uid != ::geteuid() || existing.st_gid != ::getegid();
    if (!keepInode) {
        bool noTemporary = false;
        const int error = replaceByRename(lines, target, existing.st_mode & 07777, noTemporary);
        if (error == 0 || !noTemporary) return error;
    }
    // Non-blocking, in case a FIFO took the file's place meanwhile.
    const int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat opened {};
    int error = ::fstat(fd, &opened) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(opened.st_mode)) error = kSaveNotRegularFile;
    if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    if (error == 0) error = writeInPlace(lines, fd, target, keptCopy);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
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
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool SaveListingAs(QWidget* owner, const LineStore& lines, SavePlaces& places) {
    const QString path =
        ChooseSaveFile(owner, translated(QT_TRANSLATE_NOOP("OutputView", "Save Listing As")),
                       SaveDialogStart(places));
    if (path.isEmpty()) return false;
    QString keptCopy;
    if (const int error = WriteListingFile(lines, path, &keptCopy)) {
        ShowMessage(
            owner, translated(QT_TRANSLATE_NOOP("OutputView", "Save Failed")),
            translated(QT_TRANSLATE_NOOP("OutputView",
                                         "The listing could not be saved to \"%1\".\r\n\r\n%2"))
                .arg(path, SaveErrorText(error, keptCopy)));
        return false;
    }
    places.lastGoodSave = path;
    return true;
}

}  // namespace tavrin
