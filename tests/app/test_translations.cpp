// The languages the program speaks: the German catalogue is found and makes the
// window German (its controls, boxes and start-up lines); the numbers follow the
// window's language, not the system's; and no text the user sees bypasses the
// translation (a marking translator must reach every one of them).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <cstring>
#include <memory>

#include "app/Startup.h"
#include "app/Translations.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"

namespace {

constexpr char kRunProgramFlag[] = "--run-the-program";
const QString kBuildCatalogues = QStringLiteral(TAVRIN_BUILD_TRANSLATIONS_DIR);

// Translates every text into itself between marks, so that a text shown without
// them did not go through the translation.
class MarkingTranslator : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char* = nullptr,
                      int = -1) const override {
        return QStringLiteral("\u2039") + QString::fromUtf8(source) + QStringLiteral("\u203a");
    }
};

bool marked(const QString& text) {
    return text.startsWith(QStringLiteral("\u2039")) && text.endsWith(QStringLiteral("\u203a"));
}
bool hasWords(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// Every text a control shows or reads out, named after where it is.
QList<QPair<QString, QString>> shownTexts(QWidget* window) {
    QList<QPair<QString, QString>> texts;
    const auto add = [&texts](const QObject* where, const char* what, const QString& text) {
        texts.append({where->objectName() + QLatin1Char('.') + QLatin1String(what), text});
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget == window) add(widget, "windowTitle", widget->windowTitle());
        add(widget, "toolTip", widget->toolTip());
        add(widget, "statusTip", widget->statusTip());
        add(widget, "whatsThis", widget->whatsThis());
        add(widget, "accessibleName", widget->accessibleName());
        add(widget, "accessibleDescription", widget->accessibleDescription());
        if (auto* label = qobject_cast<QLabel*>(widget)) add(label, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button, "text", button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) add(group, "title", group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            add(edit, "placeholderText", edit->placeholderText());
        if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
            for (int i = 0; i < combo->count(); ++i) add(combo, "item", combo->itemText(i));
        for (const QAction* action : widget->actions()) {
            add(widget, "action", action->text());
            add(widget, "actionToolTip", action->toolTip());
        }
        if (auto* bar = qobject_cast<QStatusBar*>(widget))
            add(bar, "message", bar->currentMessage());
    }
    return texts;
}

QPushButton* button(QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        tavrin::SetMessageBoxHandler({});
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(QLocale::c());
    }

    void catalogueForTheUsersLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("found");
        QTest::newRow("German, Germany") << "de_DE" << true;
        QTest::newRow("German, Switzerland") << "de_CH" << true;
        QTest::newRow("English") << "en_GB" << false;
        QTest::newRow("French: none") << "fr_FR" << false;
    }

    void catalogueForTheUsersLanguage() {
        QFETCH(QString, locale);
        QFETCH(bool, found);
        const std::unique_ptr<QTranslator> catalogue = tavrin::LoadOwnCatalogue(
            QLocale(locale), {QStringLiteral("/nonexistent"), kBuildCatalogues});
        QCOMPARE(catalogue != nullptr, found);
        if (catalogue)
            QCOMPARE(catalogue->translate("TtavForm1", "&List"), QStringLiteral("Auf&listen"));
    }

    // The status bar's count is grouped as the language the window speaks groups it.
    void numbersFollowTheWindowsLanguage_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("number");
        QTest::newRow("German window") << "de_DE"
                                       << "235.746";
        QTest::newRow("Swiss German window, Swiss numbers") << "de_CH"
                                                            << "235\u2019746";
        QTest::newRow("English window for a French user") << "fr_FR"
                                                          << "235,746";
        QTest::newRow("British English") << "en_GB"
                                         << "235,746";
    }

    void numbersFollowTheWindowsLanguage() {
        QFETCH(QString, user);
        QFETCH(QString, number);
        const std::unique_ptr<QTranslator> catalogue =
            tavrin::LoadOwnCatalogue(QLocale(user), {kBuildCatalogues});
        QCOMPARE(tavrin::WindowLocale(QLocale(user), catalogue.get()).toString(235746), number);
    }

    // The window under German: its controls and its boxes speak German.
    void germanWindow() {
        std::unique_ptr<QTranslator> catalogue =
            tavrin::LoadOwnCatalogue(QLocale(QStringLiteral("de_DE")), {kBuildCatalogues});
        QVERIFY(catalogue);
        auto* installed = catalogue.release();
        installed->setParent(qApp);
        QCoreApplication::installTranslator(installed);
        TtavForm1 window;
        window.show();
        QCOMPARE(button(window, "tavList")->text(), QStringLiteral("Auf&listen"));
        QCOMPARE(button(window, "tavCopy")->text(), QStringLiteral("&Kopieren"));
        QCOMPARE(button(window, "tavQuit")->text(), QStringLiteral("&Beenden"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("tavLabel1"))->text(),
                 QStringLiteral("&Ordner:"));
        auto* show = window.findChild<QComboBox*>(QStringLiteral("tavComboBox1"));
        QCOMPARE(show->itemText(2), QStringLiteral("Dateien und Ordner"));
        QCOMPARE(window.findChild<QAbstractButton*>(QStringLiteral("tavCheckBox1"))->text(),
                 QStringLiteral("&Unterordner durchsuchen"));
        QCOMPARE(window.findChild<QStatusBar*>(QStringLiteral("tavStatusBar"))->currentMessage(),
                 QStringLiteral("Bitte wählen Sie einen Ordner zum Auflisten aus"));
        tavrin::MessageBoxRequest seen;
        tavrin::SetMessageBoxHandler([&seen](const tavrin::MessageBoxRequest& request) {
            seen = request;
            return tavrin::MessageBoxAnswer::Ok;
        });
        QTest::mouseClick(button(window, "tavAbout"), Qt::LeftButton);
        QCOMPARE(seen.caption, QStringLiteral("Über Tavrin Utility 2"));
    }

    // A text shown without going through the translation comes out unmarked.
    void everyShownTextIsTranslated() {
        auto* marking = new MarkingTranslator;
        marking->setParent(qApp);
        QCoreApplication::installTranslator(marking);
        TtavForm1 window;
        window.show();
        QStringList bypassing;
        const auto check = [&bypassing](const QString& where, const QString& text) {
            for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r?\n"))))
                if (hasWords(line) && !marked(line.trimmed()))
                    bypassing << where + QStringLiteral(": ") + line;
        };
        for (const auto& [where, text] : shownTexts(&window)) check(where, text);

        // The boxes: no folder chosen, and About.
        QList<tavrin::MessageBoxRequest> boxes;
        tavrin::SetMessageBoxHandler([&boxes](const tavrin::MessageBoxRequest& request) {
            boxes << request;
            return tavrin::MessageBoxAnswer::Ok;
        });
        QTest::mouseClick(button(window, "tavList"), Qt::LeftButton);
        QTest::mouseClick(button(window, "tavAbout"), Qt::LeftButton);
        QCOMPARE(boxes.size(), 2);
        for (const tavrin::MessageBoxRequest& box : boxes) {
            check(QStringLiteral("box caption"), box.caption);
            check(QStringLiteral("box text"), box.text);
        }
        QVERIFY2(bypassing.isEmpty(), qPrintable(bypassing.join(QLatin1Char('\n'))));
    }

    // The real start-up finds the catalogue beside the program and speaks German
    // before any window exists: usage errors and the missing display.
    void germanStartup_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("usage error")
            << QStringList{"--bogus"} << "QT_QPA_PLATFORM=offscreen" << 2
            << "tavrin-utility: unbekannte Option \u201e--bogus\u201c\n"
               "Weitere Informationen mit \u201etavrin-utility --help\u201c.\n";
        QTest::newRow("no display")
            << QStringList{} << "" << 1
            << "tavrin-utility: keine Verbindung zu einer Anzeige m\u00f6glich (weder DISPLAY "
               "noch WAYLAND_DISPLAY ist gesetzt); tavrin-list listet Ordner auch ohne "
               "Anzeige auf\n";
    }

    void germanStartup() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(int, status);
        QFETCH(QString, err);
        // The program's own layout: PROGRAM_FOLDER/program and ../translations.
        QTemporaryDir tree(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/layout-XXXXXX"));
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("bin")));
        const QString program = tree.filePath(QStringLiteral("bin/tavrin-utility"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::link(kBuildCatalogues, tree.filePath(QStringLiteral("translations"))));
        QProcessEnvironment env;
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        env.insert(QStringLiteral("HOME"), QDir::tempPath());
        if (!environment.isEmpty())
            env.insert(environment.section(QLatin1Char('='), 0, 0),
                       environment.section(QLatin1Char('='), 1));
        QProcess child;
        child.setProcessEnvironment(env);
        arguments.prepend(QString::fromLatin1(kRunProgramFlag));
        child.start(program, arguments);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(child.readAllStandardError()), err);
        QCOMPARE(child.exitCode(), status);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kRunProgramFlag) == 0) {
        argv[1] = argv[0];
        int childArgc = argc - 1;
        return tavrin::RunTavrinUtility(childArgc, argv + 1);
    }
    QApplication application(argc, argv);
    TranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_translations.moc"
