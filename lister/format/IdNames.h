// The names of user and group ids for the owner and group columns: each id looked
// up once per listing (getpwuid_r, getgrgid_r), not once per entry, and shared by
// every thread that makes records.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tavrin {

class IdNames {
  public:
    enum class Kind : std::uint8_t { kUser, kGroup };

    IdNames();
    IdNames(const IdNames&) = delete;
    IdNames& operator=(const IdNames&) = delete;

    // The name of the user or group `id`; its number in decimal where the system
    // knows no name for it (or its databases cannot be read). Valid as long as this
    // object. Any thread may ask at once; a thread asking for the id it asked for
    // last takes no lock. May throw std::bad_alloc.
    std::string_view name(Kind kind, std::uint32_t id) const;

  private:
    std::uint64_t serial_;  // tells this object from one made later at its address
    mutable std::mutex mutex_;
    mutable std::map<std::uint64_t, std::string> names_;  // by kind and id; nodes stay put
};

// How many ids every IdNames of the process has looked up in the system's
// databases so far (for the tests and benchmarks that show the cache works).
std::uint64_t IdLookupsSoFar();

}  // namespace tavrin
