#include "tests/support/RunnableCopy.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tavrin::test {

RunnableCopy::RunnableCopy(const std::string& program, const std::string& name)
    : path_(
          folder_.path(name.empty() ? std::filesystem::path(program).filename().string() : name)) {
    std::filesystem::copy_file(program, path_);
    if (chmod(path_.c_str(), 0755) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + path_);
}

}  // namespace tavrin::test
