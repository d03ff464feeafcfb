/*
 * Makes temporary folder trees for tests, removes trees of any depth, and changes locale, time
 * zone or user for a limited time. The constructor makes a fresh root, build() turns a description
 * line by line into calls of the single-entry makers, and the destructor hands the root to
 * RemoveTree(). The makers need the parent folder to exist already, so a description names it
 * first. Deep trees are handled relative to an open folder descriptor instead of by full path.
 */
#include "tests/support/TestTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace tavrin::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

TestTree::TestTree() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavrin-test-XXXXXX";
    if (!mkdtemp(templ.data())) fail("mkdtemp");
    root_ = templ;
    // Other users (the unprivileged test child) must be able to reach the tree.
    chmod(root_.c_str(), 0755);
}

// Once the delegated constructor has returned, the object counts as constructed: if build()
// throws, the destructor still runs and removes the half-built tree.
TestTree::TestTree(std::string_view description) : TestTree() { build(description); }

TestTree::~TestTree() {
    try {
        RemoveTree(root_);
    } catch (const std::exception&) {
        // Left behind in the temporary folder: a destructor must not throw.
    }
}

std::string TestTree::path(std::string_view relative) const {
    if (relative.empty()) return root_;
    return root_ + "/" + std::string(relative);
}

void TestTree::folder(std::string_view p) {
    if (mkdir(path(p).c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir " + std::string(p));
}

void TestTree::file(std::string_view p, std::int64_t size) {
    int fd = open(path(p).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("create " + std::string(p));
    if (ftruncate(fd, size) != 0) {
        close(fd);
        fail("truncate " + std::string(p));
    }
    close(fd);
}

void TestTree::link(std::string_view p, std::string_view target) {
    if (symlink(std::string(target).c_str(), path(p).c_str()) != 0)
        fail("symlink " + std::string(p));
}

void TestTree::fifo(std::string_view p) {
    if (mkfifo(path(p).c_str(), 0644) != 0) fail("mkfifo " + std::string(p));
}

void TestTree::setTime(std::string_view p, std::int64_t mtime) {
    struct timespec times[2] = {{static_cast<time_t>(mtime), 0}, {static_cast<time_t>(mtime), 0}};
    if (utimensat(AT_FDCWD, path(p).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        fail("utimensat " + std::string(p));
}

void TestTree::build(std::string_view description) {
    std::istringstream in{std::string(description)};
    std::string line;
    std::vector<std::pair<std::string, std::int64_t>> folderTimes;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, p;
        if (!(words >> kind) || kind[0] == '#') continue;
        words >> p;
        if (kind == "d") {
            folder(p);
            std::int64_t t;
            if (words >> t) folderTimes.emplace_back(p, t);
        } else if (kind == "f") {
            std::int64_t size = 0, t;
            // Without a size the stream fails and size stays 0; the read of t below then fails as
            // well, so a time needs a size before it.
            words >> size;
            file(p, size);
            if (words >> t) setTime(p, t);
        } else if (kind == "l") {
            std::string arrow, target;
            words >> arrow >> target;
            // Both "l a -> b" and "l a b" link a to b: in the second form b lands in `arrow` and
            // is moved over.
            if (arrow != "->") target = arrow;
            link(p, target);
        } else if (kind == "p") {
            fifo(p);
        } else {
            throw std::invalid_argument("unknown tree line: " + line);
        }
    }
    // Deepest first, so setting a folder's time is not undone by its children.
    for (auto it = folderTimes.rbegin(); it != folderTimes.rend(); ++it)
        setTime(it->first, it->second);
}

std::vector<std::string> TestTree::readdirOrder(std::string_view relative) const {
    std::vector<std::string> names;
    DIR* dir = opendir(path(relative).c_str());
    if (!dir) fail("opendir " + std::string(relative));
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    closedir(dir);
    return names;
}

// The string setlocale returns may be overwritten by the next call, so it is copied into old_
// before the locale changes.
ScopedLocale::ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedLocale::~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    // An unset TZ and an empty one are different settings, so the flag keeps them apart for the
    // destructor.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (hadOld_)
        setenv("TZ", old_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

int RunUnprivileged(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        if (geteuid() == 0) {
            // Groups and gid go before the uid: once setuid has given up root, the others could no
            // longer be changed. 125 reports a failed drop, 126 a body that threw.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
        }
        int rc = 126;
        try {
            rc = body();
        } catch (...) {
        }
        // _exit skips destructors and exit handlers, so the child does not remove the parent's
        // test tree or flush its buffered output a second time.
        _exit(rc);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// Each step works relative to the descriptor of the folder made just before, so the paths passed
// stay one name long. With depth 0 the leaf goes straight into `parent`.
void MakeChain(const std::string& parent, int depth, std::string_view name, std::string_view leaf) {
    const std::string folderName(name);
    int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("open " + parent);
    for (int i = 0; i < depth; ++i) {
        if (mkdirat(fd, folderName.c_str(), 0755) != 0) fail("mkdirat");
        const int next = openat(fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) fail("openat");
        ::close(fd);
        fd = next;
    }
    if (!leaf.empty() && mknodat(fd, std::string(leaf).c_str(), S_IFREG | 0644, 0) != 0) {
        fail("mknodat");
    }
    ::close(fd);
}

namespace {

// Removes every entry of the open folder `fd` but its sub-folders, whose names it
// returns.
std::vector<std::string> RemoveAllButFolders(int fd) {
    // closedir closes the descriptor handed to fdopendir; the duplicate keeps the caller's `fd`
    // open.
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr) fail("fdopendir");
    rewinddir(dir);  // the duplicate shares the offset
    std::vector<std::string> folders;
    while (const dirent* e = readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = e->d_type == DT_DIR;
        // Some file systems do not report the type in the entry. The link itself is examined, so a
        // link to a folder is unlinked and not entered.
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) {
            folders.emplace_back(name);
        } else if (unlinkat(fd, e->d_name, 0) != 0) {
            closedir(dir);
            fail("unlink " + std::string(name));
        }
    }
    closedir(dir);
    return folders;
}

}  // namespace

void RemoveTree(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        chmod(path.c_str(), 0700);
        fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        if (errno == ENOENT) return;
        // With O_NOFOLLOW and O_DIRECTORY a link or plain file ends here and is unlinked itself,
        // its target untouched.
        if (errno == ENOTDIR || errno == ELOOP) {
            if (unlink(path.c_str()) != 0) fail("unlink " + path);
            return;
        }
        fail("open " + path);
    }
    fchmod(fd, 0700);  // its entries must be removable
    // One open descriptor, the deepest folder's: the way back up is "..". Each
    // level keeps its name and the sub-folders still to remove, each folder is
    // read once.
    struct Level {
        std::string name;  // in the folder above
        std::vector<std::string> folders;
    };
    std::vector<Level> levels;
    try {
        levels.push_back({{}, RemoveAllButFolders(fd)});
        // levels.back() describes the folder open as fd. For root/a/b the stack grows to root, a,
        // b; b has no sub-folders left, so the loop goes up to a, removes b by name and pops it,
        // then does the same for a, and ends with the root level alone.
        for (;;) {
            if (!levels.back().folders.empty()) {
                std::string folder = std::move(levels.back().folders.back());
                levels.back().folders.pop_back();
                // A mode-000 folder must be entered; where this fails, so does the openat.
                [[maybe_unused]] const int made = fchmodat(fd, folder.c_str(), 0700, 0);
                const int child =
                    openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                // A folder that cannot be opened may still be removed if it is empty; otherwise
                // this throws.
                if (child < 0) {
                    if (unlinkat(fd, folder.c_str(), AT_REMOVEDIR) != 0) fail("remove " + folder);
                    continue;
                }
                ::close(fd);
                // The old descriptor is closed and fd replaced before the child is read, so the
                // handler below has exactly one descriptor to close if reading throws.
                fd = child;
                levels.push_back({std::move(folder), RemoveAllButFolders(fd)});
                continue;
            }
            if (levels.size() == 1) break;
            const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (parent < 0) fail("open ..");
            ::close(fd);
            fd = parent;
            if (unlinkat(fd, levels.back().name.c_str(), AT_REMOVEDIR) != 0) {
                fail("rmdir " + levels.back().name);
            }
            levels.pop_back();
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (rmdir(path.c_str()) != 0) fail("rmdir " + path);
}

}  // namespace tavrin::test
