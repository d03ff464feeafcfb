/*
 * Defines the Filter dialog's rows of the options table and the functions that carry each row's
 * value into a ListingRequest. A row pairs a control kind with a setter, and the setter takes from
 * the OptionValue the type that goes with that kind, so the two must be changed together. Setters
 * replace what an earlier call left in their own part of the request, and an empty text means no
 * restriction. A setter returns false for text it cannot read; the rows whose setter can do so are
 * the ones that carry a problem caption and text.
 */
#include "window/options/FilterOptions.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace tavrin {
namespace {

// A check box that turns the request's switch on when checked.
template <bool ListingRequest::*Field>
bool setOn(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // std::get throws std::bad_variant_access if the value holds another type, so this setter fits
    // only rows of kind kCheck. A check box has no unreadable state, hence the plain true.
    request.*Field = std::get<bool>(value);
    return true;
}

// A check box that turns the request's switch off when checked.
template <bool ListingRequest::*Field>
bool setSwitchOff(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // For a row worded as a negative: with "Do not follow symbolic links" checked, followLinks
    // becomes false.
    request.*Field = !std::get<bool>(value);
    return true;
}

bool setMaxDepth(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // Handed on as it is: 0, which the spin box shows as "No limit", reaches the request as 0. The
    // row's minimum and maximum keep the number within 0 to 9999.
    request.maxDepth = std::get<int>(value);
    return true;
}

// ";"-separated name patterns, read as the Show row's typed ones: letters in either
// case, each pattern matching its own text too, compared with the names' bytes.
bool setExcluded(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // Emptied first, so that setting the same request twice does not gather the patterns twice.
    request.excludePatterns.clear();
    // QFile::encodeName gives the text the encoding Qt uses for file names, so that a pattern with
    // letters beyond ASCII has the same kind of bytes as the names it is compared with.
    for (const std::string& glob :
         SplitPatternList(QFile::encodeName(std::get<QString>(value)).toStdString()))
        request.excludePatterns.emplace_back(glob, true, true);
    // No typed text is refused, which is why this row has no problem caption or text.
    return true;
}

// The boxes and examples the Filter dialog's two sizes, and its two times, share.
constexpr const char* kSizeCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Size");
// QT_TRANSLATE_NOOP only marks a literal for the translation tools and yields the source text, so
// these constants hold untranslated text that has to be looked up in the "WindowOptions" context
// when shown.
constexpr const char* kSizeProblem =
    QT_TRANSLATE_NOOP("WindowOptions",
                      "Please type a size with its unit: b (bytes), k, m, g, t (powers of 1000) "
                      "or ki, mi, gi, ti (powers of 1024), such as 10k or 5MiB.");
constexpr const char* kSizeExample = QT_TRANSLATE_NOOP("WindowOptions", "Such as: 10k, 5MiB, 200b");
constexpr const char* kTimeCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Time");
constexpr const char* kTimeProblem =
    QT_TRANSLATE_NOOP("WindowOptions",
                      "Please type a time such as 10min, 36h, 2d or 3weeks, or a date such as "
                      "2024-05-04 or 2024-05-04 09:07.");

// The kinds of the Filter dialog's choice, in its items' order.
constexpr std::uint32_t kKindBits[] = {
    0,
    std::uint32_t(TypeBits::kFile),
    std::uint32_t(TypeBits::kFolder),
    std::uint32_t(TypeBits::kLink),
    std::uint32_t(TypeBits::kFifo) | std::uint32_t(TypeBits::kSocket),
    std::uint32_t(TypeBits::kBlockDevice) | std::uint32_t(TypeBits::kCharDevice),
};

// An item, typed text that names one (in any case), or the command's words for
// kinds ("file, link"); nothing typed is any kind.
bool setKinds(const WindowOption& option, const OptionValue& value, ListingRequest& request) {
    const ChoiceValue& choice = std::get<ChoiceValue>(value);
    // No bits set stands for any kind, which is also the result when nothing was typed.
    request.filter.types = 0;
    const QString typed = choice.text.trimmed();
    const QStringList items = OptionItems(option);
    // An item picked from the list has its index here and wins over the text. Typed text comes
    // with -1, and only then does the loop look for an item of that name: "folders" finds
    // "Folders", item 2.
    int item = choice.item;
    for (int i = 0; item < 0 && i < items.size(); ++i)
        if (typed.compare(items[i], Qt::CaseInsensitive) == 0) item = i;
    // The index is used for both the items and kKindBits, so a new item needs its bits at the same
    // place. Item 4, "Pipes and sockets", gives the fifo and socket bits together; an index beyond
    // the table falls through to the text.
    if (item >= 0 && item < int(std::size(kKindBits))) {
        request.filter.types = kKindBits[item];
        return true;
    }
    if (typed.isEmpty()) return true;
    // Static, so the expression is built once and not on every call. A run of separators counts as
    // one: "file, link" splits into "file" and "link" with no empty word for the blank.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& word : typed.split(separators, Qt::SkipEmptyParts)) {
        const std::optional<std::uint32_t> bit = ParseEntryType(word.toLower().toStdString());
        // The bits of the words before the unknown one stay in the request, so after false its
        // types are only part of what was typed.
        if (!bit) return false;
        // Added to the earlier words' bits rather than replacing them: "file, link" accepts
        // entries of either kind.
        request.filter.types |= *bit;
    }
    return true;
}

