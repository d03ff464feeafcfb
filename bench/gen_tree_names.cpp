#include "gen_tree_names.h"

#include <iterator>

namespace gen_tree {

namespace {
constexpr std::int64_t kYear = 31556952;  // average Gregorian year, seconds

std::int64_t yearStart(int year) { return (static_cast<std::int64_t>(year) - 1970) * kYear; }

}  // namespace

// Mostly recent, some old, a few far outside the 32-bit time_t range on both sides
// (ext4 with large inodes keeps times from late 1901 to 2446).
Time randomTime(Random& random) {
    const double r = random.unit();
    std::int64_t lo, hi;
    if (r < 0.60) {
        lo = yearStart(2005), hi = yearStart(2025);
    } else if (r < 0.85) {
        lo = yearStart(1980), hi = yearStart(2005);
    } else if (r < 0.93) {
        lo = 0, hi = yearStart(1980);
    } else if (r < 0.97) {
        lo = yearStart(2025), hi = yearStart(2038);
    } else if (r < 0.99) {
        lo = -2147483648LL + 86400, hi = -1;  // 1901-12-14 .. 1969-12-31
    } else {
        lo = 2147483648LL, hi = yearStart(2400);
    }
    return {random.between(lo, hi), static_cast<long>(random.below(1000000000))};
}

const char* const kWords[] = {
    "src",     "docs",     "build",   "photos", "archive", "notes",  "project", "backup",
    "music",   "data",     "lib",     "test",   "assets",  "images", "reports", "drafts",
    "cache",   "invoices", "scans",   "video",  "config",  "logs",   "old",     "misc",
    "Letters", "Budget",   "Summer",  "work",   "tmp",     "shared", "papers",  "games",
    "include", "modules",  "samples", "export", "raw",     "final",  "v2",      "mail"};
const char* const kExtensions[] = {".txt", ".jpg", ".cpp", ".h",   ".pdf", ".log", ".json",
                                   ".md",  ".png", ".csv", ".tar", ".mp3", ""};

std::string oddName(Odd kind, std::uint32_t index) {
    const std::string n = std::to_string(index);
    switch (kind) {
        case Odd::kSpace:
            return "name with  spaces " + n + " .txt";
        case Odd::kUtf8:
            return "\xC3\xBCn\xC3\xAF\xC3\xA7\xC3\xB6"
                   "d\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC-" +
                   n;
        case Odd::kInvalidUtf8:
            return "bad\xFF\xFE\xC3-" + n;
        case Odd::kBackslash:
            return "back\\slash\\" + n;
        case Odd::kTab:
            return "tab\there-" + n;
        case Odd::kNewline:
            return "new\nline-" + n;
        case Odd::kLong:
        case Odd::kCount:
            break;
    }
    std::string name(240 - n.size(), 'L');
    return name + n;
}

std::string plainName(Random& random, std::uint32_t index, bool folder) {
    std::string name = kWords[random.below(std::size(kWords))];
    name.push_back(random.chance(0.5) ? '-' : '_');
    name += std::to_string(index);
    if (!folder) name += kExtensions[random.below(std::size(kExtensions))];
    return name;
}

}  // namespace gen_tree
