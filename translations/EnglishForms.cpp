// The window's English plural forms. Its counts are written once, in the plural
// ("%Ln entries listed"), and each catalogue gives every form of its language; for
// English that is tavrin-utility_en.ts (its counted texts alone), compiled into
// every program that links the window, so that "1 entry listed" reads right with
// no catalogue at all: in English, in a language without one, and in the tests.
#include <QCoreApplication>
#include <QTranslator>

namespace {

void installEnglishForms() {
    // Not a child of the application: code that takes the catalogues it finds
    // there out again (to change the language) leaves the English forms alone.
    // Installed first, so that every catalogue installed later is asked first.
    static QTranslator forms;
    static const bool loaded =
        forms.load(QStringLiteral(":/tavrin/english-forms/tavrin-utility_en.qm"));
    if (loaded) QCoreApplication::installTranslator(&forms);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishForms)
