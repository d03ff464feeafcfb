#include "window/SaveListing.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileDialog>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

constexpr std::size_t kWriteBytes = 1024 * 1024;

SaveFileChooser& installedChooser() {
    static SaveFileChooser chooser;
    return chooser;
}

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

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

QString ChooseSaveFile(QWidget* owner, const QString& title, const QString& startPath) {
    if (const SaveFileChooser& chooser = installedChooser())
        return chooser(owner, title, startPath);
    return QFileDialog::getSaveFileName(owner, title, startPath);
}

SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser) {
    return std::exchange(installedChooser(), std::move(chooser));
}

int WriteListingFile(const LineStore& lines, const QString& path) {
    const std::string target = QFile::encodeName(path).toStdString();
    if (target.empty()) return ENOENT;
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temporary =
        folder + (slash == std::string::npos ? "/" : "") + ".tavrin-save-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;

    struct stat existing {};
    const mode_t mode =
        ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
    int error = writeLines(fd, lines);
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(name.data(), target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(name.data());
    return error;
}

}  // namespace tavrin
