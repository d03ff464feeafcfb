// The order of a sorted listing: the locale's collation, numbers by value, names
// that are not valid text last, and the same order however many names are sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "lister/names/NameOrder.h"
#include "tests/support/TestTree.h"

namespace tavrin {
namespace {

struct OrderCase {
    const char* label;
    const char* locale;
    std::vector<std::string> expected;  // in order; the test sorts them shuffled
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, SortsShuffledNamesIntoTheExpectedOrder) {
    const OrderCase& c = GetParam();
    test::ScopedLocale locale(c.locale);
    if (!locale.ok())
        GTEST_SKIP() << c.locale << " is not generated here (scripts/setup.sh makes it)";
    const NameOrder order;
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        std::vector<std::string> names = c.expected;
        std::shuffle(names.begin(), names.end(), random);
        EXPECT_EQ(order.sorted(names), c.expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Order,
    ::testing::Values(
        // Byte order: capitals first, as ls sorts under LC_ALL=C.
        OrderCase{"c_is_byte_order", "C", {"A", "B", "Z", "_x", "a", "b", "\xc3\xa4"}},
        OrderCase{"c_utf8_is_byte_order", "C.UTF-8", {"B", "a", "z", "\xc3\x84", "\xc3\xa4"}},
        OrderCase{"numbers_by_value",
                  "C.UTF-8",
                  {"file", "file1", "file2", "file9", "file10", "file11", "file100", "fileA"}},
        OrderCase{"numbers_inside_names", "C.UTF-8", {"a1b", "a1c", "a9b", "a10a", "a10b", "b"}},
        OrderCase{"several_numbers", "C.UTF-8", {"v1.2.3", "v1.2.10", "v1.10.0", "v2.0"}},
        // Longer than any integer type: compared by length, then digits.
        OrderCase{"huge_numbers",
                  "C.UTF-8",
                  {"n99", "n18446744073709551615", "n18446744073709551616",
                   "n123456789012345678901234567890"}},
        // Equal by number: more leading zeros first (byte order decides).
        OrderCase{"leading_zeros", "C.UTF-8", {"x0", "x00", "x001", "x01", "x1", "x2", "x010"}},
        OrderCase{"invalid_utf8_last",
                  "C.UTF-8",
                  {"a", "z", "\xc3\xa4", "bad2\xff", "bad10\xff", "\x80", "\xff"}},
        // Overlong forms and surrogates are not UTF-8 either.
        OrderCase{"overlong_and_surrogate_last", "C.UTF-8", {"b", "\xc0\xaf", "\xed\xa0\x80"}},
        // Finnish: case does not split the alphabet; å, ä and ö come after z.
        OrderCase{"finnish",
                  "fi_FI.UTF-8",
                  {"a", "B", "c", "z", "\xc3\xa5", "\xc3\xa4", "\xc3\x84iti", "\xc3\xb6"}},
        OrderCase{"finnish_numbers",
                  "fi_FI.UTF-8",
                  {"Kuva 2.jpg", "kuva 10.jpg", "Kuva 11.jpg", "kuva 100.jpg"}},
        OrderCase{"finnish_invalid_last", "fi_FI.UTF-8", {"a", "\xc3\xb6", "a\xff", "\xff"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Few names are compared with strcoll, many through strxfrm keys: both give the
// collation's order (ties by bytes), so a name's place never depends on how many
// names its folder holds.
TEST(Order, FewAndManyNamesInTheSameOrder) {
    test::ScopedLocale locale("fi_FI.UTF-8");
    if (!locale.ok()) GTEST_SKIP() << "fi_FI.UTF-8 is not generated here";
    const char* pieces[] = {"a",        "A",        "b", "B", "-", "_",        ".", " ", "\xc3\xa4",
                            "\xc3\x84", "\xc3\xb6", "z", "Z", "e", "\xc3\xa9", "v", "w"};
    std::mt19937 random(11);
    std::vector<std::string> names;
    while (names.size() < 300) {
        std::string name;
        const int length = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i) name += pieces[random() % std::size(pieces)];
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // Without digits the order is strcoll's, ties by bytes.
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        const int c = std::strcoll(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    const NameOrder order;
    EXPECT_EQ(order.sorted(names), expected);
    for (const std::size_t few : {2u, 5u, 31u, 32u}) {
        std::vector<std::string> some(names.begin(), names.begin() + few);
        std::vector<std::string> want;
        for (const std::string& name : expected) {
            if (std::find(some.begin(), some.end(), name) != some.end()) want.push_back(name);
        }
        EXPECT_EQ(order.sorted(some), want) << few << " names";
    }
}

// The order is taken when the object is made: a later locale change does not
// change it (a walk sorts every folder alike).
TEST(Order, TakesTheLocaleWhenMade) {
    test::ScopedLocale finnish("fi_FI.UTF-8");
    if (!finnish.ok()) GTEST_SKIP() << "fi_FI.UTF-8 is not generated here";
    const NameOrder order;
    test::ScopedLocale c("C");
    EXPECT_TRUE(order.less("a", "B"));
    EXPECT_FALSE(NameOrder().less("a", "B"));
}

}  // namespace
}  // namespace tavrin
