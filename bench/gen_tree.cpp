// Makes a reproducible folder tree for timing the lister against other tools.
//
//   bench_gen_tree OUTPUT_FOLDER ENTRY_COUNT SEED
//
// Creates OUTPUT_FOLDER (which must not exist yet, or be empty) holding exactly
// ENTRY_COUNT entries (folders, files, links and one FIFO, hidden ones included).
// The same count and seed always give the same names, sizes, times and links; only
// the order in which the file system hands entries back is its own.
//
// What the tree holds, so that every branch of a walker is exercised:
//   - folders of very uneven fan-out (a few hubs, many small folders) and depth
//     (mostly shallow, one chain a few hundred levels deep);
//   - hidden files and hidden folders (names starting with "."), whose contents
//     must not be listed;
//   - symbolic links to files, to empty folders, to folders that are only reachable
//     through the link (inside hidden folders), one link back to an ancestor, one
//     dangling link;
//   - a sparse file of exactly 4 GiB and one above 5 GiB, and a FIFO;
//   - names with spaces, UTF-8, invalid UTF-8, backslashes, a TAB or a newline, and
//     names near the 255-byte limit;
//   - modification times spread over 1901..2400, most of them in the last decades.
//
// Sizes are made with ftruncate, so the tree takes almost no disk space.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gen_tree_names.h"

namespace {

using gen_tree::Odd;
using gen_tree::oddName;
using gen_tree::plainName;
using gen_tree::Random;
using gen_tree::randomTime;
using gen_tree::Time;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench_gen_tree: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "bench_gen_tree: %s\n"
                 "usage: bench_gen_tree OUTPUT_FOLDER ENTRY_COUNT SEED\n",
                 why);
    std::exit(2);
}

struct Folder {
    std::uint32_t parent = 0;
    std::uint32_t depth = 0;
    std::uint32_t children = 0;   // entries of any kind inside
    std::uint32_t nextIndex = 0;  // keeps names unique within the folder
    bool hidden = false;
    bool visible = true;  // neither it nor an ancestor is hidden
    bool linkTarget = false;
    std::string name;
    std::string path;  // relative to the output folder; "" for the output folder itself
    Time time;
};

enum class Kind { kFile, kFifo, kLink };

struct Item {
    std::uint32_t folder;
    Kind kind;
    std::string name;
    std::int64_t size = 0;
    std::string target;  // for links, as written into the link
    Time time;
};

class Generator {
  public:
    Generator(std::uint64_t count, std::uint64_t seed) : count_(count), random_(seed) {}

    void plan();
    void create(const std::string& out);
    void printSummary() const;

  private:
    std::string uniqueName(std::uint32_t folder, bool forFolder, bool hidden);
    std::uint32_t randomVisibleFolder(std::uint32_t maxDepth);
    std::string relativeTo(std::uint32_t from, const std::string& target) const;
    void addItem(std::uint32_t folder, Kind kind, std::string name, std::int64_t size,
                 std::string target = {});

    std::uint64_t count_;
    Random random_;
    std::vector<Folder> folders_;
    std::vector<Item> items_;
    std::uint64_t hiddenEntries_ = 0;
    std::uint64_t oddNames_ = 0;
};

std::string Generator::uniqueName(std::uint32_t folder, bool forFolder, bool hidden) {
    Folder& f = folders_[folder];
    const std::uint32_t index = f.nextIndex++;
    std::string name;
    // Odd names stay out of very long paths so that every path fits PATH_MAX.
    if (random_.chance(0.003) && f.path.size() < 3000) {
        name = oddName(static_cast<Odd>(random_.below(static_cast<int>(Odd::kCount))), index);
        ++oddNames_;
    } else {
        name = plainName(random_, index, forFolder);
    }
    if (hidden) {
        name = "." + name;
        ++hiddenEntries_;
    }
    return name;
}

void Generator::addItem(std::uint32_t folder, Kind kind, std::string name, std::int64_t size,
                        std::string target) {
    ++folders_[folder].children;
    items_.push_back(Item{folder, kind, std::move(name), size, std::move(target), {}});
}