// Extensions separated by ";", "," or blanks, each with or without its dot.
bool setExtensions(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    request.filter.extensions.clear();
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // The dot is not a separator, so "jpg; png; tar.gz" gives three words and "tar.gz" stays one
    // extension. Empty parts are skipped, so a trailing ";" adds nothing, and blank text leaves
    // the list empty.
    for (const QString& word : std::get<QString>(value).split(separators, Qt::SkipEmptyParts)) {
        // Encoded as file names are, since extensions are kept as bytes and not as a QString.
        std::optional<std::string> extension =
            ParseExtension(QFile::encodeName(word).toStdString());
        // One unreadable word refuses the whole text; the extensions read before it are already in
        // the request.
        if (!extension) return false;
        request.filter.extensions.push_back(std::move(*extension));
    }
    return true;
}

// A size with its unit ("10k", "5 MiB"), as the least (`sign` '+') or the most
// ('-') a file's size may be; nothing typed: no bound.
template <char kSign>
bool setSize(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // Settled by the template argument, so the two size rows share this code and differ only in
    // the sign they name.
    const SizeBound::Kind kind =
        kSign == '+' ? SizeBound::Kind::kAtLeast : SizeBound::Kind::kAtMost;
    // Both size rows write to this one list, so only the bound of this row's own kind is taken
    // out. With "at least 10k" and "at most 5MiB" set, a new least size leaves the 5MiB bound in
    // place, whichever row is set first.
    auto& sizes = request.filter.sizes;
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                               [kind](const SizeBound& bound) { return bound.kind == kind; }),
                sizes.end());
    // A copy, because remove() changes the string in place and the value is const.
    QString text = std::get<QString>(value);
    // Blanks inside go too, so "5 MiB" is read as "5MiB" and text of blanks alone counts as
    // nothing typed.
    text.remove(QLatin1Char(' '));
    if (text.isEmpty()) return true;
    // The sign in front tells the parser which bound is meant: "5MiB" becomes "+5MiB" for the
    // least size and "-5MiB" for the most.
    const std::optional<SizeBound> bound =
        ParseSizeBound((QLatin1Char(kSign) + text).toStdString());
    // The earlier bound of this kind is already gone by now, so unreadable text leaves the request
    // without one.
    if (!bound) return false;
    sizes.push_back(*bound);
    return true;
}

