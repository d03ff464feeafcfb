#include "cli/ListCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/OutputSink.h"
#include "cli/SignalStop.h"
#include "lister/ListFolder.h"
#include "lister/Paths.h"
#include "tavrin/version.h"

namespace tavrin {
namespace {

constexpr char kProgram[] = "tavrin-list";
constexpr int kMaxThreads = 256;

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
        WriteAll(errFd, line, prefix + text.size() + 1, ignored);
        return;
    }
    WriteAll(errFd, kProgram, sizeof kProgram - 1, ignored);
    WriteAll(errFd, ": ", 2, ignored);
    WriteAll(errFd, text.data(), text.size(), ignored);
    WriteAll(errFd, "\n", 1, ignored);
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
        if (!WriteAll(outFd, o.data(), o.size(), error)) return writeFailure(errFd, error);
        WriteAll(errFd, r.data(), r.size(), error);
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

    sink.emplace(outFd, request.nulSeparated, SignalSinkGuard());
    SetSignalSink(&*sink);
    const std::stop_token stop = SignalStopToken();
    ReportUnreadable unreadable(errFd);
    int status = kExitOk;
    try {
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
        sink->flush();
    } catch (const WriteError& e) {
        return writeFailure(errFd, e.error);
    }
    if (stop.stop_requested()) return 128 + CaughtSignal();
    return status;
}

}  // namespace

int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator) noexcept {
    std::optional<BufferedFileSink> sink;
    // The signal thread must not touch the sink once it is gone.
    struct Ended {
        ~Ended() { SignalRunEnded(); }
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
