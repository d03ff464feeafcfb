#include "tests/faults/FaultSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "lister/format/Escape.h"
#include "lister/fs/EntryEnumeration.h"
#include "tests/support/TestTree.h"

#ifndef TAVRIN_LIST_PROGRAM
#error "TAVRIN_LIST_PROGRAM must name the tavrin-list program under test"
#endif

namespace tavrin::faults {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

int ShellStatus(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// Writes a walk's lines to the child's output as it goes, in large pieces. A walk
// that does not end (a loop) would fill memory long before the watchdog: past a
// generous size it is stopped as one.
class SerializingSink final : public LineSink {
  public:
    explicit SerializingSink(int fd) : fd_(fd) {}
    void append(std::string_view line) override {
        written_ += line.size() + 2;
        if (written_ > kMaxBytes) {
            throw std::length_error("the walk gave over 64 MiB of lines: it does not end");
        }
        buffer_.push_back('L');
        buffer_.append(line);
        buffer_.push_back('\n');
        if (buffer_.size() > (1u << 20)) flush();
    }
    void raw(std::string_view text) { buffer_.append(text); }
    void flush() {
        WriteAll(fd_, buffer_);
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;
    int fd_;
    std::string buffer_;
    std::size_t written_ = 0;
};

class SerializingObserver final : public WalkObserver {
  public:
    explicit SerializingObserver(SerializingSink& sink) : sink_(sink) {}
    void cannotRead(std::string_view folder, int error) override { say('R', folder, error); }
    void cannotExamine(std::string_view entry, int error) override { say('A', entry, error); }

  private:
    void say(char kind, std::string_view path, int error) {
        std::string text = kind + std::to_string(error) + "\t";
        AppendEscaped(text, path);
        text.push_back('\n');
        sink_.raw(text);
    }

    SerializingSink& sink_;
};

}  // namespace

void WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string ReadWholeFile(int fd) {
    std::string text;
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("pread");
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

MemoryFile::MemoryFile() : fd_(memfd_create("tavrin-faults", MFD_CLOEXEC)) {
    if (fd_ < 0) fail("memfd_create");
}

MemoryFile::~MemoryFile() { ::close(fd_); }

std::string DescribeStatus(int status) {
    if (status > 128) {
        return "signal " + std::to_string(status - 128) + " (" + strsignal(status - 128) + ")";
    }
    return "exit " + std::to_string(status);
}

ChildOutcome RunInChild(const ChildSetup& setup, const std::function<void(int outFd)>& body) {
    MemoryFile out;
    const auto run = [&]() -> int {
        if (setup.openFileLimit) {
            const rlimit limit{*setup.openFileLimit, *setup.openFileLimit};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 4;
        }
        alarm(setup.watchdogSeconds);
        try {
            body(out.fd());
        } catch (const std::exception& e) {
            std::string text = "\nexception: ";
            text += e.what();
            // The status tells the test what happened; the text is only a help, so a
            // failed write of it changes nothing.
            [[maybe_unused]] const ssize_t written = ::write(out.fd(), text.data(), text.size());
            return 3;
        }
        return 0;
    };

    ChildOutcome outcome;
    if (setup.unprivileged) {
        outcome.status = test::RunUnprivileged(run);
    } else {
        const pid_t pid = fork();
        if (pid < 0) fail("fork");
        if (pid == 0) _exit(run());
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        outcome.status = ShellStatus(raw);
    }
    outcome.output = out.contents();
    return outcome;
}

WalkOutcome WalkInChild(const ListingRequest& request, const ChildSetup& setup, WalkLimits limits) {
    return WalkInChild(setup, [&](LineSink& sink, WalkObserver& observer) {
        PosixEnumeration enumeration;
        ListFolder(request, sink,
                   {.enumeration = &enumeration, .observer = &observer, .limits = limits});
    });
}

WalkOutcome WalkInChild(const ChildSetup& setup, const WalkBody& walk) {
    const ChildOutcome child = RunInChild(setup, [&](int fd) {
        SerializingSink sink(fd);
        SerializingObserver observer(sink);
        walk(sink, observer);
        sink.raw("E\n");
        sink.flush();
    });

    WalkOutcome outcome;
    outcome.status = child.status;
    bool ended = false;
    std::string_view rest = child.output;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view record = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (record.empty()) continue;
        if (record[0] == 'L') {
            outcome.lines.emplace_back(record.substr(1));
        } else if (record[0] == 'R' || record[0] == 'A') {
            const std::size_t tab = record.find('\t');
            outcome.reports.push_back({std::string(record.substr(tab + 1)),
                                       std::atoi(std::string(record.substr(1, tab - 1)).c_str()),
                                       record[0] == 'A'});
        } else if (record == "E") {
            ended = true;
        } else {
            outcome.diagnostics.append(record).push_back('\n');
        }
    }
    // A body that returned without its end mark did not finish the walk.
    if (outcome.status == 0 && !ended) outcome.status = 5;
    return outcome;
}

ListingRequest WalkWithPathAndSize(const std::string& folder) {
    ListingRequest request;
    request.folder = folder;
    request.show = kShowFilesAndFolders;
    request.scanSubFolders = true;
    SwitchColumn(request.columns, Column::kPath, true);
    SwitchColumn(request.columns, Column::kSize, true);
    return request;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

std::string ExpectedLine(const std::string& root, std::string_view item) {
    std::string_view path = item;
    std::string_view size = "-";
    if (const std::size_t bar = item.find('|'); bar != std::string_view::npos) {
        path = item.substr(0, bar);
        size = item.substr(bar + 1);
    }
    const bool folder = !path.empty() && path.back() == '/';
    if (folder) path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string line(name);
    if (folder) line.push_back('/');
    line += "\t" + root + "/" + std::string(path) + "\t" + std::string(size);
    return line;
}

std::pair<std::vector<std::string>, std::vector<std::string>> Comparable(
    std::vector<std::string> actual, std::vector<std::string> expected) {
    for (std::string& line : actual) {
        const std::size_t lastTab = line.rfind('\t');
        if (lastTab == std::string::npos) continue;
        const std::string masked = line.substr(0, lastTab + 1) + "*";
        if (std::find(expected.begin(), expected.end(), masked) != expected.end()) line = masked;
    }
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    return {std::move(actual), std::move(expected)};
}

std::string ListProgramPath() { return TAVRIN_LIST_PROGRAM; }

ProgramRun ListRun(std::vector<std::string> arguments) {
    ProgramRun run;
    run.program = ListProgramPath();
    run.arguments = std::move(arguments);
    return run;
}

}  // namespace tavrin::faults
