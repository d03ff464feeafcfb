#include "window/commands/SaveContent.h"

#include <cerrno>
#include <string>
#include <utility>

#include "lister/format/RecordFormat.h"
#include "lister/walk/ListFolder.h"

namespace tavrin {
namespace {

constexpr std::size_t kWriteBytes = 1024 * 1024;
// Lines between two looks at the stop token and two counts of progress.
constexpr qsizetype kLinesBetweenLooks = 4096;

// Lines gathered into large writes; a failed write is kept and ends the rest.
class BlockWriter {
  public:
    BlockWriter(int fd, JobProgress* progress) : fd_(fd), progress_(progress) {
        buffer_.reserve(kWriteBytes);
    }

    void add(std::string_view line, std::string_view end) {
        if (error_ != 0) return;
        if (buffer_.size() + line.size() + end.size() > kWriteBytes && !buffer_.empty()) flush();
        buffer_.append(line);
        buffer_.append(end);
    }
    void flush() {
        if (error_ == 0 && !buffer_.empty())
            error_ = WriteAllBytes(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    void counted(qint64 units) {
        if (progress_) progress_->done.store(units, std::memory_order_relaxed);
    }
    int error() const { return error_; }
    void fail(int error) {
        if (error_ == 0) error_ = error;
    }

  private:
    int fd_;
    JobProgress* progress_;
    std::string buffer_;
    int error_ = 0;
};

// The records of a walk into the file, as tavrin-list's sink writes them.
class FileRecordSink final : public LineSink {
  public:
    FileRecordSink(BlockWriter& out, std::string_view end, qint64 limit, std::stop_source& stop)
        : out_(out), end_(end), limit_(limit), stop_(stop) {}

    void append(std::string_view line) override {
        if (limit_ >= 0 && given_ >= limit_) return;
        out_.add(line, end_);
        ++given_;
        if (given_ % kLinesBetweenLooks == 0) out_.counted(given_);
        // A failed write or the limit reached ends the walk between two entries.
        if (out_.error() != 0 || (limit_ >= 0 && given_ >= limit_)) stop_.request_stop();
    }
    qint64 given() const { return given_; }

  private:
    BlockWriter& out_;
    std::string_view end_;
    qint64 limit_;
    std::stop_source& stop_;
    qint64 given_ = 0;
};

}  // namespace

int WriteLines(int fd, const LineStore& lines, JobProgress* progress, const std::stop_token& stop) {
    if (progress) progress->total.store(lines.lineCount(), std::memory_order_relaxed);
    BlockWriter out(fd, progress);
    qsizetype written = 0;
    lines.forEachRun(0, lines.lineCount(), [&](const LineStore::LineRun& run) {
        for (qsizetype i = 0; i < run.lineCount; ++i) {
            out.add(run.line(i), "\n");
            if (++written % kLinesBetweenLooks == 0) {
                out.counted(written);
                if (stop.stop_requested()) out.fail(ECANCELED);
            }
            if (out.error() != 0) return false;
        }
        return true;
    });
    if (stop.stop_requested()) out.fail(ECANCELED);
    out.flush();
    out.counted(written);
    return out.error();
}

int WriteWalkedListing(int fd, const ListingRequest& request, qint64 limit, JobProgress* progress,
                       const std::stop_token& stop) {
    if (progress) progress->total.store(limit >= 0 ? limit : 0, std::memory_order_relaxed);
    BlockWriter out(fd, progress);
    // The walk stops when the save is cancelled, a write fails or the limit is met.
    std::stop_source walkStop;
    const std::stop_callback cancel(stop, [&walkStop] { walkStop.request_stop(); });
    // As tavrin-list writes a document: its format's opening lines, the records,
    // its closing lines, each ended as the sink ends the format's lines.
    const std::string_view end = request.nulSeparated ? std::string_view() : "\n";
    const std::shared_ptr<const RecordFormat> format = RecordFormatFor(request);
    for (const std::string& line : format->openingLines()) out.add(line, end);
    FileRecordSink sink(out, end, limit, walkStop);
    ListFolder(request, sink, {.stop = walkStop.get_token()});
    for (const std::string& line : format->closingLines()) out.add(line, end);
    if (stop.stop_requested()) out.fail(ECANCELED);
    out.flush();
    out.counted(sink.given());
    return out.error();
}

ContentWriter ListingContent(const std::shared_ptr<const ListingToSave>& listing, SaveFormat format,
                             JobProgress* progress, const std::stop_token& stop) {
    // The text form is the lines shown: the lister's own text records.
    if (format == SaveFormat::kText) {
        return [listing, progress, stop](int fd) {
            return WriteLines(fd, listing->lines, progress, stop);
        };
    }
    // Any other record format is made by the lister from the entries themselves
    // (the shown text cannot give back a name's control bytes or backslashes): the
    // listing walked again with its request, as far as the shown one went.
    auto request = std::make_shared<ListingRequest>(listing->request);
    if (!AskForFormat(format, *request)) return [](int) { return ENOTSUP; };
    const qint64 limit = listing->complete ? -1 : listing->lines.lineCount();
    return [request, limit, progress, stop](int fd) {
        return WriteWalkedListing(fd, *request, limit, progress, stop);
    };
}

}  // namespace tavrin
