#include "lister/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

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

std::string currentFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE || buffer.size() > (1u << 24)) return "/";
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string FullPathOf(std::string_view path) {
    std::string joined;
    if (path.empty() || path.front() != '/') {
        joined = currentFolder();
        // getcwd may answer "(unreachable)/..." for a folder outside our root.
        if (joined.empty() || joined.front() != '/') joined = "/";
        joined.push_back('/');
        joined.append(path);
    } else {
        joined.assign(path);
    }

    // Segments after the leading "/"; empty ones (repeated separators) are kept.
    std::vector<std::string_view> segments;
    std::string_view rest = std::string_view(joined).substr(1);
    bool endsWithSeparator = !path.empty() && path.back() == '/';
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

bool FolderExists(std::string_view path) {
    // The system would read the text only up to a NUL and test another folder.
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::string p(path);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tavrin
