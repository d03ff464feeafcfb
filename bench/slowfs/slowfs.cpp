// A read-only pass-through file system that answers every request only after a
// fixed delay, like a share across a network:
//
//   bench_slowfs SOURCE MOUNTPOINT [--latency-us N] [--cache] [--interruptible]
//                [--stats FILE] [FUSE OPTIONS...]
//
// It behaves in one of two ways:
//   - by default the kernel caches nothing (entry, attribute and negative timeouts
//     0, folders read with plain READDIR): every system call of a walk that needs
//     the file system waits, the worst a share can be;
//   - with --cache, as an NFS or SMB mount does: names and attributes stay valid in
//     the kernel for a second, and folders are read with READDIRPLUS, which hands
//     out each entry's attributes with its name, so that examining an entry just
//     read costs no further request.
// Requests are served by several threads at once (libfuse's max_threads, 10 unless
// -o max_threads=N says otherwise), so requests in flight overlap as on a share.
//
// With --interruptible a waiting request is given up when its caller is killed.
// With --stats, FILE is rewritten every 20 ms with three lines:
//   REQUESTS PEAK THREADS CPU_MS
//   ops lookup N getattr N readlink N opendir N readdir N readdirplus N open N read N statfs N
//   inflight-us T0 T1 ... T<THREADS>
// the delayed requests served so far, the most that waited at once, the requests
// libfuse serves at once, and this daemon's processor time; the same requests by
// kind; and the microseconds during which exactly 0, 1, ... requests were waiting.
// A benchmark reads it before and after a walk to tell how close the walk came to
// the share's own limit (requests x delay / THREADS) and how many requests it kept
// in flight.
//
// On libfuse 3's low-level interface, which sees each kernel request as it is.
#define FUSE_USE_VERSION 312
#include <dirent.h>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string source;
std::chrono::microseconds latency{200};
bool interruptible = false;
bool caching = false;
unsigned servers = 10;  // requests served at once; from fuse_parse_cmdline

// How long the kernel may keep what it was told.
double Timeout() { return caching ? 1.0 : 0.0; }

// --- Counting ----------------------------------------------------------------

enum Op {
    kLookup,
    kGetAttr,
    kReadLink,
    kOpenDir,
    kReadDir,
    kReadDirPlus,
    kOpen,
    kRead,
    kStatFs,
    kOps
};
constexpr std::array<const char*, kOps> kOpNames{
    "lookup", "getattr", "readlink", "opendir", "readdir", "readdirplus", "open", "read", "statfs"};

std::array<std::atomic<long>, kOps> counts{};
std::atomic<long> requests{0};
std::atomic<long> peak{0};

// The time spent at each number of waiting requests, kept exactly: every start and
// end of a wait closes the span at the level before it.
class InFlight {
  public:
    void change(int by) {
        const std::lock_guard lock(mutex_);
        close(Clock::now());
        level_ += by;
        if (level_ > peak.load()) peak = level_;
    }
    std::vector<long long> microseconds() {
        const std::lock_guard lock(mutex_);
        close(Clock::now());
        std::vector<long long> us(nanoseconds_.size());
        std::transform(nanoseconds_.begin(), nanoseconds_.end(), us.begin(),
                       [](long long ns) { return ns / 1000; });
        return us;
    }

  private:
    void close(Clock::time_point now) {
        const auto at = static_cast<std::size_t>(std::max(level_, 0L));
        if (nanoseconds_.size() <= at) nanoseconds_.resize(at + 1);
        nanoseconds_[at] +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
        last_ = now;
    }
    std::mutex mutex_;
    long level_ = 0;
    Clock::time_point last_ = Clock::now();
    std::vector<long long> nanoseconds_;
};
InFlight inFlight;

// Waits the delay; false when the caller gave up first. With --interruptible the
// kernel passes on a waiting process's fatal signal and the library marks the
// request interrupted: the answer is then "interrupted", as a network share's
// client gives up on a server that does not answer, and the process can end.
// Short delays are slept whole, as a benchmark times them.
bool Wait(fuse_req_t req, Op op) {
    counts[op].fetch_add(1, std::memory_order_relaxed);
    requests.fetch_add(1, std::memory_order_relaxed);
    inFlight.change(+1);
    constexpr std::chrono::milliseconds kStep{10};
    bool answered = true;
    if (latency <= kStep) {
        std::this_thread::sleep_for(latency);
    } else {
        const auto until = Clock::now() + latency;
        while (answered && Clock::now() < until) {
            std::this_thread::sleep_for(kStep);
            answered = !interruptible || fuse_req_interrupted(req) == 0;
        }
    }
    inFlight.change(-1);
    return answered;
}

