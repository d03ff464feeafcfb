#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrin {
namespace {

const QTranslator*& startupCatalogue() {
    static const QTranslator* catalogue = nullptr;
    return catalogue;
}

}  // namespace

QStringList CatalogueFolders() {
    // /proc/self/exe names the program even before an application object exists.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programFolder.isEmpty()) return {};
    const QDir folder(programFolder);
    return {
        QDir::cleanPath(folder.filePath(QStringLiteral("../translations"))),
        QDir::cleanPath(folder.filePath(QStringLiteral("../share/tavrin-utility/translations")))};
}

std::unique_ptr<QTranslator> LoadOwnCatalogue(const QLocale& locale, const QStringList& folders) {
    for (const QString& folder : folders) {
        auto catalogue = std::make_unique<QTranslator>();
        if (catalogue->load(locale, QStringLiteral("tavrin-utility"), QStringLiteral("_"), folder))
            return catalogue;
    }
    return nullptr;
}

QLocale WindowLocale(const QLocale& user, const QTranslator* own) {
    if (own) {
        const QLocale spoken(own->language());
        return spoken.language() == user.language() ? user : spoken;
    }
    if (user.language() == QLocale::English) return user;
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString StartupText(const char* source) {
    if (const QTranslator* catalogue = startupCatalogue()) {
        QString translated = catalogue->translate("tavrin", source);
        if (!translated.isEmpty()) return translated;
    }
    return QString::fromUtf8(source);
}

void SetStartupCatalogue(const QTranslator* catalogue) { startupCatalogue() = catalogue; }

bool InstallToolkitTranslations(QCoreApplication& application, const QLocale& locale) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace tavrin
