// The folder list of --files0-from, read a block at a time and handed out one name
// at a time, so that each folder is listed as soon as its name has come and the
// memory held stays the same however long the list is (or endless, as /dev/zero).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace tavrin {

class FolderList {
  public:
    // How much is read at once.
    static constexpr std::size_t kBlockSize = 64 * 1024;
    // The longest name taken: 128 KiB, the longest word Linux passes to a program
    // (MAX_ARG_STRLEN with 4 KiB pages), so the list names every folder the command
    // line could, and a list without NULs (a disk image, say) is not gathered whole.
    static constexpr std::size_t kMaxNameSize = 128 * 1024;
    // How much of a longer name is kept, to say which one it was.
    static constexpr std::size_t kShownSize = 64;

    // What next() found.
    enum class Item {
        kName,     // a name, in full; empty where two NULs meet (it names no folder)
        kTooLong,  // a name of more than kMaxNameSize bytes: its first kShownSize bytes;
                   // the rest of it was read past
        kEnd,      // the list has ended; or the stop was asked for while it was waited
                   // for, and a name begun is dropped
        kFailed,   // the list could not be read (error()); a name it cut short is dropped,
                   // as it may name another folder
    };

    // Opens `from` ("-": standard input, which stays open). When that fails, error()
    // says why and next() gives kFailed.
    explicit FolderList(const std::string& from);
    ~FolderList();
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;

    // Reads up to the next NUL (the last name's NUL may be missing) and puts the name
    // into `name`. When nothing can be read yet (a pipe whose writer is slow), calls
    // `beforeWaiting` first, then waits until there is or `stop` is asked for.
    // Exceptions of `beforeWaiting` pass through; allocates only up to kMaxNameSize.
    Item next(std::string& name, const std::function<void()>& beforeWaiting,
              const std::stop_token& stop);

    // The errno of the open or read that failed; 0 while none has.
    int error() const { return error_; }

  private:
    enum class Filled { kData, kEnd, kStopped, kFailed };
    Filled fill(const std::function<void()>& beforeWaiting, const std::stop_token& stop);

    int fd_ = -1;
    bool owned_ = false;  // the descriptor is closed at the end
    int error_ = 0;
    std::unique_ptr<char[]> block_;
    std::size_t at_ = 0, end_ = 0;  // the part of block_ not handed out yet
};

}  // namespace tavrin
