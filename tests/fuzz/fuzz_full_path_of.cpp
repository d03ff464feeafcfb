// FullPathOf on any bytes: the result is absolute, holds no "." or ".." segment,
// keeps a trailing "/" exactly when the input had one, does not change when made
// full again, leaves a path with nothing to resolve as it is, and joins a relative
// path to the current folder. ResolveStartFolder gives the same path, without
// repeated or trailing separators.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lister/fs/Paths.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tavrin::fuzz::Check;
    using tavrin::fuzz::Split;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string full = tavrin::FullPathOf(input);

    Check(!full.empty() && full.front() == '/', "not absolute", input);
    const auto segments = Split(std::string_view(full).substr(1), '/');
    for (std::string_view segment : segments) {
        Check(segment != "." && segment != "..", "a \".\" or \"..\" segment is left", input);
    }
    const bool inputEnds = !input.empty() && input.back() == '/';
    if (full != "/") {
        Check((full.back() == '/') == inputEnds,
              "a trailing separator is there exactly when the input had one", input);
    }
    Check(tavrin::FullPathOf(full) == full, "making it full again changes it", input);
    // Text alone: an absolute path without "." or ".." segments keeps every byte,
    // repeated separators included; only a trailing run shrinks to one "/".
    bool plain = !input.empty() && input.front() == '/';
    for (std::string_view segment : Split(input, '/')) {
        if (segment == "." || segment == "..") plain = false;
    }
    if (plain) {
        std::string expected(input);
        while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
        if (inputEnds && expected != "/") expected.push_back('/');
        Check(full == expected, "an absolute path without dot segments was changed", input);
    }
    if (input.empty() || input.front() != '/') {
        static const std::string cwd = CurrentFolder();
        const std::string joined = input.empty() ? cwd
                                   : cwd == "/"  ? "/" + std::string(input)
                                                 : cwd + "/" + std::string(input);
        Check(tavrin::FullPathOf(joined) == full, "not the current folder joined with it", input);
    }
    if (!input.empty() && input.find('\0') == std::string_view::npos) {
        const tavrin::StartFolder start = tavrin::ResolveStartFolder(input);
        const std::string normalized = tavrin::NormalizeFolderPath(full);
        Check(start.path == (normalized.empty() ? "/" : normalized),
              "the start folder is not the full path, normalised", input);
        Check(start.error != tavrin::kCurrentFolderUnknown, "the current folder was lost", input);
    }
    return 0;
}
