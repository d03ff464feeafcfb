// A read-only pass-through file system that answers every lookup, attribute and
// folder-read request only after a fixed delay, like a share across a network:
//
//   bench_slowfs SOURCE MOUNTPOINT [--latency-us N] [--stats FILE] [FUSE OPTIONS...]
//
// With --interruptible a request that waits is given up when the process that made
// it is killed (see Wait).
//
// With --stats, FILE holds "REQUESTS PEAK THREADS CPU_MS" and is rewritten every
// 20 ms: the delayed requests served so far, the most that waited at once, the most
// libfuse serves at once (its max_threads), and the processor time this daemon has
// used, so that a benchmark can tell how close a walk comes to the share's own limit
// (requests x delay / THREADS) and whether serving the requests takes the machine's
// processors instead (on a machine with few cores the daemon competes with the walk).
//
// Written against libfuse 3's high-level interface. Nothing is cached by the
// kernel (entry, attribute and negative timeouts are 0), so every system call of a
// walk that needs the file system waits; requests are served by many threads, so
// requests in flight overlap as they would on a real share.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string source;
std::string statsFile;
std::chrono::microseconds latency{200};
bool interruptible = false;

std::string Real(const char* path) { return source + path; }

std::atomic<long> requests{0};
std::atomic<long> inFlight{0};
std::atomic<long> peak{0};
// libfuse 3's default for the requests served at once (FUSE_LOOP_MT_DEF_MAX_THREADS).
constexpr int kThreads = 10;

// Waits the delay; false when the caller gave up first. With --interruptible the
// kernel passes on a waiting process's fatal signal and the library marks the
// request interrupted: the answer is then "interrupted", as a network share's
// client gives up on a server that does not answer, and the process can end.
// Short delays are slept whole, as a benchmark times them.
bool Wait() {
    requests.fetch_add(1, std::memory_order_relaxed);
    const long now = inFlight.fetch_add(1, std::memory_order_relaxed) + 1;
    for (long seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    constexpr std::chrono::milliseconds kStep{10};
    bool answered = true;
    if (latency <= kStep) {
        std::this_thread::sleep_for(latency);
    } else {
        const auto until = std::chrono::steady_clock::now() + latency;
        while (answered && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(kStep);
            answered = fuse_interrupted() == 0;
        }
    }
    inFlight.fetch_sub(1, std::memory_order_relaxed);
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
            std::fprintf(out, "%ld %ld %d %ld\n", requests.load(), peak.load(), kThreads, cpuMs);
            std::fclose(out);
            std::rename(temporary.c_str(), file.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void* Init(struct fuse_conn_info*, struct fuse_config* config) {
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;  // the source's inode numbers: folders keep their identity
    // The library wakes the thread serving an interrupted request with this signal
    // (its handler is set in main).
    config->intr = interruptible ? 1 : 0;
    config->intr_signal = SIGUSR1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info*) {
    if (!Wait()) return -EINTR;
    return lstat(Real(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* buffer, size_t size) {
    if (!Wait()) return -EINTR;
    const ssize_t n = readlink(Real(path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int OpenDir(const char* path, struct fuse_file_info* info) {
    if (!Wait()) return -EINTR;
    DIR* dir = opendir(Real(path).c_str());
    if (dir == nullptr) return -errno;
    info->fh = reinterpret_cast<std::uint64_t>(dir);
    return 0;
}

// The whole folder in one answer (offsets 0): the library hands it to the kernel in
// as many pieces as the kernel asks for.
// FUSE keeps what a file system opened in a 64-bit handle of its own: the stream
// OpenDir put there.
DIR* OpenedDir(const struct fuse_file_info* info) {
    return reinterpret_cast<DIR*>(info->fh);  // NOLINT(performance-no-int-to-ptr)
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, struct fuse_file_info* info,
            enum fuse_readdir_flags) {
    if (!Wait()) return -EINTR;
    DIR* dir = OpenedDir(info);
    rewinddir(dir);
    errno = 0;
    while (struct dirent* entry = readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    return errno == 0 ? 0 : -errno;
}

int ReleaseDir(const char*, struct fuse_file_info* info) {
    closedir(OpenedDir(info));
    return 0;
}

int Open(const char* path, struct fuse_file_info* info) {
    if (!Wait()) return -EINTR;
    if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = open(Real(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    info->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, struct fuse_file_info* info) {
    if (!Wait()) return -EINTR;
    const ssize_t n = pread(static_cast<int>(info->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Release(const char*, struct fuse_file_info* info) {
    close(static_cast<int>(info->fh));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bench_slowfs SOURCE MOUNTPOINT [--latency-us N] [--interruptible] "
                     "[--stats FILE] [FUSE OPTIONS...]\n");
        return 2;
    }
    char* real = realpath(argv[1], nullptr);
    if (real == nullptr) {
        std::perror(argv[1]);
        return 2;
    }
    source = real;
    std::free(real);
    if (source == "/") source.clear();

    std::string stats;
    std::vector<char*> args{argv[0], argv[2]};
    static char readOnly[] = "-oro,default_permissions,allow_other";
    args.push_back(readOnly);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--latency-us") == 0 && i + 1 < argc) {
            latency = std::chrono::microseconds(std::atol(argv[++i]));
        } else if (std::strcmp(argv[i], "--interruptible") == 0) {
            interruptible = true;
        } else if (std::strcmp(argv[i], "--stats") == 0 && i + 1 < argc) {
            stats = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }

    if (interruptible) {
        // Set here, not by the library: the flag is only known to it once mounted.
        // The signal only wakes the serving thread; Wait looks at the request itself.
        struct sigaction wake {};
        wake.sa_handler = [](int) {};
        sigemptyset(&wake.sa_mask);
        sigaction(SIGUSR1, &wake, nullptr);
    }

    struct fuse_operations operations {};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.releasedir = ReleaseDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    // fuse_main forks into the background before serving: the writer thread is
    // started in init, in the serving process.
    statsFile = stats;
    operations.init = [](struct fuse_conn_info* connection, struct fuse_config* config) {
        if (!statsFile.empty()) std::thread(WriteStats, statsFile).detach();
        return Init(connection, config);
    };
    return fuse_main(static_cast<int>(args.size()), args.data(), &operations, nullptr);
}
