#include "cli/ListCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "lister/format/Escape.h"
#include "lister/format/RecordFormat.h"
#include "lister/fs/Paths.h"
#include "lister/thread/WorkerThread.h"
#include "lister/walk/ListFolder.h"
#include "tavrin/version.h"

namespace tavrin {
namespace {

constexpr char kProgram[] = "tavrin-list";
constexpr int kMaxThreads = 256;

struct WriteError {
    int error;
};

// Writes everything, waiting when the descriptor is non-blocking (a parent may have
// set O_NONBLOCK on a pipe or terminal we share). Allocates nothing.
bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                if (poll(&ready, 1, -1) < 0 && errno != EINTR) {
                    error = errno;
                    return false;
                }
                continue;  // a hang-up or error shows in the next write
            }
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Lines go out through one large buffer: a write per line would cost more than
// the walk itself on big trees. The buffer is taken once, so a line never
// allocates, and what it holds can still be written when memory runs out. On a
// terminal each line goes out at once: someone is watching, and a slow share
// would otherwise show nothing until the walk ends.
class BufferedFileSink final : public LineSink {
  public:
    // `guard`, when given, is held while the buffer changes or is written, so that
    // a signal's thread may write it out (writeOut) when the walk does not stop.
    BufferedFileSink(int fd, bool nulSeparated, std::mutex* guard)
        : fd_(fd), terminator_(nulSeparated ? 0 : 1), eachLine_(::isatty(fd) == 1), guard_(guard) {
        buffer_.reserve(kCapacity);
    }

    void append(std::string_view line) override {
        std::unique_lock<std::mutex> lock;
        if (guard_) lock = std::unique_lock(*guard_);
        // A NUL-separated line already ends in its NUL.
        const std::size_t size = line.size() + terminator_;
        if (buffer_.size() + size > kCapacity) flushHeld();
        if (size > kCapacity) {
            write(line.data(), line.size());
            write("\n", terminator_);
            return;
        }
        buffer_.append(line);
        if (terminator_ != 0) buffer_.push_back('\n');
        if (eachLine_) flushHeld();
    }

    void flush() {
        std::unique_lock<std::mutex> lock;
        if (guard_) lock = std::unique_lock(*guard_);
        flushHeld();
    }

