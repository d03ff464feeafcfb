#include "cli/ListCommand.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lister/ListFolder.h"
#include "lister/Paths.h"
#include "tavrin/version.h"

namespace tavrin {
namespace {

constexpr char kProgram[] = "tavrin-list";

struct WriteError {
    int error;
};

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Lines go out through one large buffer: a write per line would cost more than
// the walk itself on big trees.
class BufferedFileSink final : public LineSink {
  public:
    explicit BufferedFileSink(int fd) : fd_(fd) { buffer_.reserve(kCapacity); }

    void append(std::string_view line) override {
        if (buffer_.size() + line.size() + 1 > kCapacity) flush();
        if (line.size() + 1 > kCapacity) {
            write(line.data(), line.size());
            write("\n", 1);
            return;
        }
        buffer_.append(line);
        buffer_.push_back('\n');
    }

    void flush() {
        if (buffer_.empty()) return;
        write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kCapacity = 1 << 20;

    void write(const char* data, std::size_t size) {
        int error = 0;
        if (!writeAll(fd_, data, size, error)) throw WriteError{error};
    }

    int fd_;
    std::string buffer_;
};

void message(int errFd, std::string_view text) {
    std::string out = std::string(kProgram) + ": ";
    out.append(text);
    out.push_back('\n');
    int ignored = 0;
    writeAll(errFd, out.data(), out.size(), ignored);
}

// The exit status after standard output could not be written.
int writeFailure(int errFd, int error) {
    // A reader that went away (| head) is not an error to report, as with find.
    if (error == EPIPE) return 128 + SIGPIPE;
    message(errFd, std::string("write error: ") + std::strerror(error));
    return kExitFailure;
}

class ReportUnreadable final : public WalkObserver {
  public:
    explicit ReportUnreadable(int errFd) : errFd_(errFd) {}

    void cannotRead(std::string_view folder, int error) override {
        ++count_;
        std::string text = "cannot read folder '";
        AppendEscaped(text, folder);  // a name with a newline must not forge a second message
        text += "': ";
        text += std::strerror(error);
        message(errFd_, text);
    }

    int count() const { return count_; }

  private:
    int errFd_;
    int count_ = 0;
};

}  // namespace

int RunListCommand(int argc, const char* const* argv, int outFd, int errFd,
                   const char* timeSeparator) {
    CLI::App app{"Lists the contents of a folder, one line per entry, with TAB-separated columns.",
                 kProgram};
    app.set_version_flag("--version", std::string(kProgram) + " " + kVersion);

    ListingRequest request;
    const std::map<std::string, ShowMode> shows{{"files", kShowFiles},
                                                {"folders", kShowFolders},
                                                {"both", kShowFilesAndFolders},
                                                {"none", kShowNothing}};
    std::string show = "files";
    app.add_option("--show", show, "Entries to list")
        ->check(CLI::IsMember({"files", "folders", "both", "none"}))
        ->type_name("WHAT")
        ->capture_default_str();
    app.add_flag("-r,--recursive", request.scanSubFolders,
                 "Also list every sub-folder, depth first");
    app.add_flag("--full-path", request.columns.fullPath, "Add the full path column");
    app.add_flag("--size", request.columns.size, "Add the size column (bytes; \"-\" for folders)");
    app.add_flag("--date", request.columns.date, "Add the modification date column (local time)");
    app.add_option("FOLDER", request.folder, "The folder to list")->required();
    app.footer(
        "Columns follow the name in the fixed order full path, size, date, whatever the order of\n"
        "the options. Exit status: 0 listed, 1 some folder could not be read, 2 error.");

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
    if (request.folder.empty()) {
        message(errFd, "Please choose a folder first.");
        return kExitFailure;
    }
    if (!FolderExists(request.folder)) {
        std::string text = "Unable to locate the selected directory! (";
        AppendEscaped(text, request.folder);
        text += ")";
        message(errFd, text);
        return kExitFailure;
    }
    request.timeSeparator = timeSeparator != nullptr && *timeSeparator ? timeSeparator : ":";

    BufferedFileSink sink(outFd);
    ReportUnreadable unreadable(errFd);
    try {
        ListFolder(request, sink, &unreadable);
        sink.flush();
    } catch (const WriteError& e) {
        return writeFailure(errFd, e.error);
    }
    return unreadable.count() > 0 ? kExitSomeFolderUnreadable : kExitOk;
}

}  // namespace tavrin