void WriteStats(const std::string& file) {
    const std::string temporary = file + ".new";
    for (;;) {
        if (FILE* out = std::fopen(temporary.c_str(), "w")) {
            struct rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            const long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
                               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
            std::fprintf(out, "%ld %ld %u %ld\nops", requests.load(), peak.load(), servers, cpuMs);
            for (std::size_t op = 0; op < kOps; ++op) {
                std::fprintf(out, " %s %ld", kOpNames[op], counts[op].load());
            }
            std::fprintf(out, "\ninflight-us");
            std::vector<long long> us = inFlight.microseconds();
            us.resize(std::max<std::size_t>(us.size(), servers + 1));
            for (const long long t : us) std::fprintf(out, " %lld", t);
            std::fprintf(out, "\n");
            std::fclose(out);
            std::rename(temporary.c_str(), file.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// --- Nodes: the kernel's inode numbers for the source's entries ---------------

// Each entry the kernel was told of, by the number it knows it by, until the kernel
// forgets it; an entry met again under another name (a hard link) keeps its number.
struct Node {
    std::string path;  // in the source
    std::uint64_t lookups = 0;
    std::pair<dev_t, ino_t> identity;
};
std::mutex nodesMutex;
std::unordered_map<fuse_ino_t, Node> nodes;
std::map<std::pair<dev_t, ino_t>, fuse_ino_t> byIdentity;
fuse_ino_t nextNode = FUSE_ROOT_ID + 1;

// The entry's path in the source; empty for a number the kernel has forgotten.
std::string PathOf(fuse_ino_t ino) {
    const std::lock_guard lock(nodesMutex);
    const auto found = nodes.find(ino);
    return found == nodes.end() ? std::string() : found->second.path;
}

std::string Child(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

// The number the kernel is to know the entry by, counted as one more lookup.
fuse_ino_t Remember(const std::string& path, const struct stat& st) {
    const std::lock_guard lock(nodesMutex);
    const std::pair<dev_t, ino_t> identity{st.st_dev, st.st_ino};
    auto [at, added] = byIdentity.try_emplace(identity, nextNode);
    if (added) nodes[nextNode++] = Node{path, 0, identity};
    ++nodes[at->second].lookups;
    return at->second;
}

void Forget(fuse_ino_t ino, std::uint64_t lookups) {
    const std::lock_guard lock(nodesMutex);
    const auto found = nodes.find(ino);
    if (found == nodes.end() || ino == FUSE_ROOT_ID) return;
    Node& node = found->second;
    node.lookups -= std::min(node.lookups, lookups);
    if (node.lookups == 0) {
        byIdentity.erase(node.identity);
        nodes.erase(found);
    }
}

fuse_entry_param EntryOf(fuse_ino_t ino, const struct stat& st) {
    fuse_entry_param entry{};
    entry.ino = ino;
    entry.attr = st;
    entry.attr_timeout = Timeout();
    entry.entry_timeout = Timeout();
    return entry;
}

// --- Requests ----------------------------------------------------------------

void Init(void*, struct fuse_conn_info* connection) {
    // Only the caching share hands attributes out with the names, and then always:
    // the kernel's own choice ("auto") would make runs differ.
    constexpr auto kPlus = static_cast<unsigned>(FUSE_CAP_READDIRPLUS);
    constexpr auto kAuto = static_cast<unsigned>(FUSE_CAP_READDIRPLUS_AUTO);
    connection->want &= ~(kPlus | kAuto);
    if (caching && (connection->capable & kPlus) != 0) connection->want |= kPlus;
}

void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    if (!Wait(req, kLookup)) return static_cast<void>(fuse_reply_err(req, EINTR));
    const std::string folder = PathOf(parent);
    // A folder the kernel no longer holds: never a name under the machine's root.
    if (folder.empty()) return static_cast<void>(fuse_reply_err(req, ESTALE));
    const std::string path = Child(folder, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        const int error = errno;
        // A name that is not there is remembered as long as one that is.
        if (error == ENOENT && caching) {
            const fuse_entry_param none = EntryOf(0, st);
            fuse_reply_entry(req, &none);
            return;
        }
        fuse_reply_err(req, error);
        return;
    }
    const fuse_entry_param entry = EntryOf(Remember(path, st), st);
    if (fuse_reply_entry(req, &entry) != 0) Forget(entry.ino, 1);
}

void ForgetOne(fuse_req_t req, fuse_ino_t ino, std::uint64_t lookups) {
    Forget(ino, lookups);
    fuse_reply_none(req);
}

void ForgetMany(fuse_req_t req, std::size_t count, struct fuse_forget_data* forgets) {
    for (std::size_t i = 0; i < count; ++i) Forget(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
}

void GetAttr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info*) {
    if (!Wait(req, kGetAttr)) return static_cast<void>(fuse_reply_err(req, EINTR));
    struct stat st {};
    if (lstat(PathOf(ino).c_str(), &st) != 0) return static_cast<void>(fuse_reply_err(req, errno));
    fuse_reply_attr(req, &st, Timeout());
}

void ReadLink(fuse_req_t req, fuse_ino_t ino) {
    if (!Wait(req, kReadLink)) return static_cast<void>(fuse_reply_err(req, EINTR));
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = readlink(PathOf(ino).c_str(), target.data(), target.size() - 1);
    if (n < 0) return static_cast<void>(fuse_reply_err(req, errno));
    target[static_cast<std::size_t>(n)] = '\0';
    fuse_reply_readlink(req, target.data());
}

// A folder's entries as they were when it was opened: each read then continues at
// an entry's place in the list, whatever the kernel's buffer took before.
struct Listing {
    struct Entry {
        std::string name;
        ino_t ino;
        unsigned char type;
    };
    std::string path;
    std::vector<Entry> entries;
};

void OpenDir(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* info) {
    if (!Wait(req, kOpenDir)) return static_cast<void>(fuse_reply_err(req, EINTR));
    auto listing = std::make_unique<Listing>();
    listing->path = PathOf(ino);
    DIR* dir = opendir(listing->path.c_str());
    if (dir == nullptr) return static_cast<void>(fuse_reply_err(req, errno));
    errno = 0;
    while (const struct dirent* entry = readdir(dir)) {
        listing->entries.push_back({entry->d_name, entry->d_ino, entry->d_type});
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) return static_cast<void>(fuse_reply_err(req, error));
    info->fh = reinterpret_cast<std::uint64_t>(listing.get());
    if (fuse_reply_open(req, info) == 0) static_cast<void>(listing.release());
}

// FUSE keeps what a file system opened in a 64-bit handle of its own: the listing
// OpenDir put there.
Listing* OpenedListing(const struct fuse_file_info* info) {
    return reinterpret_cast<Listing*>(info->fh);  // NOLINT(performance-no-int-to-ptr)
}

bool IsDotOrDotDot(const std::string& name) { return name == "." || name == ".."; }

void ReadFolder(fuse_req_t req, std::size_t size, off_t offset, struct fuse_file_info* info,
                bool plus) {
    if (!Wait(req, plus ? kReadDirPlus : kReadDir))
        return static_cast<void>(fuse_reply_err(req, EINTR));
    const Listing& listing = *OpenedListing(info);
    std::vector<char> buffer(size);
    std::size_t used = 0;
    for (auto i = static_cast<std::size_t>(std::max<off_t>(offset, 0)); i < listing.entries.size();
         ++i) {
        const Listing::Entry& item = listing.entries[i];
        const auto next = static_cast<off_t>(i + 1);
        char* at = buffer.data() + used;
        const std::size_t room = size - used;
        struct stat st {};
        st.st_ino = item.ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(item.type));
        std::size_t took = 0;
        if (!plus) {
            took = fuse_add_direntry(req, at, room, item.name.c_str(), &st, next);
        } else {
            // Asked for its size first: an entry is only counted as looked up once
            // it is in the answer. "." and ".." (number 0) are not looked up at all.
            fuse_entry_param entry = EntryOf(0, st);
            took = fuse_add_direntry_plus(req, nullptr, 0, item.name.c_str(), &entry, next);
            if (took > room) break;
            const std::string path = Child(listing.path, item.name.c_str());
            if (!IsDotOrDotDot(item.name) && lstat(path.c_str(), &entry.attr) == 0) {
                entry.ino = Remember(path, entry.attr);
            }
            took = fuse_add_direntry_plus(req, at, room, item.name.c_str(), &entry, next);
        }
        if (took > room) break;
        used += took;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void ReadDir(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset,
             struct fuse_file_info* info) {
    ReadFolder(req, size, offset, info, false);
}

void ReadDirPlus(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset,
                 struct fuse_file_info* info) {
    ReadFolder(req, size, offset, info, true);
}

void ReleaseDir(fuse_req_t req, fuse_ino_t, struct fuse_file_info* info) {
    delete OpenedListing(info);
    fuse_reply_err(req, 0);
}

void Open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info* info) {
    if (!Wait(req, kOpen)) return static_cast<void>(fuse_reply_err(req, EINTR));
    if ((info->flags & O_ACCMODE) != O_RDONLY) return static_cast<void>(fuse_reply_err(req, EROFS));
    const int fd = open(PathOf(ino).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return static_cast<void>(fuse_reply_err(req, errno));
    info->fh = static_cast<std::uint64_t>(fd);
    if (fuse_reply_open(req, info) != 0) close(fd);
}

void Read(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset, struct fuse_file_info* info) {
    if (!Wait(req, kRead)) return static_cast<void>(fuse_reply_err(req, EINTR));
    std::vector<char> buffer(size);
    const ssize_t n = pread(static_cast<int>(info->fh), buffer.data(), size, offset);
    if (n < 0) return static_cast<void>(fuse_reply_err(req, errno));
    fuse_reply_buf(req, buffer.data(), static_cast<std::size_t>(n));
}

void Release(fuse_req_t req, fuse_ino_t, struct fuse_file_info* info) {
    close(static_cast<int>(info->fh));
    fuse_reply_err(req, 0);
}

void StatFs(fuse_req_t req, fuse_ino_t) {
    if (!Wait(req, kStatFs)) return static_cast<void>(fuse_reply_err(req, EINTR));
    struct statvfs st {};
    if (statvfs(source.c_str(), &st) != 0) return static_cast<void>(fuse_reply_err(req, errno));
    fuse_reply_statfs(req, &st);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_slowfs SOURCE MOUNTPOINT [--latency-us N] [--cache] "
                 "[--interruptible] [--stats FILE] [FUSE OPTIONS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    char* real = realpath(argv[1], nullptr);
    if (real == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    source = real;
    std::free(real);

    std::string stats;
    std::vector<char*> args{argv[0], argv[2]};
    static char mountOptions[] = "-oro,default_permissions,allow_other,fsname=bench_slowfs";
    args.push_back(mountOptions);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--latency-us") == 0 && i + 1 < argc) {
            latency = std::chrono::microseconds(std::atol(argv[++i]));
        } else if (std::strcmp(argv[i], "--interruptible") == 0) {
            interruptible = true;
        } else if (std::strcmp(argv[i], "--cache") == 0) {
            caching = true;
        } else if (std::strcmp(argv[i], "--stats") == 0 && i + 1 < argc) {
            stats = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    nodes[FUSE_ROOT_ID] = Node{source, 1, {}};

    struct fuse_args fuseArgs = FUSE_ARGS_INIT(static_cast<int>(args.size()), args.data());
    struct fuse_cmdline_opts options {};
    if (fuse_parse_cmdline(&fuseArgs, &options) != 0 || options.mountpoint == nullptr)
        return Usage();
    servers = options.singlethread ? 1 : options.max_threads;

    struct fuse_lowlevel_ops operations {};
    operations.init = Init;
    operations.lookup = Lookup;
    operations.forget = ForgetOne;
    operations.forget_multi = ForgetMany;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.readdirplus = ReadDirPlus;
    operations.releasedir = ReleaseDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFs;

    int status = 1;
    struct fuse_session* session =
        fuse_session_new(&fuseArgs, &operations, sizeof operations, nullptr);
    if (session != nullptr && fuse_set_signal_handlers(session) == 0) {
        if (fuse_session_mount(session, options.mountpoint) == 0) {
            // Forks into the background (unless -f) once mounted: the writer of the
            // statistics starts after it, in the serving process.
            fuse_daemonize(options.foreground);
            // Sleeps end when asked, not up to 50 us later (the default slack), so
            // that a request waits the delay given; the serving threads inherit it.
            prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            if (!stats.empty()) std::thread(WriteStats, stats).detach();
            if (options.singlethread) {
                status = fuse_session_loop(session);
            } else {
                struct fuse_loop_config* loop = fuse_loop_cfg_create();
                fuse_loop_cfg_set_clone_fd(loop, static_cast<unsigned>(options.clone_fd));
                fuse_loop_cfg_set_max_threads(loop, options.max_threads);
                status = fuse_session_loop_mt(session, loop);
                fuse_loop_cfg_destroy(loop);
            }
            fuse_session_unmount(session);
        }
        fuse_remove_signal_handlers(session);
    }
    if (session != nullptr) fuse_session_destroy(session);
    free(options.mountpoint);
    fuse_opt_free_args(&fuseArgs);
    return status == 0 ? 0 : 1;
}