// Never one of the empty folders kept as link targets: they must stay empty.
std::uint32_t Generator::randomVisibleFolder(std::uint32_t maxDepth) {
    for (;;) {
        const auto i = static_cast<std::uint32_t>(random_.below(folders_.size()));
        const Folder& f = folders_[i];
        if (f.visible && f.depth <= maxDepth && !f.linkTarget) return i;
    }
}

// A link target relative to the folder holding the link, so the tree can be moved.
std::string Generator::relativeTo(std::uint32_t from, const std::string& target) const {
    std::string up;
    for (std::uint32_t d = 0; d < folders_[from].depth; ++d) up += "../";
    return up + target;
}

void Generator::plan() {
    // Reserved for the entries made on purpose below, whatever the count.
    constexpr std::uint64_t kSpecials = 40;
    if (count_ < 200) usage("ENTRY_COUNT must be at least 200");

    const std::uint64_t folderCount = std::max<std::uint64_t>(8, count_ / 12);
    const std::uint64_t fileLinks = count_ / 500;
    const std::uint64_t emptyFolderLinks = count_ / 5000 + 1;
    const std::uint64_t chainLength = std::min<std::uint64_t>(300, folderCount / 8);
    const std::uint64_t chainStart = folderCount / 2;
    const std::uint64_t hubs = std::min<std::uint64_t>(12, folderCount / 4);

    // Shape: each folder hangs under a random earlier one (shallow and wide), a
    // recent one (chains), or one of a few hubs (huge fan-out); plus one deep chain.
    folders_.resize(folderCount);
    folders_[0].time = randomTime(random_);
    for (std::uint64_t i = 1; i < folderCount; ++i) {
        std::uint64_t parent;
        if (i > chainStart && i < chainStart + chainLength) {
            parent = i - 1;
        } else {
            const double r = random_.unit();
            if (r < 0.45 || i < 2) {
                parent = random_.below(i);
            } else if (r < 0.85) {
                const std::uint64_t back = std::min<std::uint64_t>(i - 1, random_.below(4));
                parent = i - 1 - back;
            } else {
                parent = random_.below(std::min<std::uint64_t>(i, hubs));
            }
        }
        Folder& f = folders_[i];
        f.parent = static_cast<std::uint32_t>(parent);
        f.depth = folders_[parent].depth + 1;
        f.hidden = !(i >= chainStart && i < chainStart + chainLength) && random_.chance(0.015);
        f.visible = folders_[parent].visible && !f.hidden;
        f.time = randomTime(random_);
    }
    for (std::uint64_t i = 1; i < folderCount; ++i) {
        Folder& f = folders_[i];
        if (i >= chainStart && i < chainStart + chainLength) {
            f.name = std::to_string(i - chainStart);
            f.name.insert(f.name.begin(), 'z');
            ++folders_[f.parent].nextIndex;
        } else {
            f.name = uniqueName(f.parent, true, f.hidden);
        }
        ++folders_[f.parent].children;
        f.path = folders_[f.parent].path.empty() ? f.name : folders_[f.parent].path + "/" + f.name;
    }
    // One visible folder of every odd kind, so none is left to chance.
    for (int k = 0; k < static_cast<int>(Odd::kCount); ++k) {
        const std::uint32_t at = randomVisibleFolder(6);
        const std::uint32_t index = folders_[at].nextIndex++;
        const std::string name = oddName(static_cast<Odd>(k), index);
        folders_.push_back(Folder{});
        Folder& f = folders_.back();
        const Folder& parent = folders_[at];
        f.parent = at;
        f.depth = parent.depth + 1;
        f.name = name;
        f.path = parent.path.empty() ? name : parent.path + "/" + name;
        f.time = randomTime(random_);
        ++folders_[at].children;
        ++oddNames_;
    }

    // Links to empty folders are listed by every tool and add no lines below them,
    // whoever walks them first: pick leaf folders that will get no entries.
    std::vector<std::uint32_t> emptyTargets;
    for (std::uint64_t n = 0; n < emptyFolderLinks * 4 && emptyTargets.size() < emptyFolderLinks;
         ++n) {
        const std::uint32_t i = randomVisibleFolder(40);
        if (i != 0 && folders_[i].children == 0 && !folders_[i].linkTarget) {
            folders_[i].linkTarget = true;
            emptyTargets.push_back(i);
        }
    }
    // Folders reachable only through a link: the topmost hidden folders, whose
    // subtrees are disjoint, so each is walked exactly once by any tool.
    std::vector<std::uint32_t> hiddenTargets;
    for (std::uint32_t i = 1; i < folders_.size() && hiddenTargets.size() < 20; ++i) {
        const Folder& f = folders_[i];
        if (f.hidden && folders_[f.parent].visible && f.path.size() < 1000)
            hiddenTargets.push_back(i);
    }

    // Files, spread over the folders with a heavy tail: most folders hold a few,
    // some hold thousands.
    const std::uint64_t made = folders_.size() - 1;
    const std::uint64_t links = fileLinks + emptyTargets.size() + hiddenTargets.size();
    if (made + links + kSpecials >= count_) usage("ENTRY_COUNT too small for the tree's shape");
    const std::uint64_t files = count_ - made - links - kSpecials;

    std::vector<double> weight(folders_.size());
    double total = 0;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (folders_[i].linkTarget) continue;
        const double w = std::min(3000.0, 1.0 / std::pow(1.0 - random_.unit(), 1.0 / 1.3));
        weight[i] = w;
        total += w;
    }
    std::vector<std::uint64_t> perFolder(folders_.size());
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        perFolder[i] = static_cast<std::uint64_t>(weight[i] / total * static_cast<double>(files));
        given += perFolder[i];
    }
    while (given < files) {
        const auto i = static_cast<std::size_t>(random_.below(folders_.size()));
        if (folders_[i].linkTarget) continue;
        ++perFolder[i];
        ++given;
    }
    for (std::uint32_t i = 0; i < folders_.size(); ++i) {
        for (std::uint64_t n = 0; n < perFolder[i]; ++n) {
            const bool hidden = random_.chance(0.02);
            std::string name = uniqueName(i, false, hidden);
            const double r = random_.unit();
            std::int64_t size = 0;
            if (r > 0.25) {
                // Log-uniform from 1 byte to about 64 MiB.
                size =
                    static_cast<std::int64_t>(std::exp(random_.unit() * std::log(64.0 * 1048576)));
            }
            addItem(i, Kind::kFile, std::move(name), size);
        }
    }

    // Links to files, anywhere in the tree (hidden ones included), from shallow folders.
    std::vector<std::size_t> fileItems;
    for (std::size_t i = 0; i < items_.size(); ++i) fileItems.push_back(i);
    for (std::uint64_t n = 0; n < fileLinks && !fileItems.empty(); ++n) {
        const Item& target = items_[fileItems[random_.below(fileItems.size())]];
        const std::string targetPath = folders_[target.folder].path.empty()
                                           ? target.name
                                           : folders_[target.folder].path + "/" + target.name;
        const std::uint32_t at = randomVisibleFolder(12);
        addItem(at, Kind::kLink, "link-" + std::to_string(folders_[at].nextIndex++), 0,
                relativeTo(at, targetPath));
    }
    for (const std::uint32_t t : emptyTargets) {
        const std::uint32_t at = randomVisibleFolder(12);
        addItem(at, Kind::kLink, "dirlink-" + std::to_string(folders_[at].nextIndex++), 0,
                relativeTo(at, folders_[t].path));
    }
    for (const std::uint32_t t : hiddenTargets) {
        const std::uint32_t at = randomVisibleFolder(12);
        addItem(at, Kind::kLink, "into-hidden-" + std::to_string(folders_[at].nextIndex++), 0,
                relativeTo(at, folders_[t].path));
    }

    // The specials, kSpecials entries in all.
    std::uint64_t specials = 0;
    auto special = [&](std::uint32_t at, Kind kind, std::string name, std::int64_t size,
                       std::string target = {}) {
        addItem(at, kind, std::move(name) + "-" + std::to_string(folders_[at].nextIndex++), size,
                std::move(target));
        ++specials;
    };
    const std::size_t bigIndex = items_.size();
    special(randomVisibleFolder(2), Kind::kFile, "sparse-5GiB.img", 5 * (1LL << 30) + 12345);
    special(randomVisibleFolder(2), Kind::kFile, "sparse-exactly-4GiB.img", 1LL << 32);
    special(randomVisibleFolder(2), Kind::kFile, "just-below-4GiB.img", (1LL << 32) - 1);
    special(randomVisibleFolder(3), Kind::kFifo, "fifo", 0);
    special(randomVisibleFolder(3), Kind::kLink, "dangling", 0, "no/such/target");
    {
        // Back to an ancestor: every walker must list it and not go round in circles.
        std::uint32_t at = randomVisibleFolder(30);
        for (int tries = 0; folders_[at].depth < 2 && tries < 100000; ++tries) {
            at = randomVisibleFolder(30);
        }
        special(at, Kind::kLink, "loop-to-ancestor", 0, folders_[at].depth >= 2 ? "../.." : "..");
    }
    {
        // A link to a link to the big sparse file: followed all the way.
        const Item& big = items_[bigIndex];
        const std::string bigPath = folders_[big.folder].path.empty()
                                        ? big.name
                                        : folders_[big.folder].path + "/" + big.name;
        const std::uint32_t at = randomVisibleFolder(3);
        const std::uint32_t index = folders_[at].nextIndex;
        special(at, Kind::kLink, "link-to-big", 0, relativeTo(at, bigPath));
        const std::string firstLink = (folders_[at].path.empty() ? "" : folders_[at].path + "/") +
                                      "link-to-big-" + std::to_string(index);
        const std::uint32_t at2 = randomVisibleFolder(3);
        special(at2, Kind::kLink, "link-to-link", 0, relativeTo(at2, firstLink));
    }
    for (int k = 0; k < static_cast<int>(Odd::kCount); ++k) {
        const std::uint32_t at = randomVisibleFolder(6);
        items_.push_back(Item{at,
                              Kind::kFile,
                              oddName(static_cast<Odd>(k), folders_[at].nextIndex++),
                              static_cast<std::int64_t>(random_.below(5000)),
                              {},
                              {}});
        ++folders_[at].children;
        ++specials;
        ++oddNames_;
    }
    while (specials < kSpecials) {
        // Hidden entries at the top, where a walker meets them first.
        const std::uint32_t index = folders_[0].nextIndex++;
        addItem(0, Kind::kFile, ".hidden-top-" + std::to_string(index), 10);
        ++hiddenEntries_;
        ++specials;
    }
    for (Item& item : items_) item.time = randomTime(random_);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.folder < b.folder; });
}