// A duration back from the listing's start ("2d", "36h") or a local date
// ("2024-05-04"); nothing typed: no bound.
template <std::optional<TimeBound> EntryFilter::*Field>
bool setTime(const WindowOption&, const OptionValue& value, ListingRequest& request) {
    // Cleared before the text is looked at, so that emptying the field also removes a time set
    // earlier.
    request.filter.*Field = std::nullopt;
    // Only the ends are trimmed, unlike in setSize, because the blank inside "2024-05-04 09:07"
    // parts the date from the time.
    const QString text = std::get<QString>(value).trimmed();
    if (text.isEmpty()) return true;
    // Text that cannot be read leaves the field as empty as no text does; only the returned false
    // tells the two apart.
    request.filter.*Field = ParseTimeBound(text.toStdString());
    return (request.filter.*Field).has_value();
}

}  // namespace

// Each call builds the rows anew and returns them by value. The text fields point at string
// literals, so they outlive the vector and can be copied freely.
std::vector<WindowOption> FilterDialogOptions() {
    using Kind = OptionKind;
    using Home = OptionHome;
    // The rows stand in the order of their tabPlace, 50 to 60, so a row put in between means
    // renumbering those after it. Fields a row leaves out take their defaults, and the named ones
    // must follow the order in which WindowOption declares them, as C++ demands of designated
    // initializers. The two size rows and the two time rows each use one setter template with a
    // different argument, so swapping those arguments would swap the bounds without any error.
    return {
        {.objectName = "tavFilterHidden",
         .caption = QT_TRANSLATE_NOOP("WindowOptions",
                                      "Incl&ude hidden entries (names starting with \".\")"),
         .kind = Kind::kCheck,
         .home = Home::kFilterDialog,
         .tabPlace = 50,
         .settingsKey = "showHidden",
         .lockedWhileListing = true,
         .setRequest = setOn<&ListingRequest::showHidden>},
        {.objectName = "tavFilterMaxDepth",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Sub-folder &depth:"),
         .kind = Kind::kNumber,
         .home = Home::kFilterDialog,
         .tabPlace = 51,
         .settingsKey = "maxDepth",
         .lockedWhileListing = true,
         .setRequest = setMaxDepth,
         .minimum = 0,
         .maximum = 9999,
         .minimumText = QT_TRANSLATE_NOOP("WindowOptions", "No limit"),
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "With Scan Sub-folders: 1 lists the folder's own entries only, "
                                   "2 those of its sub-folders too, and so on")},
        {.objectName = "tavFilterExclude",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "&Leave out names:"),
         .kind = Kind::kText,
         .home = Home::kFilterDialog,
         .tabPlace = 52,
         .settingsKey = "excludeNames",
         .lockedWhileListing = true,
         .setRequest = setExcluded,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Entries with these names are neither listed nor entered; "
                                   "patterns separated by \";\", letters in either case"),
         .placeholder = QT_TRANSLATE_NOOP("WindowOptions", "Name patterns: .git; *.tmp")},
        {.objectName = "tavFilterOneFileSystem",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Stay on &one file system"),
         .kind = Kind::kCheck,
         .home = Home::kFilterDialog,
         .tabPlace = 53,
         .settingsKey = "oneFileSystem",
         .lockedWhileListing = true,
         .setRequest = setOn<&ListingRequest::oneFileSystem>,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Folders on another file system (a mounted disk or share) are "
                                   "listed but not entered")},
        {.objectName = "tavFilterNoLinks",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Do not follow symbolic lin&ks"),
         .kind = Kind::kCheck,
         .home = Home::kFilterDialog,
         .tabPlace = 54,
         .settingsKey = "notFollowLinks",
         .lockedWhileListing = true,
         .setRequest = setSwitchOff<&ListingRequest::followLinks>,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "A link is listed as itself, with its own size and date, and "
                                   "a link to a folder is not entered")},
        {.objectName = "tavFilterKinds",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Ent&ry type:"),
         .kind = Kind::kChoice,
         .home = Home::kFilterDialog,
         .tabPlace = 55,
         .settingsKey = "kinds",
         .lockedWhileListing = true,
         .setRequest = setKinds,
         // In kKindBits' order.
         .items = {QT_TRANSLATE_NOOP("WindowOptions", "Any kind"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Regular files"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Folders"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Links"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Pipes and sockets"),
                   QT_TRANSLATE_NOOP("WindowOptions", "Devices")},
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "The kinds of entry to list; or type the command's words, such "
                                   "as file, link, pipe, socket, block-device, char-device"),
         .problemCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Type"),
         .problemText = QT_TRANSLATE_NOOP(
             "WindowOptions",
             "Please choose a type from the list, or type kinds such as file, folder, link, "
             "pipe, socket, block-device or char-device, separated by commas.")},
        {.objectName = "tavFilterExtensions",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "E&xtensions:"),
         .kind = Kind::kText,
         .home = Home::kFilterDialog,
         .tabPlace = 56,
         .settingsKey = "extensions",
         .lockedWhileListing = true,
         .setRequest = setExtensions,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Only entries whose names end in one of these, in either case"),
         .placeholder = QT_TRANSLATE_NOOP("WindowOptions", "Such as: jpg; png; tar.gz"),
         .problemCaption = QT_TRANSLATE_NOOP("WindowOptions", "Unknown Extension"),
         .problemText = QT_TRANSLATE_NOOP("WindowOptions",
                                          "Please type extensions without \"/\", such as jpg; "
                                          "png; tar.gz.")},
        {.objectName = "tavFilterMinSize",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Size at le&ast:"),
         .kind = Kind::kText,
         .home = Home::kFilterDialog,
         .tabPlace = 57,
         .settingsKey = "sizeAtLeast",
         .lockedWhileListing = true,
         .setRequest = setSize<'+'>,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Only files at least this large; folders are "
                                   "then not listed"),
         .placeholder = kSizeExample,
         .problemCaption = kSizeCaption,
         .problemText = kSizeProblem},
        {.objectName = "tavFilterMaxSize",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Size at mo&st:"),
         .kind = Kind::kText,
         .home = Home::kFilterDialog,
         .tabPlace = 58,
         .settingsKey = "sizeAtMost",
         .lockedWhileListing = true,
         .setRequest = setSize<'-'>,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Only files at most this large; folders are "
                                   "then not listed"),
         .placeholder = kSizeExample,
         .problemCaption = kSizeCaption,
         .problemText = kSizeProblem},
        {.objectName = "tavFilterChangedWithin",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Changed &within:"),
         .kind = Kind::kText,
         .home = Home::kFilterDialog,
         .tabPlace = 59,
         .settingsKey = "changedWithin",
         .lockedWhileListing = true,
         .setRequest = setTime<&EntryFilter::changedWithin>,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Only entries changed within this time before the listing "
                                   "starts, or since this date"),
         .placeholder = QT_TRANSLATE_NOOP("WindowOptions", "Such as: 2d, 36h, 2024-05-04"),
         .problemCaption = kTimeCaption,
         .problemText = kTimeProblem},
        {.objectName = "tavFilterChangedBefore",
         .caption = QT_TRANSLATE_NOOP("WindowOptions", "Changed &before:"),
         .kind = Kind::kText,
         .home = Home::kFilterDialog,
         .tabPlace = 60,
         .settingsKey = "changedBefore",
         .lockedWhileListing = true,
         .setRequest = setTime<&EntryFilter::changedBefore>,
         .hint = QT_TRANSLATE_NOOP("WindowOptions",
                                   "Only entries changed longer than this before the listing "
                                   "starts, or before this date"),
         .placeholder = QT_TRANSLATE_NOOP("WindowOptions", "Such as: 1y, 30d, 2024-01-01"),
         .problemCaption = kTimeCaption,
         .problemText = kTimeProblem},
    };
}

}  // namespace tavrin