    // Writes what the buffer holds, ignoring failures (the guard held).
    void writeOut() noexcept {
        int ignored = 0;
        writeAll(fd_, buffer_.data(), buffer_.size(), ignored);
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kCapacity = 1 << 20;

    void flushHeld() {
        if (buffer_.empty()) return;
        write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

    void write(const char* data, std::size_t size) {
        int error = 0;
        if (!writeAll(fd_, data, size, error)) throw WriteError{error};
    }

    int fd_;
    std::size_t terminator_;
    bool eachLine_;
    std::mutex* guard_;
    std::string buffer_;
};

// SIGINT and SIGTERM, once StopOnSignals was called: a thread of its own waits for
// them, stops the walk between two entries, and lets the run write what it made and
// return 128 + the signal. A walk held by a file system that does not answer gets a
// second to stop; then that thread writes the lines made so far itself and ends the
// process.
struct Interruption {
    sigset_t signals;
    std::stop_source stop;
    std::mutex sinkGuard;              // see BufferedFileSink
    BufferedFileSink* sink = nullptr;  // the run's, while it runs (sinkGuard)
    std::atomic<int> signal{0};
    std::atomic<bool> runEnded{false};
};

// Set once, before any thread starts; never freed (the signal thread may use it
// while the process ends).
Interruption* interruption = nullptr;

constexpr auto kStopGrace = std::chrono::seconds(1);

void waitForSignals() {
    int caught = 0;
    while (sigwait(&interruption->signals, &caught) != 0) {
    }
    interruption->signal = caught;
    interruption->stop.request_stop();
    const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (interruption->runEnded) return;  // the run writes and returns the status itself
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Held in the kernel: write what was made, unless the writer itself is stuck
    // in a write, and end.
    for (int tries = 0; tries < 50; ++tries) {
        if (interruption->sinkGuard.try_lock()) {
            if (interruption->sink) interruption->sink->writeOut();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _exit(128 + caught);
}

// "tavrin-list: TEXT\n" on `errFd`, without allocating (also used when memory ran out).
void message(int errFd, std::string_view text) {
    char line[512];
    const std::size_t prefix = sizeof kProgram - 1 + 2;
    int ignored = 0;
    if (prefix + text.size() + 1 <= sizeof line) {
        std::memcpy(line, kProgram, sizeof kProgram - 1);
        std::memcpy(line + sizeof kProgram - 1, ": ", 2);
        std::memcpy(line + prefix, text.data(), text.size());
        line[prefix + text.size()] = '\n';
        writeAll(errFd, line, prefix + text.size() + 1, ignored);
        return;
    }
    writeAll(errFd, kProgram, sizeof kProgram - 1, ignored);
    writeAll(errFd, ": ", 2, ignored);
    writeAll(errFd, text.data(), text.size(), ignored);
    writeAll(errFd, "\n", 1, ignored);
}

// The exit status after standard output could not be written.
int writeFailure(int errFd, int error) {
    // A reader that went away (| head) is not an error to report, as with find.
    if (error == EPIPE) return 128 + SIGPIPE;
    char text[256] = "write error: ";
    std::strncat(text, std::strerror(error), sizeof text - std::strlen(text) - 1);
    message(errFd, text);
    return kExitFailure;
}

// Every line of CLI11's message in our own form, and where to read more.
std::string usageMessage(const CLI::App*, const CLI::Error& e) {
    std::string out;
    std::istringstream lines(e.what());
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        out += std::string(kProgram) + ": " + line + "\n";
    }
    out += std::string(kProgram) + ": try '" + kProgram + " --help' for more information\n";
    return out;
}

class ReportUnreadable final : public WalkObserver {
  public:
    explicit ReportUnreadable(int errFd) : errFd_(errFd) {}

    void cannotRead(std::string_view folder, int error) override {
        say("cannot read folder '", folder, error);
    }

    // Named as a start folder that cannot be used is: the entry itself, not the
    // folder that was read.
    void cannotExamine(std::string_view entry, int error) override {
        say("cannot access '", entry, error);
    }

    int count() const { return count_; }

  private:
    void say(std::string_view what, std::string_view path, int error) {
        ++count_;
        std::string text(what);
        AppendEscaped(text, path);  // a name with a newline must not forge a second message
        text += "': ";
        text += std::strerror(error);
        message(errFd_, text);
    }

    int errFd_;
    int count_ = 0;
};

// Numbers are read as plain decimal digits: C's radix prefixes (010 as eight, 0x3)
// would surprise anyone typing a depth or a thread count. Leading zeros are dropped
// here (a transform, run before the range checks), so that the conversion sees no
// prefix.
const CLI::Validator kDecimal(
    [](std::string& text) -> std::string {
        if (text.empty() ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return "'" + text + "' is not a plain decimal number";
        const std::size_t first = text.find_first_not_of('0');
        text = first == std::string::npos ? "0" : text.substr(first);
        return {};
    },
    "", "DECIMAL");

struct Options {
    ListingRequest request;
    WalkLimits limits;
    std::vector<std::string> folders;
    std::string sort = "none";
    std::vector<std::string> names, inames, excludes;
    bool noFollow = false;
    std::string files0From;  // with readFolderList
    bool readFolderList = false;
};

// Parses `argv` into `options`. Returns the exit status when the command ends here
// (help, version, usage error), nothing when the listing is to run.
std::optional<int> parse(int argc, const char* const* argv, int outFd, int errFd,
                         Options& options) {
    CLI::App app{"Lists the contents of folders, one line per entry, with TAB-separated columns.",
                 kProgram};
    app.set_version_flag("-V,--version", std::string(kProgram) + " " + kVersion);
    app.failure_message(usageMessage);

    ListingRequest& request = options.request;
    const std::map<std::string, ShowMode> shows{{"files", kShowFiles},
                                                {"folders", kShowFolders},
                                                {"both", kShowFilesAndFolders},
                                                {"none", kShowNothing}};
    std::string show = "files";
    app.add_option("--show", show, "Entries to list")
        ->check(CLI::IsMember({"files", "folders", "both", "none"}))
        ->type_name("WHAT")
        ->capture_default_str();
    CLI::Option* recursive = app.add_flag("-r,--recursive", request.scanSubFolders,
                                          "Also list every sub-folder, depth first");
    app.add_flag("--full-path", request.columns.fullPath, "Add the full path column");
    app.add_flag("--size", request.columns.size, "Add the size column (bytes; \"-\" for folders)");
    app.add_flag("--date", request.columns.date, "Add the modification date column (local time)");
    app.add_flag("--hidden", request.showHidden,
                 "Also list, and enter, entries whose names start with \".\"");
    app.add_option("--max-depth", request.maxDepth,
                   "With --recursive: 1 lists the folder's own entries, 2 also its "
                   "sub-folders' entries, ...")
        ->type_name("N")
        ->transform(kDecimal)
        ->check(CLI::Range(1, INT_MAX))
        ->needs(recursive);
    app.add_flag("-x,--one-file-system", request.oneFileSystem,
                 "List folders on other file systems, but do not enter them");
    app.add_flag("-0,--null", request.nulSeparated,
                 "Write each field raw, followed by a NUL, instead of TAB-separated lines");
    app.add_flag("--sort{name}", options.sort,
                 "List each folder's entries sorted by name (the locale's order, numbers by "
                 "value) and walk its sub-folders in that order; --sort=none (the default) "
                 "keeps the file system's order")
        ->check(CLI::IsMember({"name", "none"}))
        ->type_name("[=name|none]");
    app.add_option("--name", options.names,
                   "List only entries whose names match GLOB (a shell pattern; repeatable: "
                   "any of them)")
        ->allow_extra_args(false)
        ->type_name("GLOB");
    app.add_option("--iname", options.inames, "Like --name, but letters match in either case")
        ->allow_extra_args(false)
        ->type_name("GLOB");
    app.add_option("--exclude", options.excludes,
                   "Neither list nor enter entries whose names match GLOB (repeatable)")
        ->allow_extra_args(false)
        ->type_name("GLOB");
    app.add_flag("-P,--no-follow", options.noFollow,
                 "List links as entries of their own (their own size and date), never "
                 "following them");
    app.add_option("-j,--threads", options.limits.threads,
                   "Threads reading folders: 1 reads in one thread; 0 (the default) chooses "
                   "for the machine")
        ->type_name("N")
        ->transform(kDecimal)
        ->check(CLI::Range(0, kMaxThreads));
    CLI::Option* folders = app.add_option("FOLDER", options.folders,
                                          "The folders to list, one after another (default: .)");
    CLI::Option* files0From =
        app.add_option("--files0-from", options.files0From,
                       "Read the folders to list from FILE (- for standard input), each followed "
                       "by a NUL")
            ->type_name("FILE")
            ->excludes(folders);
    app.footer(
        "Columns follow the name in the fixed order full path, size, date, whatever the order of\n"
        "the options. Exit status: 0 listed, 1 some folder or entry could not be read, 2 error.");

    // CLI11 writes help and errors to std::cout/std::cerr; keep them on our descriptors.
    std::ostringstream out, err;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int rc = app.exit(e, out, err);
        int error = 0;
        const std::string o = out.str(), r = err.str();
        // --help or --version that could not be written did not succeed.
        if (!writeAll(outFd, o.data(), o.size(), error)) return writeFailure(errFd, error);
        writeAll(errFd, r.data(), r.size(), error);
        return rc == 0 ? kExitOk : kExitFailure;
    }
    request.show = shows.at(show);
    request.sortByName = options.sort == "name";
    for (const std::string& glob : options.names) request.namePatterns.push_back({glob, false});
    for (const std::string& glob : options.inames) request.namePatterns.push_back({glob, true});
    for (const std::string& glob : options.excludes)
        request.excludePatterns.push_back({glob, false});
    request.followLinks = !options.noFollow;
    options.readFolderList = files0From->count() > 0;
    if (options.folders.empty() && !options.readFolderList) options.folders.push_back(".");
    return std::nullopt;
}

// The folders of --files0-from: `from` ("-": standard input) holds them each
// followed by a NUL, as find -print0 writes them (the last NUL may be missing).
// An empty file holds no folder. 0, or the errno of the failed read.
int readFolderList(const std::string& from, std::vector<std::string>& folders) {
    const int fd = from == "-" ? STDIN_FILENO : open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string all;
    char block[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n > 0) {
            all.append(block, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    if (fd != STDIN_FILENO) ::close(fd);
    if (error != 0) return error;
    for (std::size_t begin = 0; begin < all.size();) {
        std::size_t end = all.find('\0', begin);
        if (end == std::string::npos) end = all.size();
        folders.push_back(all.substr(begin, end - begin));  // "" stays: it names no folder
        begin = end + 1;
    }
    return 0;
}

// "cannot access 'FOLDER': why", the form of every start folder that cannot be used.
void cannotAccess(int errFd, std::string_view typed, int error) {
    std::string text = "cannot access '";
    AppendEscaped(text, typed);
    text += "': ";
    text += error == kCurrentFolderUnknown ? "the current folder cannot be found"
                                           : std::strerror(error);
    message(errFd, text);
}

int run(int argc, const char* const* argv, int outFd, int errFd, const char* timeSeparator,
        std::optional<BufferedFileSink>& sink) {
    Options options;
    if (const std::optional<int> done = parse(argc, argv, outFd, errFd, options)) return *done;
    ListingRequest& request = options.request;
    request.timeSeparator = timeSeparator != nullptr && *timeSeparator ? timeSeparator : ":";

    if (options.readFolderList) {
        if (const int error = readFolderList(options.files0From, options.folders)) {
            std::string text = "cannot read the folder list '";
            AppendEscaped(text, options.files0From);
            text += "': ";
            text += std::strerror(error);
            message(errFd, text);
            return kExitFailure;
        }
    }

    sink.emplace(outFd, request.nulSeparated, interruption ? &interruption->sinkGuard : nullptr);
    if (interruption) {
        const std::lock_guard lock(interruption->sinkGuard);
        interruption->sink = &*sink;
    }
    const std::stop_token stop = interruption ? interruption->stop.get_token() : std::stop_token();
    ReportUnreadable unreadable(errFd);
    int status = kExitOk;
    // The lines the format opens and closes its document with, around every
    // FOLDER's lines: one document (none for the text and NUL-separated forms).
    const std::shared_ptr<const RecordFormat> format = RecordFormatFor(request);
    try {
        for (const std::string& line : format->openingLines()) sink->append(line);
        for (const std::string& typed : options.folders) {
            if (stop.stop_requested()) break;
            const StartFolder start = ResolveStartFolder(typed);
            if (start.error != 0) {
                sink->flush();  // the message comes after the lines of the folders before
                cannotAccess(errFd, typed, start.error);
                status = kExitFailure;
                continue;
            }
            // Walk the folder the full paths are built on, found by text.
            request.folder = start.path;
            const int before = unreadable.count();
            ListFolder(request, *sink,
                       {.observer = &unreadable, .limits = options.limits, .stop = stop});
            if (unreadable.count() > before) status = std::max(status, kExitSomeFolderUnreadable);
        }
        for (const std::string& line : format->closingLines()) sink->append(line);
        sink->flush();
    } catch (const WriteError& e) {
        return writeFailure(errFd, e.error);
    }
    if (stop.stop_requested()) return 128 + interruption->signal;
    return status;
}

}  // namespace

void StopOnSignals() {
    if (interruption) return;
    Interruption* made = nullptr;
    try {
        made = new Interruption;
    } catch (const std::bad_alloc&) {
        return;  // the signals end the process as before
    }
    sigemptyset(&made->signals);
    sigaddset(&made->signals, SIGINT);
    sigaddset(&made->signals, SIGTERM);
    // Blocked in every thread (the walk's inherit the mask): only sigwait takes them.
    if (pthread_sigmask(SIG_BLOCK, &made->signals, nullptr) != 0) {
        delete made;
        return;
    }
    interruption = made;
    try {
        // Small: an 8 MiB default stack would cost a listing under an address-space
        // limit more than the listing itself.
        WorkerThread(waitForSignals).detach();
    } catch (const std::exception&) {
        // No thread for it: the signals end the process as before.
        pthread_sigmask(SIG_UNBLOCK, &made->signals, nullptr);
        interruption = nullptr;
        delete made;
    }
}

int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator) noexcept {
    std::optional<BufferedFileSink> sink;
    // The signal thread must not touch the sink once it is gone.
    struct Ended {
        ~Ended() {
            if (!interruption) return;
            interruption->runEnded = true;
            const std::lock_guard lock(interruption->sinkGuard);
            interruption->sink = nullptr;
        }
    };
    const char* failure = nullptr;
    char detail[256] = "";
    try {
        const Ended ended;
        return run(argc, argv, outFd, errFd, timeSeparator, sink);
    } catch (const std::bad_alloc&) {
        failure = "out of memory";
    } catch (const std::exception& e) {
        std::strncat(detail, e.what(), sizeof detail - 1);
        failure = detail;
    } catch (...) {
        failure = "unexpected failure";
    }
    // The lines made before the failure are written; then why it ended.
    if (sink) {
        try {
            sink->flush();
        } catch (const WriteError& e) {
            writeFailure(errFd, e.error);
        }
    }
    message(errFd, failure);
    return kExitFailure;
}

}  // namespace tavrin
