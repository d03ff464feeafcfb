#include "window/model/LineStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace tavrin {
namespace {

constexpr qsizetype kHugePage = 2 * 1024 * 1024;

// Grows a vector geometrically before a push_back, so that the push_back cannot throw
// after other state has already changed.
template <typename T>
void makeRoomForOne(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(64, v.capacity() * 2));
}

// Whether no byte is above 0x7F; eight bytes at a time, as this runs for every line.
bool isAsciiBytes(std::string_view bytes) {
    std::uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        seen |= word;
    }
    for (; i < bytes.size(); ++i) seen |= static_cast<unsigned char>(bytes[i]);
    return (seen & 0x8080808080808080ULL) == 0;
}

QByteArrayView viewOf(std::string_view bytes) {
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// UTF-16 length of a line that holds bytes above 0x7F, as QString::fromUtf8 decodes it.
qsizetype decodedLength(std::string_view bytes) {
    if (!viewOf(bytes).isValidUtf8()) return QString::fromUtf8(viewOf(bytes)).size();
    qsizetype length = 0;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte & 0xC0) != 0x80) ++length;  // a lead byte starts one code point...
        if (byte >= 0xF0) ++length;           // ...which needs a surrogate pair above U+FFFF
    }
    return length;
}

// A chunk's bytes. A chunk of whole huge pages is mapped on its own, aligned, so
// that it holds no more address space than it uses: an aligned malloc keeps up to a
// huge page in front of the block, and keeps it when the block is trimmed, which
// under a limit on address space (a chunk per hand-over) ends a listing early.
// Anything else comes from malloc.
class ChunkBytes {
  public:
    explicit ChunkBytes(std::size_t bytes) {
        if (bytes >= std::size_t(kHugePage) && bytes % std::size_t(kHugePage) == 0) {
            const std::size_t reserved = bytes + std::size_t(kHugePage);
            void* mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE,
                                  // cppcheck-suppress invalidFunctionArg ; fd -1: MAP_ANONYMOUS
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) {
                const auto start = reinterpret_cast<std::uintptr_t>(mapped);
                const std::uintptr_t aligned =
                    (start + std::uintptr_t(kHugePage) - 1) & ~(std::uintptr_t(kHugePage) - 1);
                if (aligned > start) ::munmap(mapped, aligned - start);
                const std::uintptr_t end = aligned + bytes;
                // The addresses are computed as integers to round them to huge
                // pages; they stay inside the mapping just made.
                if (start + reserved > end)
                    ::munmap(reinterpret_cast<void*>(end),  // NOLINT(performance-no-int-to-ptr)
                             start + reserved - end);
                data_ = reinterpret_cast<char*>(aligned);  // NOLINT(performance-no-int-to-ptr)
                mapped_ = bytes;
                // Whole huge pages where they can be had: filling a chunk then takes
                // one page fault instead of 512.
                ::madvise(data_, bytes, MADV_HUGEPAGE);
                return;
            }
        }
        data_ = static_cast<char*>(std::malloc(bytes));
        if (data_ == nullptr) throw std::bad_alloc();
    }
    ~ChunkBytes() {
        if (mapped_ > 0) {
            ::munmap(data_, mapped_);
        } else {
            std::free(data_);
        }
    }
    ChunkBytes(const ChunkBytes&) = delete;
    ChunkBytes& operator=(const ChunkBytes&) = delete;

    char* get() const { return data_; }

    // Gives back what lies past the first `used` bytes (whole pages of a mapped
    // chunk), the bytes staying where they are; false when nothing was given back.
    bool shrink(std::size_t used) noexcept {
        if (mapped_ > 0) {
            static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
            const std::size_t kept = (std::max<std::size_t>(used, 1) + page - 1) / page * page;
            if (kept >= mapped_ || ::munmap(data_ + kept, mapped_ - kept) != 0) return false;
            mapped_ = kept;
            return true;
        }
        void* smaller = std::realloc(data_, used);  // glibc shrinks in place
        if (smaller == nullptr) return false;
        data_ = static_cast<char*>(smaller);
        return true;
    }

  private:
    char* data_ = nullptr;
    std::size_t mapped_ = 0;  // the length of our own mapping; 0: from malloc
};

}  // namespace

struct LineStore::Chunk {
    struct NonAscii {
        std::uint32_t line;             // within the chunk
        qsizetype cumulativeShortfall;  // of the chunk's lines up to and including it
    };

    explicit Chunk(qsizetype bytes) : data(std::size_t(bytes)), capacity(bytes) {}

    // Gives back the unused end of a chunk that will not grow any more.
    void trim() noexcept {
        if (size == capacity || size == 0) return;
        if (data.shrink(static_cast<std::size_t>(size))) capacity = size;
    }

