#include "cli/ListCommand.h"

#include <langinfo.h>
#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <string>

#include "cli/FolderList.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/OutputSink.h"
#include "cli/SignalStop.h"
#include "cli/Translate.h"
#include "lister/format/RecordFormat.h"
#include "lister/fs/Paths.h"
#include "lister/time/TimeSeparator.h"
#include "tavrin/version.h"

namespace tavrin {
namespace {

// A hundred empty names in a row name no folder of any list a program writes (find
// -print0 writes no empty name): the list is a file of zeros (/dev/zero, a sparse or
// padded file), and reading on would only repeat the message of an empty name.
constexpr unsigned long kMostEmptyNamesInARow = 100;

void sayCannotReadList(int errFd, const std::string& from, int error) {
    Say(errFd, Format(_("cannot read the folder list '%s': %s"), Escaped(from).c_str(),
                      std::strerror(error)));
}

// What a run lists each folder with.
struct Listing {
    ListingRequest& request;
    const WalkLimits& limits;
    BufferedFileSink& sink;
    ReportUnreadable& unreadable;
    std::stop_token stop;
    int errFd;

    // Lists the folder `typed` names, as typed; the status of that folder.
    int folder(const std::string& typed) {
        const StartFolder start = ResolveStartFolder(typed);
        if (start.error != 0) {
            sink.flush();  // the message comes after the lines of the folders before
            SayCannotAccess(errFd, typed, start.error);
            return kExitFailure;
        }
        // Walk the folder the full paths are built on, found by text.
        request.folder = start.path;
        const unsigned long long before = unreadable.count();
        ListFolder(request, sink, {.observer = &unreadable, .limits = limits, .stop = stop});
        return unreadable.count() > before ? kExitSomeFolderUnreadable : kExitOk;
    }
};

// Lists each folder of `list` as soon as its name has been read; the worst status.
int listFolderList(Listing& listing, FolderList& list, const std::string& from) {
    std::string name;
    int status = kExitOk;
    unsigned long emptyInARow = 0;
    // What was listed goes out before the command waits for the list's writer.
    const std::function<void()> flush = [&listing] { listing.sink.flush(); };
    while (!listing.stop.stop_requested()) {
        switch (list.next(name, flush, listing.stop)) {
            case FolderList::Item::kEnd:
                return status;
            case FolderList::Item::kFailed:
                listing.sink.flush();
                sayCannotReadList(listing.errFd, from, list.error());
                return kExitFailure;
            case FolderList::Item::kTooLong:
                listing.sink.flush();
                SayNameTooLong(listing.errFd, name);
                status = kExitFailure;
                emptyInARow = 0;
                continue;
            case FolderList::Item::kName:
                break;
        }
        status = std::max(status, listing.folder(name));
        emptyInARow = name.empty() ? emptyInARow + 1 : 0;
        if (emptyInARow == kMostEmptyNamesInARow) {
            Say(listing.errFd,
                Format(ngettext("the folder list '%s' holds %lu empty name in a row; the rest "
                                "of it is not read",
                                "the folder list '%s' holds %lu empty names in a row; the rest "
                                "of it is not read",
                                emptyInARow),
                       Escaped(from).c_str(), emptyInARow));
            return kExitFailure;
        }
    }
    return status;
}

// What a document names as its title: the folders listed, by their full paths
// (resolved by text, as the walk resolves them), or the folder list read.
std::string DocumentTitle(const CommandOptions& options) {
    if (options.folderList) return *options.folderList;
    std::string title;
    for (const std::string& typed : options.folders) {
        if (!title.empty()) title += ", ";
        const std::string normalized = NormalizeFolderPath(typed);
        title += normalized.empty() ? "/" : FullPathOf(normalized);
    }
    return title;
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
    // Of the readable sizes, as ls writes them in the locale.
    const char* const point = nl_langinfo(RADIXCHAR);
    request.decimalPoint = point != nullptr && *point != '\0' ? point : ".";

    // Opened first: a list that cannot be opened ends the run before it begins.
    std::optional<FolderList> list;
    if (options.folderList) {
        list.emplace(*options.folderList);
        if (list->error() != 0) {
            sayCannotReadList(errFd, *options.folderList, list->error());
            return kExitFailure;
        }
    }

    // Made once here: its document start and end and its line end; the walks make
    // their own from the same request.
    const std::shared_ptr<const RecordFormat> format = RecordFormatFor(request);
    sink.emplace(outFd, format->lineEnd(), SignalSinkGuard());
    SetSignalSink(&*sink);
    ReportUnreadable unreadable(errFd);
    Listing listing{request, options.limits, *sink, unreadable, SignalStopToken(), errFd};
    const std::stop_token& stop = listing.stop;
    int status = kExitOk;
    try {
        // One document around every FOLDER's lines (a header line, a table's head
        // and foot; nothing for the plain text).
        sink->appendBytes(format->documentStart(DocumentTitle(options)));
        if (list) status = listFolderList(listing, *list, *options.folderList);
        for (const std::string& typed : options.folders) {
            if (stop.stop_requested()) break;
            status = std::max(status, listing.folder(typed));
        }
        sink->appendBytes(format->documentEnd());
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
