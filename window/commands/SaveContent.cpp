#include "window/commands/SaveContent.h"

#include <cerrno>
#include <string>
#include <utility>

#include "lister/format/RecordFormat.h"
#include "lister/fs/Paths.h"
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

// Every line of `lines`, each followed by `end`, counted; ECANCELED once `stop` is
// asked. Flushed at the end.
void addLines(BlockWriter& out, const LineStore& lines, std::string_view end,
              const std::stop_token& stop) {
    qsizetype written = 0;
    lines.forEachRun(0, lines.lineCount(), [&](const LineStore::LineRun& run) {
        for (qsizetype i = 0; i < run.lineCount; ++i) {
            out.add(run.line(i), end);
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
}

}  // namespace

int WriteLines(int fd, const LineStore& lines, JobProgress* progress, const std::stop_token& stop) {
    if (progress) progress->total.store(lines.lineCount(), std::memory_order_relaxed);
    BlockWriter out(fd, progress);
    addLines(out, lines, "\n", stop);
    return out.error();
}

std::string DocumentTitleOf(const ListingRequest& request) {
    // As tavrin-list names a FOLDER it lists.
    const std::string normalized = NormalizeFolderPath(request.folder);
    return normalized.empty() ? "/" : FullPathOf(normalized);
}

int WriteShownListing(int fd, const LineStore& lines, const ListingRequest& request,
                      JobProgress* progress, const std::stop_token& stop) {
    if (progress) progress->total.store(lines.lineCount(), std::memory_order_relaxed);
    BlockWriter out(fd, progress);
    // As tavrin-list writes a document: its start (a header line when asked), the
    // records each with its line end, its end.
    const std::shared_ptr<const RecordFormat> format = RecordFormatFor(request);
    out.add(format->documentStart(DocumentTitleOf(request)), {});
    addLines(out, lines, format->lineEnd(), stop);
    if (out.error() == 0) {
        out.add(format->documentEnd(), {});
        out.flush();
    }
    return out.error();
}

int WriteWalkedListing(int fd, const ListingRequest& request, qint64 limit, JobProgress* progress,
                       const std::stop_token& stop) {
    if (progress) progress->total.store(limit >= 0 ? limit : 0, std::memory_order_relaxed);
    BlockWriter out(fd, progress);
    // The walk stops when the save is cancelled, a write fails or the limit is met.
    std::stop_source walkStop;
    const std::stop_callback cancel(stop, [&walkStop] { walkStop.request_stop(); });
    const std::shared_ptr<const RecordFormat> format = RecordFormatFor(request);
    out.add(format->documentStart(DocumentTitleOf(request)), {});
    FileRecordSink sink(out, format->lineEnd(), limit, walkStop);
    ListFolder(request, sink, {.stop = walkStop.get_token()});
    out.add(format->documentEnd(), {});
    if (stop.stop_requested()) out.fail(ECANCELED);
    out.flush();
    out.counted(sink.given());
    return out.error();
}

ContentWriter ListingContent(const std::shared_ptr<const ListingToSave>& listing, SaveFormat format,
                             JobProgress* progress, const std::stop_token& stop) {
    // The text form is the lines shown: the lister's own text records, within the
    // document its request asks for (a header line).
    if (format == SaveFormat::kText) {
        return [listing, progress, stop](int fd) {
            return WriteShownListing(fd, listing->lines, listing->request, progress, stop);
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
