#include "lister/names/NameOrder.h"

#include <langinfo.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "lister/names/Utf8.h"

namespace tavrin {
namespace {

// Below this many names a sort compares with strcoll; from it on, each name's
// strxfrm key is made once. Measured with glibc: a key costs about as much as
// five comparisons, and a sort makes about log2(n) comparisons per name.
constexpr std::size_t kKeysFrom = 32;

// Runs the calling thread under `locale` for the life of the object (mbrtowc and
// MB_CUR_MAX have no _l forms).
class ThreadLocale {
  public:
    explicit ThreadLocale(locale_t locale) : old_(uselocale(locale)) {}
    ~ThreadLocale() { uselocale(old_); }
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

  private:
    locale_t old_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the digit run `digits` so that byte (and collation) order follows the
// number: its length without leading zeros first (its own digit count, then the
// length), then the digits without leading zeros. "2" -> "112", "10" -> "1210".
void AppendNumber(std::string& out, std::string_view digits) {
    std::size_t first = 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    const std::string length = std::to_string(digits.size() - first);
    out.push_back(static_cast<char>('0' + length.size()));
    out.append(length);
    out.append(digits.substr(first));
}

// The byte-wise rewrite: valid for single-byte character sets and UTF-8, whose
// multi-byte characters never hold an ASCII byte, and for invalid names.
void TransformBytes(std::string_view name, std::string& out) {
    for (std::size_t i = 0; i < name.size();) {
        if (!IsDigit(name[i])) {
            out.push_back(name[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < name.size() && IsDigit(name[end])) ++end;
        AppendNumber(out, name.substr(i, end - i));
        i = end;
    }
}

}  // namespace

NameOrder::NameOrder() : locale_(duplocale(LC_GLOBAL_LOCALE)) {
    if (locale_ == nullptr) throw std::bad_alloc();
#ifdef _NL_LOCALE_NAME
    const char* collation = nl_langinfo_l(_NL_LOCALE_NAME(LC_COLLATE), locale_);
#else
    const char* collation = setlocale(LC_COLLATE, nullptr);
#endif
    const std::string_view name = collation != nullptr ? collation : "C";
    byteOrder_ = name == "C" || name == "POSIX" || name.substr(0, 2) == "C.";
    const char* codeset = nl_langinfo_l(CODESET, locale_);
    utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    ThreadLocale here(locale_);
    singleByte_ = MB_CUR_MAX == 1;
}

NameOrder::~NameOrder() { freelocale(locale_); }

bool NameOrder::transform(std::string_view name, std::string& out) const {
    out.clear();
    out.reserve(name.size() + 8);
    if (utf8_ || singleByte_) {
        TransformBytes(name, out);
        return singleByte_ || IsValidUtf8(name);
    }
    // Another multi-byte character set (EUC-KR, GB18030, ...): a byte that looks
    // like a digit may be part of a character, so the names are read character by
    // character.
    ThreadLocale here(locale_);
    mbstate_t state{};
    for (std::size_t i = 0; i < name.size();) {
        std::size_t length = mbrtowc(nullptr, name.data() + i, name.size() - i, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            out.clear();
            TransformBytes(name, out);
            return false;
        }
        if (length == 1 && IsDigit(name[i])) {
            // Digits are one-byte characters, so the run goes on byte by byte.
            std::size_t end = i;
            while (end < name.size() && IsDigit(name[end])) ++end;
            AppendNumber(out, name.substr(i, end - i));
            i = end;
            continue;
        }
        if (length == 0) length = 1;
        out.append(name.substr(i, length));
        i += length;
    }
    return true;
}

void NameOrder::appendKey(const std::string& transformed, std::string& out) const {
    const std::size_t at = out.size();
    std::size_t room = transformed.size() * 8 + 16;
    for (;;) {
        out.resize(at + room);
        const std::size_t needed = strxfrm_l(out.data() + at, transformed.c_str(), room, locale_);
        if (needed < room) {
            out.resize(at + needed);
            return;
        }
        room = needed + 1;
    }
}

void NameOrder::sort(std::vector<std::uint32_t>& order,
                     const std::function<std::string_view(std::uint32_t)>& nameOf) const {
    if (order.size() < 2) return;
    struct Item {
        std::uint32_t index;
        bool invalid;
        std::size_t offset;  // of its key (or NUL-terminated rewritten name) in `keys`
        std::size_t length;
    };
    const bool useKeys = byteOrder_ || order.size() >= kKeysFrom;
    std::vector<Item> items;
    items.reserve(order.size());
    std::string keys;
    std::string transformed;
    for (const std::uint32_t index : order) {
        const bool valid = transform(nameOf(index), transformed);
        Item item{index, !valid, keys.size(), 0};
        if (valid && !byteOrder_ && useKeys) {
            appendKey(transformed, keys);
        } else {
            keys.append(transformed);
        }
        item.length = keys.size() - item.offset;
        keys.push_back('\0');  // strcoll reads up to it; keys compare by length
        items.push_back(item);
    }
    const auto key = [&keys](const Item& item) {
        return std::string_view(keys).substr(item.offset, item.length);
    };
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.invalid != b.invalid) return b.invalid;
        int c;
        if (!a.invalid && !useKeys) {
            c = strcoll_l(keys.c_str() + a.offset, keys.c_str() + b.offset, locale_);
        } else {
            c = key(a).compare(key(b));
        }
        if (c != 0) return c < 0;
        return nameOf(a.index) < nameOf(b.index);
    });
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
}

std::vector<std::string> NameOrder::sorted(std::vector<std::string> names) const {
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    sort(order, [&names](std::uint32_t i) { return std::string_view(names[i]); });
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const std::uint32_t i : order) out.push_back(std::move(names[i]));
    return out;
}

bool NameOrder::less(std::string_view a, std::string_view b) const {
    const std::vector<std::string> two = sorted({std::string(a), std::string(b)});
    return a != b && two[0] == a;
}

}  // namespace tavrin
