// Counts in the window's texts go through the catalogues' plural forms,
// tr("%Ln entries", "", n), so that each language picks its own form (Polish has
// three, and "1" is not the only singular). tr() takes the count as an int.
#pragma once

#include <QLocale>
#include <QString>
#include <climits>
#include <concepts>

namespace tavrin {

// The text `translate(n)` gives for `count` (`translate` calls tr() with its n).
// A count beyond an int's range is given to it as another number with the same
// last nine digits, which is what every language's rule for its forms looks at
// (and never 0, 1 or 2), and the figure of the real count replaces that number's.
template <std::integral Count, typename Translate>
QString CountText(Count count, const Translate& translate) {
    if (count >= 0 && static_cast<unsigned long long>(count) <= INT_MAX)
        return translate(static_cast<int>(count));
    const auto alike =
        static_cast<int>(1'000'000'000 + static_cast<unsigned long long>(count) % 1'000'000'000ULL);
    const QLocale locale;
    QString text = translate(alike);
    return text.replace(locale.toString(alike), locale.toString(static_cast<qulonglong>(count)));
}

}  // namespace tavrin
