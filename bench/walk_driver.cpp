// Lists a folder like `tavrin-list --show both --recursive` with a chosen number of
// walk threads, for timing the walker alone: bench_walk [-j N] [--all] FOLDER.
// "--all" adds the full-path, size and date columns. Lines go to standard output.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lister/walk/ListFolder.h"

namespace {

class BufferedOut final : public tavrin::LineSink {
  public:
    ~BufferedOut() override { flush(); }
    void append(std::string_view line) override {
        buffer_.append(line);
        buffer_.push_back('\n');
        if (buffer_.size() >= (1u << 20)) flush();
    }
    void flush() {
        std::size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = write(1, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) std::exit(2);
            done += static_cast<std::size_t>(n);
        }
        buffer_.clear();
    }

  private:
    std::string buffer_;
};

class Unreadable final : public tavrin::WalkObserver {
  public:
    void cannotRead(std::string_view, int) override { ++count; }
    void cannotExamine(std::string_view, int) override { ++count; }
    int count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    tavrin::ListingRequest request;
    request.show = tavrin::kShowFilesAndFolders;
    request.scanSubFolders = true;
    tavrin::WalkLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-j" && i + 1 < argc) {
            limits.threads = std::atoi(argv[++i]);
        } else if (arg == "--all") {
            request.columns = tavrin::ColumnsOf({true, true, true});
        } else {
            request.folder = arg;
        }
    }
    if (request.folder.empty()) {
        std::fprintf(stderr, "usage: bench_walk [-j N] [--all] FOLDER\n");
        return 2;
    }
    BufferedOut out;
    Unreadable unreadable;
    tavrin::ListFolder(request, out, {.observer = &unreadable, .limits = limits});
    out.flush();
    return unreadable.count == 0 ? 0 : 1;
}