    qsizetype start(std::size_t local) const { return local == 0 ? 0 : ends[local - 1]; }
    std::string_view line(std::size_t local) const {
        const qsizetype from = start(local);
        return {data.get() + from, static_cast<std::size_t>(ends[local] - from)};
    }
    const NonAscii* nonAsciiEntry(std::size_t local) const {
        const auto it = std::lower_bound(
            nonAscii.begin(), nonAscii.end(), local,
            [](const NonAscii& entry, std::size_t value) { return entry.line < value; });
        return it != nonAscii.end() && it->line == local ? &*it : nullptr;
    }
    qsizetype shortfallBefore(std::size_t local) const {
        const auto it = std::lower_bound(
            nonAscii.begin(), nonAscii.end(), local,
            [](const NonAscii& entry, std::size_t value) { return entry.line < value; });
        return it == nonAscii.begin() ? 0 : std::prev(it)->cumulativeShortfall;
    }

    ChunkBytes data;
    qsizetype size = 0;
    qsizetype capacity = 0;
    std::vector<std::uint32_t> ends;  // end offset of each line within `data`
    std::vector<NonAscii> nonAscii;
    qsizetype shortfall = 0;
};

LineStore::LineStore(qsizetype chunkBytes) : chunkBytes_(std::max<qsizetype>(1, chunkBytes)) {}
LineStore::LineStore(LineStore&&) noexcept = default;
LineStore& LineStore::operator=(LineStore&&) noexcept = default;
LineStore::~LineStore() = default;

LineStore::Room LineStore::MakeRoom(qsizetype bytes) {
    Room room;
    room.chunk_ = std::make_shared<Chunk>(std::max<qsizetype>(1, bytes));
    // Written once, so that the page faults (and the kernel's clearing of the pages)
    // happen here and not on the thread that fills the chunk.
    std::memset(room.chunk_->data.get(), 0, static_cast<std::size_t>(room.chunk_->capacity));
    return room;
}

void LineStore::addRoom(Room room) {
    if (room) rooms_.push_back(std::move(room));
}

LineStore::Chunk& LineStore::writableTail(qsizetype lineBytes) {
    if (tailOpen_ && !chunks_.empty()) {
        Chunk& tail = *chunks_.back().chunk;
        if (tail.size + lineBytes <= tail.capacity) return tail;
    }
    const bool roomFits = !rooms_.empty() && rooms_.front().chunk_->capacity >= lineBytes;
    auto fresh = roomFits ? rooms_.front().chunk_
                          : std::make_shared<Chunk>(std::max(chunkBytes_, lineBytes));
    makeRoomForOne(chunks_);
    if (roomFits) rooms_.erase(rooms_.begin());
    if (tailOpen_ && !chunks_.empty()) chunks_.back().chunk->trim();
    chunks_.push_back({std::move(fresh), lineCount_, byteCount_, shortfall_});
    tailOpen_ = true;
    return *chunks_.back().chunk;
}

void LineStore::append(std::string_view line) {
    // Chunk offsets are 32-bit; no listing line comes near that.
    if (line.size() >= std::size_t{1} << 31) throw std::length_error("line too long");
    const auto size = static_cast<qsizetype>(line.size());
    const bool ascii = isAsciiBytes(line);
    const qsizetype shortfall = ascii ? 0 : size - decodedLength(line);

    // Everything that can throw comes before the first change of a line count.
    Chunk& chunk = writableTail(size);
    makeRoomForOne(chunk.ends);
    if (!ascii) makeRoomForOne(chunk.nonAscii);

    if (size > 0) std::memcpy(chunk.data.get() + chunk.size, line.data(), line.size());
    chunk.size += size;
    chunk.ends.push_back(static_cast<std::uint32_t>(chunk.size));
    if (!ascii) {
        chunk.shortfall += shortfall;
        chunk.nonAscii.push_back(
            {static_cast<std::uint32_t>(chunk.ends.size() - 1), chunk.shortfall});
        shortfall_ += shortfall;
    }
    ++lineCount_;
    byteCount_ += size;
}

void LineStore::appendAll(LineStore&& other) {
    if (&other == this || other.lineCount_ == 0) {
        if (&other != this) other.clear();
        return;
    }
    chunks_.reserve(chunks_.size() + other.chunks_.size());
    // This store's tail is no longer the last chunk: it will not grow any more.
    if (tailOpen_ && !chunks_.empty()) chunks_.back().chunk->trim();
    for (ChunkRef& ref : other.chunks_) {
        ref.firstLine += lineCount_;
        ref.firstByte += byteCount_;
        ref.shortfallBase += shortfall_;
        chunks_.push_back(std::move(ref));
    }
    lineCount_ += other.lineCount_;
    byteCount_ += other.byteCount_;
    shortfall_ += other.shortfall_;
    tailOpen_ = other.tailOpen_;
    other.chunks_.clear();
    other.clear();
}

