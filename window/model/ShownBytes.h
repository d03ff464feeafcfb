// Names and paths as the file system holds them (bytes) and as the window shows
// them: UTF-8 decoded, each byte that is not part of valid UTF-8 as U+FFFD, and the
// characters that would break, hide or reorder a line as visible marks. The listing
// and the folder box show the same marks; the folder box also keeps the bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tavrin {

// Whether `code` draws nothing of its own: Unicode's format characters (zero-width
// spaces and joiners, U+FEFF, the soft hyphen, direction controls, tags...) but the
// few that draw a sign (the prepended concatenation marks, as U+0600 ARABIC NUMBER
// SIGN). Two names that differ only in these would look alike.
bool DrawsNothing(char32_t code);

// The mark shown for a character that DrawsNothing: a white diamond.
inline constexpr char16_t kNothingMark = 0x25C7;
// What follows kNothingMark for such a character outside the BMP (two units, shown
// as two), and what stands for a combining mark left out on screen: the combining
// grapheme joiner, which draws nothing and keeps the character it follows whole.
inline constexpr char16_t kHiddenUnit = 0x034F;

// The mark shown in place of `c`, or `c` itself when it is shown as it is: control
// characters (TAB included: a caller that lays out columns handles it first) as
// their control pictures, Unicode line and paragraph separators as U+FFFD, and the
// characters that draw nothing (direction controls among them) as kNothingMark. Half
// a surrogate pair stays as it is: see DrawsNothing for the character.
char16_t VisibleMark(char16_t c);

class ShownBytes {
  public:
    ShownBytes() = default;
    explicit ShownBytes(QByteArray bytes);

    // The bytes, exactly as given or as an edit left them.
    const QByteArray& bytes() const { return bytes_; }
    // The shown form: one U+FFFD per byte that is not valid UTF-8 (as
    // QString::fromUtf8 decodes it), marks in place of VisibleMark's characters, and
    // kNothingMark then kHiddenUnit for a character outside the BMP that draws
    // nothing.
    const QString& text() const { return text_; }
    // Whether the shown text is the bytes decoded as they are (nothing replaced or
    // marked), so that text() alone gives the bytes back.
    bool isPlain() const { return plain_; }

    // The bytes after an edit of text() that left `edited`: the characters before
    // and after the changed part keep the bytes they stand for; the changed part is
    // the UTF-8 of the characters typed in. An edit that changes one unit of a
    // character shown in two changes the whole character.
    ShownBytes edited(const QString& edited) const;

  private:
    QByteArray bytes_;
    QString text_;
    std::vector<qsizetype> byteAt_{0};  // bytes_ offset of each unit of text_, then the end
    bool plain_ = true;
};

}  // namespace tavrin
