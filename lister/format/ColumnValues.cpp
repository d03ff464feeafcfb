/*
 * Turns an entry's details into the text of one column. A caller asks kindOf first, which checks
 * for missing details and then tells how to get the value: text for kText, appendWord for kWord
 * and kNumber, neither for kNone and kUnknown. Sizes, permissions and types are formatted by free
 * functions that keep no state. Times go through a cache of each thread's own, and owner and group
 * names through one IdNames object that the ColumnValues holds.
 */
#include "lister/format/ColumnValues.h"

#include <sys/stat.h>

#include <atomic>
#include <charconv>

#include "lister/time/TimeText.h"

namespace tavrin {
namespace {

void appendNumber(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion always fits and its error code
    // needs no look.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    out.append(digits, end);
}

// Whether `text` is printable ASCII with none of the bytes a format quotes or
// escapes (the delimiters of CSV, JSON and HTML).
bool plainAscii(std::string_view text) {
    for (const char c : text) {
        // Bytes of 0x80 and up fail whether char is signed or not: as negative numbers they are
        // below 0x20, as positive ones above 0x7E.
        if (c < 0x20 || c > 0x7E || c == ',' || c == '"' || c == '\\' || c == '<' || c == '>' ||
            c == '&' || c == '\'') {
            return false;
        }
    }
    return true;
}

// Numbers the ColumnValues objects made in this process, so that a thread can tell whose times its
// cache holds.
std::atomic<std::uint64_t> serials{0};

const FileTime& timeOf(Column column, const FolderEntry& entry) {
    return column == Column::kCreated    ? entry.created
           : column == Column::kAccessed ? entry.accessed
                                         : entry.modified;
}

}  // namespace

EntryDetails DetailOf(Column column) {
    switch (column) {
        case Column::kSize:
            return EntryDetails::kSize;
        case Column::kModified:
            return EntryDetails::kModified;
        case Column::kCreated:
            return EntryDetails::kCreated;
        case Column::kAccessed:
            return EntryDetails::kAccessed;
        case Column::kPermissions:
            return EntryDetails::kMode;
        case Column::kOwner:
            return EntryDetails::kOwner;
        case Column::kGroup:
            return EntryDetails::kGroup;
        case Column::kTarget:
            return EntryDetails::kTarget;
        // These columns need no detail beyond the kind, so kindOf skips its check for missing
        // details.
        default:
            return EntryDetails::kKindOnly;
    }
}

void AppendScaledSize(std::string& out, std::int64_t size, unsigned base,
                      std::string_view decimalPoint) {
    static constexpr char kLetters[] = "KMGTPE";
    // Negative sizes end here too, so the amount below is never negative. Sizes under one base are
    // written in plain digits with no letter: 1023 stays 1023 with base 1024.
    if (size < static_cast<std::int64_t>(base)) {
        if (size < 0) out.push_back('-');
        // Negating after the cast to unsigned keeps the lowest int64_t, which has no positive
        // counterpart, from overflowing.
        appendNumber(out, size < 0 ? 0 - static_cast<std::uint64_t>(size)
                                   : static_cast<std::uint64_t>(size));
        return;
    }
    const auto amount = static_cast<std::uint64_t>(size);
    std::uint64_t power = base;  // base to the exponent; at most 1024^6 below 2^63
    int exponent = 1;
    // Dividing, rather than comparing amount with power * base, avoids overflow. The largest
    // int64_t stops at exponent 6 (7 whole units of 1024^6, 9 of 1000^6), the last letter in
    // kLetters.
    while (amount / power >= base) {
        power *= base;
        ++exponent;
    }
    std::uint64_t whole = amount / power;
    const std::uint64_t rest = amount % power;
    const auto letter = [&](int e) {
        out.push_back(e == 1 && base == 1000 ? 'k' : kLetters[e - 1]);
    };
    if (whole < 10) {
        // One decimal, rounded up; 9.95 and more make 10 (no decimal then).
        std::uint64_t tenths = (rest * 10 + power - 1) / power;
        // With base 1024, 1537 has rest 513 and 6 tenths, giving 1.6K; 2024 has rest 1000 and 10
        // tenths, which carry to give 2.0K; 10138 has rest 922 and carries to 10K.
        if (tenths == 10) {
            ++whole;
            tenths = 0;
        }
        appendNumber(out, whole);
        if (whole < 10) {
            out.append(decimalPoint);
            out.push_back(static_cast<char>('0' + tenths));
        }
        letter(exponent);
        return;
    }
    // Any rest rounds up: 10241 with base 1024 is 10 units and 1 byte, so 11K.
    whole += rest > 0 ? 1 : 0;
    // For example 1047553, which is 1023 * 1024 + 1. The next letter exists, as at exponent 6
    // whole is under 10 and never gets here.
    if (whole == base) {
        // 1024K rounded up is 1.0M.
        out.push_back('1');
        out.append(decimalPoint);
        out.push_back('0');
        letter(exponent + 1);
        return;
    }
    appendNumber(out, whole);
    letter(exponent);
}

std::string_view ExtensionOf(std::string_view name) {
    // The dot that starts a hidden name begins no extension: .profile has none, .a.txt has txt. A
    // name ending in a dot gives an empty extension too. The result points into name.
    const std::string_view rest = !name.empty() && name.front() == '.' ? name.substr(1) : name;
    const std::size_t dot = rest.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
}

std::string_view TypeWord(std::uint32_t mode) {
    switch (mode & S_IFMT) {
        case S_IFREG:
            return "file";
        case S_IFDIR:
            return "folder";
        case S_IFLNK:
            return "link";
        case S_IFIFO:
            return "fifo";
        case S_IFSOCK:
            return "socket";
        case S_IFCHR:
        case S_IFBLK:
            return "device";
        default:
            return {};
    }
}

void AppendPermissions(std::string& out, std::uint32_t mode) {
    char kind = '?';
    switch (mode & S_IFMT) {
        case S_IFREG:
            kind = '-';
            break;
        case S_IFDIR:
            kind = 'd';
            break;
        case S_IFLNK:
            kind = 'l';
            break;
        case S_IFIFO:
            kind = 'p';
            break;
        case S_IFSOCK:
            kind = 's';
            break;
        case S_IFCHR:
            kind = 'c';
            break;
        case S_IFBLK:
            kind = 'b';
            break;
        default:
            break;
    }
    out.push_back(kind);
    // Each third: read, write, and execute or its special letter (lower case with
    // execute, upper case without).
    const auto third = [&](unsigned shift, bool special, char letter) {
        out.push_back((mode >> shift & 4) != 0 ? 'r' : '-');
        out.push_back((mode >> shift & 2) != 0 ? 'w' : '-');
        const bool execute = (mode >> shift & 1) != 0;
        if (special) {
            out.push_back(execute ? letter : static_cast<char>(letter - 'a' + 'A'));
        } else {
            out.push_back(execute ? 'x' : '-');
        }
    };
    // In octal, mode 4755 of a file gives -rwsr-xr-x, 4644 gives -rwSr--r--, and a folder's 1777
    // gives drwxrwxrwt.
    third(6, (mode & S_ISUID) != 0, 's');
    third(3, (mode & S_ISGID) != 0, 's');
    third(0, (mode & S_ISVTX) != 0, 't');
}

ColumnValues::ColumnValues(const ListingRequest& request)
    : timeStyle_(request.timeStyle),
      timeSeparator_(request.timeSeparator),
      sizeStyle_(request.sizeStyle),
      decimalPoint_(request.decimalPoint.empty() ? "." : request.decimalPoint),
      plainDefaultTime_(plainAscii(request.timeSeparator)),
      serial_(serials.fetch_add(1, std::memory_order_relaxed) + 1) {
    // text() uses names_ without a check, so owner and group may be asked for only when the
    // request lists them.
    if (HasColumn(request.columns, Column::kOwner) || HasColumn(request.columns, Column::kGroup)) {
        names_ = std::make_unique<IdNames>();
    }
}

ValueKind ColumnValues::kindOf(Column column, const FolderEntry& entry) const {
    const EntryDetails needs = DetailOf(column);
    if (needs != EntryDetails::kKindOnly && Has(entry.missing, needs)) {
        // A folder's size is no value whatever was had; a file's target neither.
        if (column == Column::kSize && entry.isFolder()) return ValueKind::kNone;
        if (column == Column::kTarget && !entry.link) return ValueKind::kWord;
        return ValueKind::kUnknown;
    }
    switch (column) {
        case Column::kSize:
            if (entry.isFolder()) return ValueKind::kNone;
            return sizeStyle_ == SizeStyle::kBytes ? ValueKind::kNumber : ValueKind::kWord;
        case Column::kModified:
        case Column::kCreated:
        case Column::kAccessed:
            // A user's format can yield bytes that need quoting or escaping, as can a default
            // separator that is not plain; kText sends both through the encoding's text() rather
            // than its word().
            if (timeStyle_.kind == TimeStyle::Kind::kFormat) return ValueKind::kText;
            if (timeStyle_.kind == TimeStyle::Kind::kDefault && !plainDefaultTime_) {
                return ValueKind::kText;
            }
            return ValueKind::kWord;
        case Column::kType:
            return TypeWord(entry.mode).empty() ? ValueKind::kUnknown : ValueKind::kWord;
        case Column::kPermissions:
            return ValueKind::kWord;
        case Column::kExtension:
        case Column::kOwner:
        case Column::kGroup:
            return ValueKind::kText;
        case Column::kTarget:
            return entry.link ? ValueKind::kText : ValueKind::kWord;
        case Column::kItems:
        case Column::kTotalItems:
            // appendFields writes a late column's placeholder before it asks here, so a folder's
            // count is unknown only where it was not taken as late.
            return entry.isFolder() ? ValueKind::kUnknown : ValueKind::kNone;
        case Column::kName:
        case Column::kPath:
            break;
    }
    return ValueKind::kText;
}

std::string_view ColumnValues::text(Column column, const FolderEntry& entry,
                                    std::string& room) const {
    switch (column) {
        case Column::kExtension:
            return entry.isFolder() ? std::string_view() : ExtensionOf(entry.name);
        case Column::kOwner:
            return names_->name(IdNames::Kind::kUser, entry.owner);
        case Column::kGroup:
            return names_->name(IdNames::Kind::kGroup, entry.group);
        case Column::kTarget:
            return entry.target;
        case Column::kModified:
        case Column::kCreated:
        case Column::kAccessed:
            // The view returned points into room, so it holds until the caller's next use of room;
            // other columns leave room untouched.
            room.clear();
            appendTime(room, column, entry);
            return room;
        default:
            return entry.name;
    }
}

void ColumnValues::appendSize(std::string& out, std::int64_t size) const {
    if (sizeStyle_ == SizeStyle::kBytes) {
        if (size < 0) {
            out.push_back('-');
            appendNumber(out, 0 - static_cast<std::uint64_t>(size));
        } else {
            appendNumber(out, static_cast<std::uint64_t>(size));
        }
    } else {
        AppendScaledSize(out, size, sizeStyle_ == SizeStyle::kHumanReadable ? 1024 : 1000,
                         decimalPoint_);
    }
}

void ColumnValues::appendWord(std::string& out, Column column, const FolderEntry& entry) const {
    switch (column) {
        case Column::kSize:
            appendSize(out, entry.size);
            return;
        case Column::kModified:
        case Column::kCreated:
        case Column::kAccessed:
            appendTime(out, column, entry);
            return;
        case Column::kType:
            out.append(TypeWord(entry.mode));
            return;
        case Column::kPermissions:
            AppendPermissions(out, entry.mode);
            return;
        default:
            return;  // a file's target: empty
    }
}

void ColumnValues::appendTime(std::string& out, Column column, const FolderEntry& entry) const {
    // One cache per thread, as every thread of a walk makes records at once; made
    // afresh for each listing, whose time zone may not be the last one's.
    struct Cache {
        std::uint64_t serial = 0;
        LocalTimeCache times;
    };
    thread_local Cache cache;
    // Serials given out start at 1, so a thread's fresh cache, at 0, does not match and is reset
    // on first use. A thread that switches to another ColumnValues drops the times cached for the
    // last one.
    if (cache.serial != serial_) {
        cache.times = LocalTimeCache();
        cache.serial = serial_;
    }
    AppendTimeText(out, timeOf(column, entry), timeStyle_, timeSeparator_, cache.times);
}

}  // namespace tavrin
