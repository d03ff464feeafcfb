#include "window/options/ShowChoice.h"

#include <QFile>
#include <string>

namespace tavrin {

namespace {

// The item `text` names (in any case, blanks around it ignored), if any.
std::optional<ShowMode> namedItem(const QString& text, const QStringList& items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (text.trimmed().compare(items[i], Qt::CaseInsensitive) == 0) return ShowMode(i);
    }
    return std::nullopt;
}

// Where the item's name ends in "Folders: album*": the first ":" not escaped by
// "\"; -1 when there is none.
qsizetype kindSeparator(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\')) {
            ++i;
        } else if (text[i] == QLatin1Char(':')) {
            return i;
        }
    }
    return -1;
}

}  // namespace

std::optional<ShowChoice> ReadShowChoice(int item, const QString& typed, const QStringList& items) {
    ShowChoice choice;
    if (item >= 0) {
        choice.show = item;
        return choice;
    }
    QString text = typed.trimmed();
    if (const std::optional<ShowMode> named = namedItem(text, items)) {
        choice.show = *named;
        return choice;
    }
    // "Folders: album*": the patterns apply to the kind named before the ":".
    choice.show = kShowFiles;
    if (const qsizetype colon = kindSeparator(text); colon >= 0) {
        if (const std::optional<ShowMode> named = namedItem(text.left(colon), items)) {
            choice.show = *named;
            text = text.mid(colon + 1).trimmed();
            if (text.isEmpty()) return choice;
        }
    }
    // Patterns are matched against the names' bytes, in the file system's encoding;
    // each one also as the name it spells, which may hold "[" or "*" itself.
    for (const std::string& glob : SplitPatternList(QFile::encodeName(text).toStdString()))
        choice.namePatterns.emplace_back(glob, true, true);
    if (choice.namePatterns.empty()) return std::nullopt;
    return choice;
}

}  // namespace tavrin
