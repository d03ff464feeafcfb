#include "cli/ListCommand.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/OutputSink.h"
#include "cli/SignalStop.h"
#include "cli/Translate.h"
#include "lister/Paths.h"
#include "lister/TimeSeparator.h"
#include "tavrin/version.h"

namespace tavrin {
namespace {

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

// Writes the help or the version; a text that could not be written did not succeed.
int writeAnswer(int outFd, int errFd, const std::string& text) {
    int error = 0;
    if (!WriteAll(outFd, text.data(), text.size(), error)) return SayWriteFailure(errFd, error);
    return kExitOk;
}

int run(int argc, const char* const* argv, int outFd, int errFd, const char* timeSeparator,
        std::optional<BufferedFileSink>& sink) {
    CommandOptions options;
    try {
        options = ParseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        SayUsage(errFd, error);
        return kExitFailure;
    }
    switch (options.action) {
        case CommandOptions::Action::kHelp:
            return writeAnswer(outFd, errFd, HelpText());
        case CommandOptions::Action::kVersion:
            return writeAnswer(outFd, errFd, std::string(kProgram) + " " + kVersion + "\n");
        case CommandOptions::Action::kList:
            break;
    }
    ListingRequest& request = options.request;
    request.timeSeparator = timeSeparator != nullptr && *timeSeparator ? timeSeparator : ":";

    if (options.folderList) {
        if (const int error = readFolderList(*options.folderList, options.folders)) {
            Say(errFd, Format(_("cannot read the folder list '%s': %s"),
                              Escaped(*options.folderList).c_str(), std::strerror(error)));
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
                SayCannotAccess(errFd, typed, start.error);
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
        return SayWriteFailure(errFd, e.error);
    }
    if (stop.stop_requested()) return 128 + CaughtSignal();
    return status;
}

}  // namespace

int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator) noexcept {
    // Looked up first, while memory is still there: the catalogue stays mapped, so
    // the text can be said when nothing more can be had.
    const char* const outOfMemory = _("out of memory");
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
        failure = outOfMemory;
    } catch (const std::exception& e) {
        std::strncat(detail, e.what(), sizeof detail - 1);
        failure = detail;
    } catch (...) {
        failure = _("unexpected failure");
    }
    // The lines made before the failure are written; then why it ended.
    if (sink) {
        try {
            sink->flush();
        } catch (const WriteError& e) {
            SayWriteFailure(errFd, e.error);
        }
    }
    Say(errFd, failure);
    return kExitFailure;
}

int RunListProgram(int argc, char** argv) noexcept {
    // Die quietly on a closed pipe, like other listing tools, even when started
    // with SIGPIPE ignored.
    std::signal(SIGPIPE, SIG_DFL);
    std::setlocale(LC_ALL, "");
    OpenCatalogue();
#ifdef M_ARENA_MAX
    // The walk's threads hand their lines to the writer, which frees them: an arena
    // per thread would only hold on to freed memory (a third of the peak at 3M
    // entries), and one shared arena costs nothing measurable here.
    mallopt(M_ARENA_MAX, 1);
#endif
    std::string separator = ":";
    try {
        // In the locale's own character set, like the names the terminal shows.
        separator = ReadLocaleTimeSeparator();
    } catch (const std::bad_alloc&) {
        // ":" then; the command itself reports memory running out.
    }
    StopOnSignals();
    return RunListCommand(argc, argv, 1, 2, separator.c_str());
}

}  // namespace tavrin
