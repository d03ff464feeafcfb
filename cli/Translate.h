// The command's texts in the user's language, through GNU gettext (the C library
// has it): _() looks a text up, N_() only marks one for the template where a table
// names it and the text is looked up where it is shown, ngettext() picks the form
// for a count. Only for the command's .cpp files: the macros are short names.
#pragma once

#include <libintl.h>

// _ is GNU gettext's convention, the name xgettext looks for; neither the C
// library nor the compiler uses it.
#define _(text) ::gettext(text)  // NOLINT(bugprone-reserved-identifier)
#define N_(text) text

namespace tavrin {

// The catalogue's name: share/locale/LANG/LC_MESSAGES/tavrin-list.mo.
inline constexpr char kTextDomain[] = "tavrin-list";

// Opens the command's catalogue for the user's language (as gettext chooses it:
// LANGUAGE, LC_ALL, LC_MESSAGES, LANG, after setlocale): the one the build made
// beside the program (../translations/tavrin-list), else the one installed with
// it (../share/locale), else the one in the folder the build was configured to
// install into. Without a catalogue for the language every text stays English.
void OpenCatalogue() noexcept;

}  // namespace tavrin
