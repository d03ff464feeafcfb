#include "window/session/HomeFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace tavrin {
namespace {

// The buffer getpwnam_r and getpwuid_r fill grows up to this; an entry larger than
// that is taken as no answer.
constexpr std::size_t kLargestEntry = std::size_t(1) << 20;

// Set on the GUI thread, read where folders are expanded.
struct Installed {
    std::mutex mutex;
    UserHomeLookup lookup;
};

Installed& installed() {
    // Never destroyed: a thread held by the user database may outlive the statics.
    static Installed* const lookup = new Installed;
    return *lookup;
}

// One entry of the user database by `find` (getpwnam_r or getpwuid_r bound to its
// key), its buffer grown while the entry does not fit; its home folder, or none.
template <typename Find>
std::optional<QByteArray> homeOfEntry(Find find) {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? std::size_t(suggested) : 4096;
    try {
        for (;;) {
            std::vector<char> buffer(size);
            passwd entry{};
            passwd* found = nullptr;
            const int error = find(&entry, buffer.data(), buffer.size(), &found);
            if (error == ERANGE && size < kLargestEntry) {
                size *= 4;
                continue;
            }
            if (error != 0 || !found || !found->pw_dir) return std::nullopt;
            return QByteArray(found->pw_dir);
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // as a database that cannot answer: the text stays
    }
}

std::optional<QByteArray> homeOfUser(const QByteArray& user) {
    UserHomeLookup lookup;
    {
        const std::lock_guard lock(installed().mutex);
        lookup = installed().lookup;
    }
    if (lookup) return lookup(user);
    return homeOfEntry([&user](passwd* entry, char* buffer, std::size_t size, passwd** found) {
        return ::getpwnam_r(user.constData(), entry, buffer, size, found);
    });
}

QByteArray ownHome() {
    QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) return home;
    return homeOfEntry([](passwd* entry, char* buffer, std::size_t size, passwd** found) {
               return ::getpwuid_r(::getuid(), entry, buffer, size, found);
           })
        .value_or(QByteArray());
}

}  // namespace

QByteArray ExpandHome(const QByteArray& typed) {
    if (!typed.startsWith('~')) return typed;
    const qsizetype slash = typed.indexOf('/');
    const QByteArray user = typed.mid(1, slash < 0 ? -1 : slash - 1);
    // A NUL in the name cannot be asked about; the folder test reports the text.
    if (user.contains('\0')) return typed;
    const QByteArray home = user.isEmpty() ? ownHome() : homeOfUser(user).value_or(QByteArray());
    if (home.isEmpty()) return typed;
    return slash < 0 ? home : home + typed.mid(slash);
}

UserHomeLookup SetUserHomeLookup(UserHomeLookup lookup) {
    const std::lock_guard lock(installed().mutex);
    return std::exchange(installed().lookup, std::move(lookup));
}

}  // namespace tavrin
