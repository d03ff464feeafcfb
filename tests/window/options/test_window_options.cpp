// The table of the window's options and the controls made from it: every row is
// one control of its own name, key and keyboard place, with a caption whose
// mnemonic is its own; each kind of control gives its value and takes one back,
// refusing what it cannot hold; and the request is filled from the controls found
// under a window by name, the first row that asks for nothing to list named.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "window/input/FolderBox.h"
#include "window/options/OptionControls.h"
#include "window/options/WindowOptions.h"

namespace {

using tavrin::ChoiceValue;
using tavrin::OptionKind;
using tavrin::OptionValue;
using tavrin::WindowOption;

// A window holding a control of every row, as the form and its dialogs would.
std::unique_ptr<QWidget> windowWithEveryOption() {
    auto window = std::make_unique<QWidget>();
    for (const WindowOption& option : tavrin::WindowOptions())
        tavrin::MakeOptionControl(option, window.get());
    return window;
}

// Rows of every kind that no option of today has, for the kinds' own checks.
const WindowOption kText{.objectName = "text",
                         .caption = nullptr,
                         .kind = OptionKind::kText,
                         .home = tavrin::OptionHome::kOptionsGroup,
                         .tabPlace = 0,
                         .settingsKey = nullptr,
                         .lockedWhileListing = false,
                         .setRequest = nullptr};
const WindowOption kNumber{.objectName = "number",
                           .caption = nullptr,
                           .kind = OptionKind::kNumber,
                           .home = tavrin::OptionHome::kOptionsGroup,
                           .tabPlace = 0,
                           .settingsKey = nullptr,
                           .lockedWhileListing = false,
                           .setRequest = nullptr,
                           .minimum = 0,
                           .maximum = 99};
const WindowOption kList{.objectName = "list",
                         .caption = nullptr,
                         .kind = OptionKind::kList,
                         .home = tavrin::OptionHome::kOptionsGroup,
                         .tabPlace = 0,
                         .settingsKey = nullptr,
                         .lockedWhileListing = false,
                         .setRequest = nullptr,
                         .items = {"Name", "Path", "Size", "Date"}};

}  // namespace

class WindowOptionsTest : public QObject {
    Q_OBJECT

  private slots:
    // One row a control: names, keys and keyboard places each once, a caption's
    // mnemonic unlike any other's, a choice with items, a problem box for a row that
    // can find nothing to list.
    void tableIsConsistent() {
        std::set<std::string> names, keys;
        std::set<int> places;
        QSet<QChar> mnemonics;
        for (const WindowOption& option : tavrin::WindowOptions()) {
            QVERIFY2(names.insert(option.objectName).second, option.objectName);
            if (option.settingsKey)
                QVERIFY2(keys.insert(option.settingsKey).second, option.objectName);
            QVERIFY2(places.insert(option.tabPlace).second, option.objectName);
            QVERIFY(option.setRequest);
            if (option.caption) {
                const QString caption = QString::fromLatin1(option.caption);
                const qsizetype amp = caption.indexOf(QLatin1Char('&'));
                QVERIFY2(amp >= 0 && amp + 1 < caption.size(), option.caption);
                QVERIFY2(!mnemonics.contains(caption.at(amp + 1).toLower()), option.caption);
                mnemonics.insert(caption.at(amp + 1).toLower());
            }
            if (option.kind == OptionKind::kChoice) QVERIFY(!option.items.empty());
            QCOMPARE(option.problemCaption == nullptr, option.problemText == nullptr);
            QCOMPARE(tavrin::FindWindowOption(option.objectName), &option);
        }
        QCOMPARE(tavrin::FindWindowOption("noSuchControl"), nullptr);
    }

    // Each row's control is of its kind, named, and at its first-start value.
    void controlsOfEveryRow() {
        const auto window = windowWithEveryOption();
        for (const WindowOption& option : tavrin::WindowOptions()) {
            QWidget* control = tavrin::OptionControl(*window, option);
            QVERIFY2(control, option.objectName);
            const std::optional<OptionValue> value = tavrin::ReadOptionValue(option, *control);
            QVERIFY2(value && value->index() == std::size_t(option.kind), option.objectName);
            if (option.kind == OptionKind::kCheck) QCOMPARE(std::get<bool>(*value), false);
            if (option.kind == OptionKind::kChoice) QCOMPARE(std::get<ChoiceValue>(*value).item, 0);
            if (option.kind == OptionKind::kFolder) QVERIFY(std::get<QByteArray>(*value).isEmpty());
        }
    }

