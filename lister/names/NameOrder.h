// The order of names in a sorted listing: the locale's collation, as ls sorts,
// with the numbers inside names in numeric order.
#pragma once

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Orders names by the collation of LC_COLLATE (strcoll/strxfrm), as taken when the
// object is made: later locale changes do not affect it. Its const members may be
// used by several threads at once.
//
// - A run of ASCII digits counts as the number it spells: "file2" comes before
//   "file10" and "a9b" before "a10a". Leading zeros do not change the number; of
//   two names equal but for them, the one with more zeros (bytes "0" < "1"...) is
//   decided by the next rule. This holds in every locale whose collation orders
//   the digits 0 to 9 as numbers, which every locale glibc ships does.
// - Names the collation sees as equal are ordered by their bytes, so the order is
//   total: the same names always come in the same order.
// - A name that is not valid text in the locale's character set (bytes that are not
//   UTF-8 under a UTF-8 locale) cannot be collated: such names come after all the
//   others, among themselves in byte order (numbers still numeric).
// - Under the C and POSIX locales (and C.UTF-8) the collation is byte order.
class NameOrder {
  public:
    NameOrder();
    ~NameOrder();
    NameOrder(const NameOrder&) = delete;
    NameOrder& operator=(const NameOrder&) = delete;

    // Sorts `order` (indices below `count` of names given by `nameOf`) into name
    // order. Names hold no NUL byte. May throw std::bad_alloc.
    void sort(std::vector<std::uint32_t>& order,
              const std::function<std::string_view(std::uint32_t)>& nameOf) const;

    // `names` in name order (for tests and small lists).
    std::vector<std::string> sorted(std::vector<std::string> names) const;

    // Whether `a` comes before `b`.
    bool less(std::string_view a, std::string_view b) const;

  private:
    // `name` with its digit runs rewritten so that byte order and collation order
    // numbers by value, into `out`; false when the name is not valid text here.
    bool transform(std::string_view name, std::string& out) const;
    // The collation key of a valid, transformed name, appended to `out`.
    void appendKey(const std::string& transformed, std::string& out) const;

    locale_t locale_ = nullptr;
    bool byteOrder_ = true;   // the collation is byte order: no keys needed
    bool utf8_ = false;       // the character set is UTF-8
    bool singleByte_ = true;  // every byte is a character
};

}  // namespace tavrin