void setTime(int at, const std::string& name, const Time& time) {
    const struct timespec times[2] = {{time.seconds, time.nanoseconds},
                                      {time.seconds, time.nanoseconds}};
    if (utimensat(at, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) die("utimensat " + name);
}

void Generator::create(const std::string& out) {
    // Like mkdir -p: the cache folder of the benchmark script may not exist yet.
    for (std::size_t slash = out.find('/', 1); slash != std::string::npos;
         slash = out.find('/', slash + 1)) {
        if (mkdir(out.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) {
            die("mkdir " + out.substr(0, slash));
        }
    }
    if (mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) die("mkdir " + out);
    const int root = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) die("open " + out);
    {
        // Refuse to mix with an earlier tree: its entries would break the count.
        const int probe = dup(root);
        DIR* dir = probe >= 0 ? fdopendir(probe) : nullptr;
        if (dir == nullptr) die("read " + out);
        while (const dirent* e = readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                std::fprintf(stderr, "bench_gen_tree: %s is not empty\n", out.c_str());
                std::exit(1);
            }
        }
        closedir(dir);
    }
    // Parents come before their sub-folders in index order.
    for (std::size_t i = 1; i < folders_.size(); ++i) {
        if (mkdirat(root, folders_[i].path.c_str(), 0755) != 0) die("mkdir " + folders_[i].path);
    }
    int current = -1;
    std::uint32_t currentFolder = 0;
    for (const Item& item : items_) {
        if (current < 0 || item.folder != currentFolder) {
            if (current >= 0 && current != root) close(current);
            currentFolder = item.folder;
            current = item.folder == 0 ? root
                                       : openat(root, folders_[item.folder].path.c_str(),
                                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (current < 0) die("open " + folders_[item.folder].path);
        }
        switch (item.kind) {
            case Kind::kFile:
                if (item.size == 0) {
                    if (mknodat(current, item.name.c_str(), S_IFREG | 0644, 0) != 0) {
                        die("create " + item.name);
                    }
                } else {
                    const int fd = openat(current, item.name.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                    if (fd < 0) die("create " + item.name);
                    if (ftruncate(fd, item.size) != 0) die("size " + item.name);
                    close(fd);
                }
                break;
            case Kind::kFifo:
                if (mkfifoat(current, item.name.c_str(), 0644) != 0) die("mkfifo " + item.name);
                break;
            case Kind::kLink:
                if (symlinkat(item.target.c_str(), current, item.name.c_str()) != 0) {
                    die("symlink " + item.name);
                }
                break;
        }
        setTime(current, item.name, item.time);
    }
    if (current >= 0 && current != root) close(current);
    // Last, since making entries inside a folder changes its time.
    for (std::size_t i = folders_.size() - 1; i >= 1; --i) {
        setTime(root, folders_[i].path, folders_[i].time);
    }
    const struct timespec times[2] = {{folders_[0].time.seconds, 0}, {folders_[0].time.seconds, 0}};
    if (futimens(root, times) != 0) die("utimensat " + out);
    close(root);
}

void Generator::printSummary() const {
    std::uint64_t files = 0, links = 0, fifos = 0, maxDepth = 0, maxFanOut = 0, hiddenFolders = 0;
    for (const Item& item : items_) {
        files += item.kind == Kind::kFile;
        links += item.kind == Kind::kLink;
        fifos += item.kind == Kind::kFifo;
    }
    for (const Folder& f : folders_) {
        maxDepth = std::max<std::uint64_t>(maxDepth, f.depth);
        maxFanOut = std::max<std::uint64_t>(maxFanOut, f.children);
        hiddenFolders += f.hidden;
    }
    const std::size_t entries = folders_.size() - 1 + items_.size();  // the root is no entry
    std::printf(
        "entries %llu: folders %llu (hidden %llu), files %llu, links %llu, fifos %llu; "
        "hidden names %llu, odd names %llu; deepest folder %llu levels, widest %llu entries\n",
        static_cast<unsigned long long>(entries),
        static_cast<unsigned long long>(folders_.size() - 1),
        static_cast<unsigned long long>(hiddenFolders), static_cast<unsigned long long>(files),
        static_cast<unsigned long long>(links), static_cast<unsigned long long>(fifos),
        static_cast<unsigned long long>(hiddenEntries_), static_cast<unsigned long long>(oddNames_),
        static_cast<unsigned long long>(maxDepth), static_cast<unsigned long long>(maxFanOut));
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) usage("expected three arguments");
    std::uint64_t count = 0, seed = 0;
    if (!parseNumber(argv[2], count)) usage("ENTRY_COUNT must be a whole number");
    if (!parseNumber(argv[3], seed)) usage("SEED must be a whole number");
    if (count > 50'000'000) usage("ENTRY_COUNT must be at most 50000000");
    Generator generator(count, seed);
    generator.plan();
    generator.create(argv[1]);
    generator.printSummary();
    return 0;
}