    // Every kind gives back what it was given, and refuses what it cannot hold,
    // staying as it was.
    void valuesOfEveryKind() {
        QWidget window;
        const WindowOption* folder = tavrin::FindWindowOption("tavDirectoryEdit1");
        const WindowOption* check = tavrin::FindWindowOption("tavCheckBox1");
        const WindowOption* choice = tavrin::FindWindowOption("tavComboBox1");
        const struct {
            const WindowOption* option;
            OptionValue good;
            std::vector<OptionValue> refused;
        } cases[] = {
            {folder, QByteArray("/srv/caf\xe9"), {true, QString("text")}},
            {check, true, {1, QByteArray("x")}},
            // An item reads back with its caption.
            {choice,
             ChoiceValue{2, "Files and Folders"},
             {ChoiceValue{3, {}}, ChoiceValue{-2, {}}, false}},
            {choice, ChoiceValue{-1, "*.jpg"}, {QStringList{}}},
            {&kText, QString("build"), {7}},
            {&kNumber, 42, {100, -1, QString("42")}},
            {&kList,
             QStringList{"Size", "Name"},
             {QStringList{"Name", "Name"}, QStringList{"Colour"}, QString("Name")}},
        };
        for (const auto& one : cases) {
            QWidget* control = tavrin::MakeOptionControl(*one.option, &window);
            QVERIFY(tavrin::WriteOptionValue(*one.option, *control, one.good));
            QVERIFY2(tavrin::ReadOptionValue(*one.option, *control) == one.good,
                     one.option->objectName);
            for (const OptionValue& refused : one.refused) {
                QVERIFY2(!tavrin::WriteOptionValue(*one.option, *control, refused),
                         one.option->objectName);
                QVERIFY2(tavrin::ReadOptionValue(*one.option, *control) == one.good,
                         one.option->objectName);
            }
        }
        // A list keeps the user's order of the chosen items, the others after them.
        auto* list = window.findChild<QListWidget*>("list");
        QCOMPARE(list->item(0)->text(), QStringLiteral("Size"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Name"));
        QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(list->count(), 4);
        // A control of another kind than its row's gives no value and takes none.
        QCheckBox stranger;
        QVERIFY(!tavrin::ReadOptionValue(*folder, stranger));
        QVERIFY(!tavrin::WriteOptionValue(*folder, stranger, QByteArray("/")));
    }

    // The request from the controls under a window; the first row that asks for
    // nothing to list is named, in the table's order.
    void requestFromTheControls() {
        const auto window = windowWithEveryOption();
        tavrin::ListingRequest request;
        const WindowOption* problem = tavrin::FillListingRequest(*window, request);
        QVERIFY(problem);
        QCOMPARE(QString::fromLatin1(problem->problemCaption), QStringLiteral("Choose A Folder"));

        window->findChild<FolderBox*>("tavDirectoryEdit1")->setFolderBytes("/srv/x");
        auto* show = window->findChild<QComboBox*>("tavComboBox1");
        show->setCurrentIndex(-1);
        show->setEditText(QStringLiteral(" ; "));
        problem = tavrin::FillListingRequest(*window, request);
        QVERIFY(problem);
        QCOMPARE(QString::fromLatin1(problem->problemCaption), QStringLiteral("Unknown Selection"));

        show->setEditText(QStringLiteral("*.jpg"));
        for (const char* name : {"tavCheckBox1", "tavCheckGroup2Item1", "tavCheckGroup2Item3"})
            window->findChild<QCheckBox*>(name)->setChecked(true);
        request = {};
        QCOMPARE(tavrin::FillListingRequest(*window, request), nullptr);
        QCOMPARE(request.folder, std::string("/srv/x"));
        QCOMPARE(request.show, tavrin::kShowFiles);
        QCOMPARE(request.namePatterns.size(), std::size_t(1));
        QVERIFY(request.scanSubFolders);
        QVERIFY(!tavrin::HasColumn(request.columns, tavrin::Column::kPath));
        QVERIFY(tavrin::HasColumn(request.columns, tavrin::Column::kSize));
        QVERIFY(!tavrin::HasColumn(request.columns, tavrin::Column::kModified));
        QVERIFY(request.sort.key == tavrin::SortKey::kName);
    }
};

QTEST_MAIN(WindowOptionsTest)
#include "test_window_options.moc"
