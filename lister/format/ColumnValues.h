// The values of the columns besides the name and the path, as every record format
// writes them: what kind of text each is, and the text. Made once per listing from
// the request (styles, separators) and shared by every thread making records.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lister/format/IdNames.h"
#include "lister/fs/FolderEntry.h"
#include "lister/request/ListingRequest.h"

namespace tavrin {

// What kind of text a column's value is, which decides how a format writes it.
enum class ValueKind : std::uint8_t {
    kText,     // bytes of the file system's or the locale's (an extension, a target, a
               // name of an owner, a time in a format of the user's): escaped as names
    kWord,     // ASCII text that needs no escaping in any format ("file", "-rw-r--r--",
               // "2012-05-04 09:07", "1.5K")
    kNumber,   // a whole number in decimal digits (a size in bytes, a count)
    kNone,     // no value of this kind of entry: "-" (a folder's size, a file's items)
    kUnknown,  // the value could not be had: "?"
};

class ColumnValues {
  public:
    explicit ColumnValues(const ListingRequest& request);

    // The kind of `column`'s value for `entry` (not for the name and path, which a
    // format writes itself, nor a late column of a folder, which waits). kText
    // values are given by text(), kWord and kNumber ones appended by appendWord().
    ValueKind kindOf(Column column, const FolderEntry& entry) const;
    // The text of a kText value, raw; `room` holds it where it is made here.
    std::string_view text(Column column, const FolderEntry& entry, std::string& room) const;
    // Appends a kWord or kNumber value.
    void appendWord(std::string& out, Column column, const FolderEntry& entry) const;
    // Appends `size` bytes in the size column's style.
    void appendSize(std::string& out, std::int64_t size) const;

    // Whether the default time style's text is ASCII that needs no escaping (the
    // locale's time separator may be any character: then it is kText).
    bool plainDefaultTime() const { return plainDefaultTime_; }
    const TimeStyle& timeStyle() const { return timeStyle_; }
    SizeStyle sizeStyle() const { return sizeStyle_; }

  private:
    void appendTime(std::string& out, Column column, const FolderEntry& entry) const;

    TimeStyle timeStyle_;
    std::string timeSeparator_;
    SizeStyle sizeStyle_;
    std::string decimalPoint_;
    bool plainDefaultTime_;
    std::uint64_t serial_;  // tells this listing's time caches from those of one before
    std::unique_ptr<IdNames> names_;
};

// The size in ls -h's form (`base` 1024: 1.0K, 1.5K, 10K, 1.0M) or ls --si's (`base`
// 1000: 1.0k, 24M): below `base` the number of bytes, else one decimal below 10
// and none from 10 on, always rounded up, and the letter of the power (K M G T P E;
// k for 1000). `decimalPoint` is the locale's.
void AppendScaledSize(std::string& out, std::int64_t size, unsigned base,
                      std::string_view decimalPoint);

// The detail of an entry that `column` needs read (one bit of EntryDetails), or
// kKindOnly for a column that needs none (name, path, extension, type, items).
EntryDetails DetailOf(Column column);

// The extension of a file named `name`: the text after its last ".", a leading "."
// not counting; empty without one.
std::string_view ExtensionOf(std::string_view name);

// ls -l's ten letters of `mode` (kind and permission bits).
void AppendPermissions(std::string& out, std::uint32_t mode);

// The type column's word for the kind bits of `mode`: file, folder, link, fifo,
// socket, device; empty where the kind is not known.
std::string_view TypeWord(std::uint32_t mode);

}  // namespace tavrin
