// The generated trees' randomness and names (bench_gen_tree): the same seed gives
// the same sequence on every platform and library.
#pragma once

#include <cstdint>
#include <string>

namespace gen_tree {

// splitmix64: tiny, fast, and the same sequence on every platform and library
// (the standard distributions are not specified bit for bit).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, n); n > 0.
    std::uint64_t below(std::uint64_t n) {
        return next() % n;  // the bias is far below anything a benchmark tree could show
    }

    // Uniform in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return lo + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(hi - lo) + 1));
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    bool chance(double p) { return unit() < p; }

  private:
    std::uint64_t state_;
};

struct Time {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
};

// Mostly recent, some old, a few far outside the 32-bit time_t range on both sides.
Time randomTime(Random& random);

// Names that trip up careless code: separators inside a name, bytes that are not
// text, characters that would break a line or shift a column.
enum class Odd { kSpace, kUtf8, kInvalidUtf8, kBackslash, kTab, kNewline, kLong, kCount };

// A name of the odd kind, made unique by the index.
std::string oddName(Odd kind, std::uint32_t index);

// A plain word, a separator and the index; files get an extension.
std::string plainName(Random& random, std::uint32_t index, bool folder);

}  // namespace gen_tree
