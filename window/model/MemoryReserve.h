// A block of address space kept back so that, once memory has run out, the program
// can still show what it has to say: released, it makes room for the boxes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace tavrin {

class MemoryReserve {
  public:
    explicit MemoryReserve(std::size_t bytes) : bytes_(bytes) { restore(); }

    // Frees the block; true when it was held.
    bool release() noexcept {
        const bool held = block_ != nullptr;
        block_.reset();
        return held;
    }
    // Takes the block again where it is not held; false when memory is still short.
    // Untouched pages: address space only, which is what a limit on it runs out of.
    bool restore() noexcept {
        if (!block_) block_.reset(static_cast<char*>(std::malloc(bytes_)));
        return block_ != nullptr;
    }

  private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::size_t bytes_;
    std::unique_ptr<char, Free> block_;
};

}  // namespace tavrin
