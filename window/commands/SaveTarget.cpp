#include "window/commands/SaveTarget.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tavrin {
namespace {

// Links followed on the way to the file, as the kernel allows.
constexpr int kMaxLinks = 40;

SaveTarget failed(std::string target, int error) {
    SaveTarget found;
    found.kind = SaveTarget::Kind::kFailed;
    found.target = std::move(target);
    found.error = error;
    return found;
}

}  // namespace

bool MayFollowLink(uid_t follower, uid_t linkOwner, mode_t folderMode, uid_t folderOwner) {
    const bool sharedFolder = (folderMode & S_ISVTX) != 0 && (folderMode & S_IWOTH) != 0;
    return !sharedFolder || linkOwner == follower || linkOwner == folderOwner;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

SaveTarget ExamineSaveTarget(const std::string& path) {
    std::string target = path;
    if (target.empty()) return failed(target, ENOENT);
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0) {
            const int error = errno;
            if (error != ENOENT) return failed(target, error);
            // A new file, if its folder is there.
            struct stat folder {};
            if (::stat(FolderOf(target).c_str(), &folder) != 0) return failed(target, errno);
            if (!S_ISDIR(folder.st_mode)) return failed(target, ENOTDIR);
            SaveTarget found;
            found.kind = SaveTarget::Kind::kMissing;
            found.target = std::move(target);
            return found;
        }
        if (!S_ISLNK(status.st_mode)) {
            SaveTarget found;
            found.kind = S_ISREG(status.st_mode)   ? SaveTarget::Kind::kFile
                         : S_ISDIR(status.st_mode) ? SaveTarget::Kind::kFolder
                                                   : SaveTarget::Kind::kOther;
            found.target = std::move(target);
            return found;
        }
        struct stat folder {};
        if (::stat(FolderOf(target).c_str(), &folder) != 0) return failed(target, errno);
        if (!MayFollowLink(::geteuid(), status.st_uid, folder.st_mode, folder.st_uid)) {
            SaveTarget found;
            found.kind = SaveTarget::Kind::kRefusedLink;
            found.link = target;
            found.target = std::move(target);
            return found;
        }
        std::vector<char> text(PATH_MAX + 1);
        const ssize_t length = ::readlink(target.c_str(), text.data(), text.size());
        if (length < 0) return failed(target, errno);
        if (static_cast<std::size_t>(length) >= text.size()) return failed(target, ENAMETOOLONG);
        const std::string link(text.data(), static_cast<std::size_t>(length));
        if (link.empty()) return failed(target, ENOENT);
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    return failed(target, ELOOP);
}

}  // namespace tavrin
