#include "lister/fs/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace tavrin {

std::string NormalizeFolderPath(std::string_view path) {
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !result.empty() && result.back() == '/') continue;
        result.push_back(c);
    }
    if (!result.empty() && result.back() == '/') result.pop_back();
    return result;
}

namespace {

// The current folder, or nothing when it cannot be found: getcwd fails once the
// folder is deleted, and answers "(unreachable)/..." for a folder outside our root.
std::optional<std::string> currentFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            if (buffer[0] != '/') return std::nullopt;
            return std::string(buffer.data());
        }
        if (errno != ERANGE || buffer.size() > (1u << 24)) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

// FullPathOf with the current folder given (absolute).
std::string resolveByText(std::string_view path, std::string_view current) {
    std::string joined;
    if (path.empty() || path.front() != '/') {
        joined = current;
        // The root already ends in its separator: "/" + "tmp" is "/tmp", not "//tmp".
        if (joined.back() != '/') joined.push_back('/');
        joined.append(path);
    } else {
        joined.assign(path);
    }

    // Segments after the leading "/"; empty ones (repeated separators) are kept.
    std::vector<std::string_view> segments;
    std::string_view rest = std::string_view(joined).substr(1);
    const bool endsWithSeparator = !path.empty() && path.back() == '/';
    for (;;) {
        const std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        const bool last = slash == std::string_view::npos;
        if (segment == ".") {
            // dropped
        } else if (segment == "..") {
            // ".." takes the name before it together with any repeated separators
            // in between, so that "/a//.." is "/" as the file system sees it.
            while (!segments.empty() && segments.back().empty()) segments.pop_back();
            if (!segments.empty()) segments.pop_back();
        } else if (!(last && segment.empty())) {
            segments.push_back(segment);
        }
        if (last) break;
        rest.remove_prefix(slash + 1);
    }

    // What "." or ".." left at the end is no separator the input ended with.
    while (!segments.empty() && segments.back().empty()) segments.pop_back();

    std::string result = "/";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result.push_back('/');
        result.append(segments[i]);
    }
    if (endsWithSeparator && result.back() != '/') result.push_back('/');
    return result;
}

// Opens `absolute` (no "." or ".." segments) one name at a time from the root, as
// the walk opens folders: no length limit on the whole path, and only search
// permission needed on the way (O_PATH reads nothing). 0 or the errno.
int folderAccessError(std::string_view absolute) {
    int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string name;
    std::size_t start = 0;
    while (start < absolute.size()) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string_view::npos) end = absolute.size();
        if (end > start) {
            name.assign(absolute.substr(start, end - start));
            const int next = openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            const int error = errno;
            close(fd);
            if (next < 0) return error;
            fd = next;
        }
        start = end + 1;
    }
    close(fd);
    return 0;
}

}  // namespace

std::string FullPathOf(std::string_view path) {
    if (!path.empty() && path.front() == '/') return resolveByText(path, "/");
    return resolveByText(path, currentFolder().value_or("/"));
}

StartFolder ResolveStartFolder(std::string_view typed) {
    // The system would read the text only up to a NUL and test another folder.
    if (typed.find('\0') != std::string_view::npos) return {{}, EINVAL};
    if (typed.empty()) return {{}, ENOENT};
    StartFolder result;
    if (typed.front() == '/') {
        result.path = resolveByText(typed, "/");
    } else {
        const std::optional<std::string> current = currentFolder();
        if (!current) return {{}, kCurrentFolderUnknown};
        result.path = resolveByText(typed, *current);
    }
    result.path = NormalizeFolderPath(result.path);
    if (result.path.empty()) result.path = "/";
    result.error = folderAccessError(result.path);
    return result;
}

bool FolderExists(std::string_view path) { return ResolveStartFolder(path).error == 0; }

}  // namespace tavrin
