// The kinds of file a listing is saved as, as the save dialog offers them: their
// names, their extensions (by which a typed name picks its kind), and the name
// the dialog suggests for a listing.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "lister/request/ListingRequest.h"

namespace tavrin {

enum class SaveFormat {
    kText,       // the lines as shown, TAB-separated, each ended by LF (tavrin-list's)
    kCsv,        // the lister's CSV records
    kJsonLines,  // the lister's JSON Lines records
    kHtml,       // the lister's HTML document
    kPdf,        // the listing as printed pages (Export as PDF)
};

// Makes `request` ask the lister for the records of `format` (its OutputFormat),
// as tavrin-list's --format does: true; false for kPdf, which is no record format
// (`request` then left as it was). The one place a save type meets the lister's
// record formats.
bool AskForFormat(SaveFormat format, ListingRequest& request);

// Whether the lister writes `format`'s records (so that the dialog offers the
// type): the text form, CSV, JSON Lines and HTML.
bool ListerMakes(SaveFormat format);

// The record formats the save dialog offers, in its order: the text form first.
std::vector<SaveFormat> SavedListingFormats();

// The name of the format with its extensions, as the dialog's type list shows it
// ("Text, TAB-separated (*.txt *.tsv)"), in the user's language.
QString SaveFormatCaption(SaveFormat format);
// Its extensions without the dot, the one given to a new name first.
QStringList SaveFormatExtensions(SaveFormat format);

// The format among `offered` whose extension `name` ends in (letter case aside);
// none when it ends in none of theirs.
std::optional<SaveFormat> FormatOfName(const QString& name, const std::vector<SaveFormat>& offered);

// `name` for `format`: an extension of another offered format is replaced by the
// format's first; a name with no extension gets it; any other is kept as typed.
QString NameForFormat(const QString& name, SaveFormat format,
                      const std::vector<SaveFormat>& offered);

// The file name suggested for a listing of `folder` (an absolute path, as shown):
// "Documents listing.txt" for /home/ann/Documents, in the user's language; a
// folder name's leading dots are left out, so that the file is not hidden.
QString SuggestedSaveName(const QString& folder, SaveFormat format);

}  // namespace tavrin
