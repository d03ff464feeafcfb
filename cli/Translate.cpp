#include "cli/Translate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace tavrin {
namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void OpenCatalogue() noexcept {
    try {
        std::string folder = TAVRIN_LOCALE_DIR;
        // The program's own folder, wherever it was installed or copied to.
        char program[PATH_MAX];
        const ssize_t size = readlink("/proc/self/exe", program, sizeof program - 1);
        if (size > 0) {
            std::string own(program, static_cast<std::size_t>(size));
            own.erase(own.find_last_of('/') + 1);
            for (const char* beside : {"../translations/tavrin-list", "../share/locale"}) {
                if (isFolder(own + beside)) {
                    folder = own + beside;
                    break;
                }
            }
        }
        bindtextdomain(kTextDomain, folder.c_str());
        textdomain(kTextDomain);
    } catch (...) {
        // No memory for the path: the texts stay English.
    }
}

}  // namespace tavrin
