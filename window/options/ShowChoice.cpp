#include "window/options/ShowChoice.h"

#include <QFile>
#include <string>

namespace tavrin {

std::optional<ShowChoice> ReadShowChoice(int item, const QString& typed, const QStringList& items) {
    ShowChoice choice;
    if (item >= 0) {
        choice.show = item;
        return choice;
    }
    const QString text = typed.trimmed();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (text.compare(items[i], Qt::CaseInsensitive) == 0) {
            choice.show = ShowMode(i);
            return choice;
        }
    }
    // Patterns are matched against the names' bytes, in the file system's encoding.
    for (const std::string& glob : SplitPatternList(QFile::encodeName(text).toStdString()))
        choice.namePatterns.push_back({glob, true});
    if (choice.namePatterns.empty()) return std::nullopt;
    choice.show = kShowFiles;
    return choice;
}

}  // namespace tavrin
