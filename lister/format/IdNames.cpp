#include "lister/format/IdNames.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <vector>

namespace tavrin {
namespace {

std::atomic<std::uint64_t> lookups{0};
std::atomic<std::uint64_t> serials{0};

std::uint64_t keyOf(IdNames::Kind kind, std::uint32_t id) {
    return (static_cast<std::uint64_t>(kind) << 32) | id;
}

// The system's name of `id`, or false. getpwuid_r and getgrgid_r want room of
// their own; ERANGE asks for more.
bool systemName(IdNames::Kind kind, std::uint32_t id, std::string& name) {
    lookups.fetch_add(1, std::memory_order_relaxed);
    const long suggested =
        sysconf(kind == IdNames::Kind::kUser ? _SC_GETPW_R_SIZE_MAX : _SC_GETGR_R_SIZE_MAX);
    std::vector<char> room(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        int error = 0;
        const char* found = nullptr;
        if (kind == IdNames::Kind::kUser) {
            struct passwd entry {};
            struct passwd* result = nullptr;
            error = getpwuid_r(id, &entry, room.data(), room.size(), &result);
            if (error == 0 && result != nullptr) found = result->pw_name;
        } else {
            struct group entry {};
            struct group* result = nullptr;
            error = getgrgid_r(id, &entry, room.data(), room.size(), &result);
            if (error == 0 && result != nullptr) found = result->gr_name;
        }
        if (error == ERANGE && room.size() < (1u << 20)) {
            room.resize(room.size() * 4);
            continue;
        }
        if (found == nullptr || *found == '\0') return false;
        name = found;
        return true;
    }
}

// The last id each thread asked for, and its name.
struct LastAsked {
    std::uint64_t serial = 0;
    std::uint64_t key = ~std::uint64_t{0};
    std::string_view name;
};

}  // namespace

IdNames::IdNames() : serial_(serials.fetch_add(1, std::memory_order_relaxed) + 1) {}

std::string_view IdNames::name(Kind kind, std::uint32_t id) const {
    // Entries of one tree mostly share an owner and a group: the last answer per
    // kind and thread serves them without the lock.
    thread_local LastAsked last[2];
    LastAsked& mine = last[kind == Kind::kUser ? 0 : 1];
    const std::uint64_t key = keyOf(kind, id);
    if (mine.serial == serial_ && mine.key == key) return mine.name;
    std::lock_guard lock(mutex_);
    auto it = names_.find(key);
    if (it == names_.end()) {
        std::string name;
        if (!systemName(kind, id, name)) {
            char digits[12];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, id);
            (void)ec;
            name.assign(digits, end);
        }
        it = names_.emplace(key, std::move(name)).first;
    }
    mine = {serial_, key, it->second};
    return it->second;
}

std::uint64_t IdLookupsSoFar() { return lookups.load(std::memory_order_relaxed); }

}  // namespace tavrin