LineStore LineStore::share() {
    LineStore copy(chunkBytes_);
    copy.chunks_ = chunks_;
    copy.lineCount_ = lineCount_;
    copy.byteCount_ = byteCount_;
    copy.shortfall_ = shortfall_;
    // The last chunk is now read by two stores: neither may write into it again.
    tailOpen_ = false;
    return copy;
}

void LineStore::clear() noexcept {
    std::vector<ChunkRef>().swap(chunks_);
    tailOpen_ = false;
    lineCount_ = 0;
    byteCount_ = 0;
    shortfall_ = 0;
}

const LineStore::ChunkRef& LineStore::refOf(qsizetype line) const {
    // The last chunk starting at or before `line`: an empty chunk is never that one
    // for a line in range, since the chunk after it starts at the same line.
    const auto it = std::upper_bound(
        chunks_.begin(), chunks_.end(), line,
        [](qsizetype value, const ChunkRef& ref) { return value < ref.firstLine; });
    return *std::prev(it);
}

std::string_view LineStore::lineBytes(qsizetype line) const {
    const ChunkRef& ref = refOf(line);
    return ref.chunk->line(static_cast<std::size_t>(line - ref.firstLine));
}

qsizetype LineStore::lineStart(qsizetype line) const {
    const ChunkRef& ref = refOf(line);
    return ref.firstByte + ref.chunk->start(static_cast<std::size_t>(line - ref.firstLine));
}

qsizetype LineStore::lineEnd(qsizetype line) const {
    const ChunkRef& ref = refOf(line);
    return ref.firstByte + ref.chunk->ends[static_cast<std::size_t>(line - ref.firstLine)];
}

QString LineStore::lineText(qsizetype line) const {
    if (line < 0 || line >= lineCount_) return {};
    return QString::fromUtf8(viewOf(lineBytes(line)));
}

bool LineStore::isAscii(qsizetype line) const {
    const ChunkRef& ref = refOf(line);
    return ref.chunk->nonAsciiEntry(static_cast<std::size_t>(line - ref.firstLine)) == nullptr;
}

bool LineStore::isValidUtf8(qsizetype line) const {
    return isAscii(line) || viewOf(lineBytes(line)).isValidUtf8();
}

qsizetype LineStore::utf16Length(qsizetype line) const {
    const ChunkRef& ref = refOf(line);
    const auto local = static_cast<std::size_t>(line - ref.firstLine);
    const Chunk& chunk = *ref.chunk;
    const qsizetype bytes = chunk.ends[local] - chunk.start(local);
    const Chunk::NonAscii* entry = chunk.nonAsciiEntry(local);
    if (!entry) return bytes;
    return bytes - (entry->cumulativeShortfall - chunk.shortfallBefore(local));
}

qsizetype LineStore::shortfallBefore(qsizetype line) const {
    if (line >= lineCount_) return shortfall_;
    if (line <= 0) return 0;
    const ChunkRef& ref = refOf(line);
    return ref.shortfallBase +
           ref.chunk->shortfallBefore(static_cast<std::size_t>(line - ref.firstLine));
}

void LineStore::forEachLine(const std::function<void(std::string_view)>& use) const {
    for (const ChunkRef& ref : chunks_) {
        const Chunk& chunk = *ref.chunk;
        for (std::size_t local = 0; local < chunk.ends.size(); ++local) use(chunk.line(local));
    }
}

bool LineStore::forEachRun(qsizetype from, qsizetype to,
                           const std::function<bool(const LineRun&)>& use) const {
    from = std::max<qsizetype>(0, from);
    to = std::min(to, lineCount_);
    if (from >= to) return true;
    auto ref = std::prev(
        std::upper_bound(chunks_.begin(), chunks_.end(), from,
                         [](qsizetype value, const ChunkRef& r) { return value < r.firstLine; }));
    for (qsizetype line = from; line < to; ++ref) {
        const Chunk& chunk = *ref->chunk;
        const auto stop = static_cast<std::size_t>(
            std::min(to, ref->firstLine + static_cast<qsizetype>(chunk.ends.size())) -
            ref->firstLine);
        auto local = static_cast<std::size_t>(line - ref->firstLine);
        auto nonAscii = std::lower_bound(
            chunk.nonAscii.begin(), chunk.nonAscii.end(), local,
            [](const Chunk::NonAscii& entry, std::size_t value) { return entry.line < value; });
        while (local < stop) {
            LineRun run;
            run.firstLine = ref->firstLine + static_cast<qsizetype>(local);
            run.base = static_cast<std::uint32_t>(chunk.start(local));
            run.bytes = chunk.data.get() + run.base;
            run.ends = chunk.ends.data() + local;
            if (nonAscii != chunk.nonAscii.end() && nonAscii->line == local) {
                run.ascii = false;
                run.lineCount = 1;
                ++nonAscii;
            } else {
                const std::size_t end = nonAscii == chunk.nonAscii.end()
                                            ? stop
                                            : std::min<std::size_t>(stop, nonAscii->line);
                run.lineCount = static_cast<qsizetype>(end - local);
            }
            local += static_cast<std::size_t>(run.lineCount);
            if (!use(run)) return false;
        }
        line = ref->firstLine + static_cast<qsizetype>(local);
    }
    return true;
}

