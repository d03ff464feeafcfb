// The languages the program speaks: its own catalogue of texts for the user's
// language, the toolkit's catalogue in the same language, and the locale that
// numbers in the window follow, so that the window never mixes two languages.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

class QCoreApplication;
class QTranslator;

namespace tavrin {

// The folders searched for the program's catalogues (tavrin-utility_LANG.qm), in
// order: the build tree's `translations` folder beside the program's own folder,
// then PREFIX/share/tavrin-utility/translations for a program in PREFIX/bin.
// Found from the running executable, so it works before any application object.
QStringList CatalogueFolders();

// The program's catalogue for the first of `locale`'s languages that has one in
// `folders`, or null when there is none (the texts stay English).
std::unique_ptr<QTranslator> LoadOwnCatalogue(const QLocale& locale, const QStringList& folders);

// The locale the window speaks in: the user's own where the catalogue is in the
// user's language (or the user's language is English), otherwise the catalogue's
// language, or US English without a catalogue.
QLocale WindowLocale(const QLocale& user, const QTranslator* own);

// Translates `source` (a text of the context "tavrin", marked for lupdate with
// QT_TRANSLATE_NOOP) with the catalogue set by SetStartupCatalogue; `source`
// itself when there is none or it has no translation. Works before and while the
// application object starts, where QCoreApplication::translate has no catalogue.
QString StartupText(const char* source);
// The catalogue StartupText uses (null: English); the caller keeps it alive.
void SetStartupCatalogue(const QTranslator* catalogue);

// Loads the toolkit's own translations (standard buttons and dialogs) for `locale`
// into `application`. Returns whether a translation was found; without one the
// English texts stay.
bool InstallToolkitTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace tavrin
