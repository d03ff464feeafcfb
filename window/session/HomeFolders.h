// A typed folder's leading "~", expanded as a shell expands it. The user database
// may take its time to answer (a directory service across the network), so this
// runs where the typed folder is resolved: on the listing's thread, or on a query
// thread of the folder box's completion, never on the GUI thread.
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

namespace tavrin {

// `typed` with "~" or "~/..." made the home folder ($HOME; the user's entry in the
// user database when that is unset or empty) and "~name" or "~name/..." the home
// folder of the user `name` in the user database. Anything else, "~name" of a name
// the database does not know (or cannot be asked about), and "~" with no home
// folder to be had, stay as typed.
QByteArray ExpandHome(const QByteArray& typed);

// The home folder of the user named `user` in the user database; none when there is
// no such user or the database cannot be asked. Called on the thread that expands.
using UserHomeLookup = std::function<std::optional<QByteArray>(const QByteArray& user)>;
// Makes ExpandHome ask `lookup` about "~name" instead of the user database (an empty
// one: the database again); returns the one set before. For tests.
UserHomeLookup SetUserHomeLookup(UserHomeLookup lookup);

}  // namespace tavrin
