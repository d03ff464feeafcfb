// What "Show:" asks for, read from what the drop-down holds: an item chosen from
// its list, or text typed into it. A pure function, so that every reading of the
// typed text is checked by a table of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "lister/names/NameMatch.h"
#include "lister/request/ListingRequest.h"

namespace tavrin {

struct ShowChoice {
    ShowMode show = kShowFiles;
    std::vector<NamePattern> namePatterns;  // none: every name
    friend bool operator==(const ShowChoice&, const ShowChoice&) = default;
};

// `item` is the index of the chosen item, -1 while text is typed; `typed` the text
// the box shows; `items` the items' captions as shown. An item gives its own show
// mode. Typed text that names an item (in any case, blanks around it ignored) is
// that item; other typed text is ";"-separated name patterns of the files to list,
// or, after an item's name and a ":" ("Folders: album*"), of that item's kind
// ("\:" is a ":" of a pattern; nothing after the ":" is the item alone). Letters
// match in either case as with --iname (the lister's case folding), compared with
// the names' bytes in the file system's encoding, and each pattern also matches the
// name that is its own text (NamePattern::literalToo). None for typed text that is
// blank or holds no pattern.
std::optional<ShowChoice> ReadShowChoice(int item, const QString& typed, const QStringList& items);

}  // namespace tavrin
