// Where the command's lines go: standard output, through one large buffer.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "lister/format/LineSink.h"

namespace tavrin {

// Writes all `size` bytes of `data` to `fd`, waiting when the descriptor is
// non-blocking (a parent may have set O_NONBLOCK on a pipe or terminal we share).
// Allocates nothing. False, with the errno in `error`, when a write fails.
bool WriteAll(int fd, const char* data, std::size_t size, int& error) noexcept;

// Thrown by BufferedFileSink when its descriptor cannot be written; `error` is the errno.
struct WriteError {
    int error;
};

// Lines go out through one large buffer: a write per line would cost more than
// the walk itself on big trees. The buffer is taken once, so a line never
// allocates, and what it holds can still be written when memory runs out. On a
// terminal each line goes out at once: someone is watching, and a slow share
// would otherwise show nothing until the walk ends.
class BufferedFileSink final : public LineSink {
  public:
    // `lineEnd` follows each line (the record format's: "\n", "\r\n", or nothing
    // where the lines end in their own NUL). `guard`, when given, is held while the
    // buffer changes or is written, so that another thread may write it out
    // (writeOut) when the walk does not stop.
    BufferedFileSink(int fd, std::string_view lineEnd, std::mutex* guard);

    // Throws WriteError when the descriptor cannot be written.
    void append(std::string_view line) override;
    // Writes `bytes` as they are, with no line end (a document's start and end);
    // throws WriteError.
    void appendBytes(std::string_view bytes);
    // Writes what the buffer holds; throws WriteError.
    void flush();
    // Writes what the buffer holds, ignoring failures; the caller holds the guard.
    void writeOut() noexcept;

  private:
    static constexpr std::size_t kCapacity = 1 << 20;

    void flushHeld();
    void write(const char* data, std::size_t size);
    void add(std::string_view bytes, std::string_view after);

    int fd_;
    std::string lineEnd_;
    bool eachLine_;
    std::mutex* guard_;
    std::string buffer_;
};

}  // namespace tavrin
