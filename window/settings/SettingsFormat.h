// The settings file's text: the INI form that QSettings reads and writes (so that
// files written by earlier versions keep working, and theirs read ours), read here
// line by line and value by value, so that a line that is not a setting costs only
// itself. Qt Core only; no file is touched.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <map>

namespace tavrin {

// A settings text's keys, each with its value as written after its "=" (escapes and
// quotes kept, blanks around it trimmed). A key is the full one: "folder" for a key
// of the [General] section, "show/item" for `item` in [show] or `show\item` in
// [General], "recentFolders/1/path" for `1\path` in [recentFolders].
using SettingsText = std::map<QString, QByteArray>;

struct ParsedSettings {
    SettingsText values;  // a key given twice: its last value
    // The first line (counted from 1) that is neither a setting, a section, a
    // comment (";") nor blank, or a section without its "]"; 0 when there is none.
    int badLine = 0;
    bool hasNul = false;  // a NUL byte: not a text file
    // Whether every line was read as one of those: what a save may keep of it.
    bool whole() const { return badLine == 0 && !hasNul; }
};

// Reads `text` (a UTF-8 byte order mark first is skipped). Never fails: what cannot
// be read is told in the result and the rest is read all the same.
ParsedSettings ParseSettingsText(QByteArrayView text);

// The text of `values`: the [General] section first, then the others by name, each
// section's keys by name, each line ended by "\n", as QSettings writes them.
QByteArray SettingsTextBytes(const SettingsText& values);

// A value's text as QSettings reads it: a QString, a QStringList (text with commas
// outside quotes), a QByteArray (`@ByteArray(...)`), a QSize, QRect or QPoint, or an
// invalid QVariant for `@Invalid()` and for the forms kept in the toolkit's binary
// streams (`@Variant(...)`, `@DateTime(...)`), which no setting of ours uses.
QVariant DecodeSettingsValue(QByteArrayView written);

// The text QSettings writes for `value`: a bool, an int, a QString, a QStringList, a
// QByteArray, a QSize, QRect or QPoint; `@Invalid()` for anything else.
QByteArray EncodeSettingsValue(const QVariant& value);

}  // namespace tavrin