TextPosition LineStore::endPosition() const {
    if (lineCount_ == 0) return {};
    return {lineCount_ - 1, utf16Length(lineCount_ - 1)};
}

TextPosition LineStore::clamped(TextPosition position) const {
    if (lineCount_ == 0) return {};
    position.line = std::clamp<qsizetype>(position.line, 0, lineCount_ - 1);
    position.column = std::clamp<qsizetype>(position.column, 0, utf16Length(position.line));
    return position;
}

QByteArray LineStore::bytesText(std::string_view terminator) const {
    if (lineCount_ == 0) return {};
    const auto termSize = static_cast<qsizetype>(terminator.size());
    QByteArray result(byteCount_ + lineCount_ * termSize, Qt::Uninitialized);
    char* out = result.data();
    forEachLine([&out, &terminator](std::string_view bytes) {
        if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
        if (!terminator.empty()) std::memcpy(out, terminator.data(), terminator.size());
        out += terminator.size();
    });
    return result;
}

QByteArray LineStore::utf8Text(TextPosition from, TextPosition to, std::string_view separator,
                               bool terminateLast, std::string_view first) const {
    if (lineCount_ == 0) return {};
    from = clamped(from);
    to = clamped(to);
    if (to < from) std::swap(from, to);
    if (from == to && !terminateLast) return {};

    // Each line's part: the stored bytes when the whole line is valid UTF-8, else the
    // decoded part encoded again. Two passes, so the result is allocated once.
    QByteArray decoded;
    const auto partOf = [&](qsizetype line, std::string_view bytes, bool ascii) {
        const qsizetype begin = line == from.line ? from.column : 0;
        const bool whole = begin == 0 && (line != to.line || to.column >= utf16Length(line));
        if (whole && (ascii || viewOf(bytes).isValidUtf8())) return bytes;
        const QString text = QString::fromUtf8(viewOf(bytes));
        const qsizetype last = line == to.line ? to.column : text.size();
        decoded = text.mid(begin, last - begin).toUtf8();
        return std::string_view(decoded.constData(), static_cast<std::size_t>(decoded.size()));
    };
    const auto forEachPart = [&](auto&& use) {
        auto ref = std::prev(std::upper_bound(
            chunks_.begin(), chunks_.end(), from.line,
            [](qsizetype value, const ChunkRef& r) { return value < r.firstLine; }));
        for (qsizetype line = from.line; line <= to.line; ++ref) {
            const Chunk& chunk = *ref->chunk;
            const qsizetype chunkEnd = ref->firstLine + static_cast<qsizetype>(chunk.ends.size());
            auto nonAscii = chunk.nonAscii.begin();
            for (; line <= to.line && line < chunkEnd; ++line) {
                const auto local = static_cast<std::size_t>(line - ref->firstLine);
                while (nonAscii != chunk.nonAscii.end() && nonAscii->line < local) ++nonAscii;
                const bool ascii = nonAscii == chunk.nonAscii.end() || nonAscii->line != local;
                use(partOf(line, chunk.line(local), ascii), line == to.line);
            }
        }
    };

    auto total = static_cast<qsizetype>(first.size());
    const auto separatorSize = static_cast<qsizetype>(separator.size());
    forEachPart([&](std::string_view part, bool last) {
        total += static_cast<qsizetype>(part.size());
        if (!last || terminateLast) total += separatorSize;
    });
    QByteArray result(total, Qt::Uninitialized);
    char* out = result.data();
    if (!first.empty()) std::memcpy(out, first.data(), first.size());
    out += first.size();
    forEachPart([&](std::string_view part, bool last) {
        if (!part.empty()) std::memcpy(out, part.data(), part.size());
        out += part.size();
        if (!last || terminateLast) {
            if (separatorSize > 0) std::memcpy(out, separator.data(), separator.size());
            out += separatorSize;
        }
    });
    return result;
}

}  // namespace tavrin
