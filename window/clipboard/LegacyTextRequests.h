// On X11, the toolkit answers a request for the legacy STRING or TEXT targets by
// decoding the whole clipboard text into a UTF-16 string and encoding it again as
// Latin-1: three more copies of a big listing, and a process abort when memory runs
// out on the way. While a listing snapshot owns the clipboard (or the selection),
// such requests are answered as UTF8_STRING instead: the listing's UTF-8 bytes.
#pragma once

#include <QClipboard>

class QObject;

namespace tavrin {

// Installs the filter once, when the program runs on X11 (elsewhere: nothing).
void InstallLegacyTextRequestFilter();

// The listing snapshot that now owns `mode` (set once the clipboard holds it), and
// the end of a snapshot (from its destructor): only these are answered as UTF-8.
void NoteListingOwner(QClipboard::Mode mode, const QObject* snapshot);
void ForgetListingOwner(const QObject* snapshot);

}  // namespace tavrin
