// The Columns dialog, through the dialogs seam: columns chosen and ordered with
// Move Up and Move Down, the time and size styles, all in the listing and its
// header; the form's three boxes and the dialog agree both ways; Cancel changes
// nothing; the choices are remembered across a restart (the settings file in a
// temporary config folder); its controls are keyboard reachable with letters of
// their own; a header line in Copy and Save when asked; an unknown typed time style
// gets its box.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/ListingCommands.h"
#include "window/options/ColumnsDialog.h"
#include "window/options/WindowOptions.h"
#include "window/settings/RememberedSettings.h"
#include "window/view/ColumnHeader.h"

class ColumnsDialogTest : public QObject, public tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;
    std::unique_ptr<QTemporaryDir> config_;
    QByteArray oldConfig_;
    int dialogsRun_ = 0;

    QListWidget* list() const { return control<QListWidget>("tavColumnsList"); }
    QComboBox* timeStyle() const { return control<QComboBox>("tavTimeStyle"); }
    QComboBox* sizeStyle() const { return control<QComboBox>("tavSizeStyle"); }
    QStringList headerNames() const {
        return form_->findChild<tavrin::ColumnHeader*>(QStringLiteral("listingHeader"))->names();
    }
    QListWidgetItem* item(const QString& text) const {
        const QList<QListWidgetItem*> found = list()->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    QStringList checkedItems() const {
        QStringList checked;
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->checkState() == Qt::Checked) checked << list()->item(i)->text();
        return checked;
    }
    // Opens the dialog with its shortcut; `inside` works its controls, then `button`
    // ("columnsOk" or "columnsCancel") is clicked.
    void runDialog(const std::function<void(QDialog&)>& inside, const char* button) {
        tavrin::SetDialogHandler([&](QDialog& dialog) {
            ++dialogsRun_;
            inside(dialog);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)),
                              Qt::LeftButton);
            return dialog.result();
        });
        const int before = dialogsRun_;
        listing()->setFocus();
        QTest::keyClick(form_.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        tavrin::SetDialogHandler({});
        QCOMPARE(dialogsRun_, before + 1);
    }
    // Selects `text` in the list and moves it up `times` with the button.
    static void moveUp(QDialog& dialog, QListWidget& list, const QString& text, int times) {
        list.setCurrentItem(list.findItems(text, Qt::MatchExactly).front());
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(dialog.findChild<QPushButton*>("columnsMoveUp"), Qt::LeftButton);
    }
    void listTree() { listFolder(QString::fromStdString(tree_->root())); }

  private slots:
    void init() {
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
        tree_ = std::make_unique<tavrin::test::TestTree>("f big.bin 12345678\n");
        openWindow();
    }
    void cleanup() {
        closeWindow();
        tree_.reset();
        qputenv("XDG_CONFIG_HOME", oldConfig_);
        config_.reset();
    }

    // Chosen, ordered and styled in the dialog: the listing's columns and values.
    void choiceOrderAndStyles() {
        QCOMPARE(control<QDialog>("columnsDialog")->isVisible(), false);
        runDialog(
            [this](QDialog& dialog) {
                QVERIFY(dialog.isAncestorOf(list()));
                item(QStringLiteral("Size"))->setCheckState(Qt::Checked);
                item(QStringLiteral("Modified"))->setCheckState(Qt::Checked);
                item(QStringLiteral("Extension"))->setCheckState(Qt::Checked);
                moveUp(dialog, *list(), QStringLiteral("Extension"), 5);  // before Size
                timeStyle()->setCurrentIndex(2);                          // full ISO
                sizeStyle()->setCurrentIndex(1);                          // human-readable
            },
            "columnsOk");
        // The boxes of the dialog's columns follow it.
        QVERIFY(option(1)->isChecked());
        QVERIFY(option(2)->isChecked());
        QVERIFY(!option(0)->isChecked());
        // The request the window lists with, and the values the lister writes for it.
        folderBox()->setText(QString::fromStdString(tree_->root()));
        tavrin::ListingRequest request;
        QCOMPARE(tavrin::FillListingRequest(*form_, request), nullptr);
        using tavrin::Column;
        QVERIFY(request.columns ==
                (std::vector{Column::kName, Column::kExtension, Column::kSize, Column::kModified}));
        QVERIFY((request.timeStyle == tavrin::TimeStyle{tavrin::TimeStyle::Kind::kFullIso, {}}));
        QVERIFY(request.sizeStyle == tavrin::SizeStyle::kHumanReadable);
        listTree();
        QCOMPARE(headerNames(), (QStringList{"Name", "Extension", "Size", "Modified"}));
        const QStringList fields = listing()->lineText(0).split(QLatin1Char('\t'));
        QCOMPARE(fields, (QStringList{"big.bin", "bin", "12M", fields.value(3)}));
        QVERIFY2(QRegularExpression(
                     QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{9} [+-]\d{4}$)"))
                     .match(fields[3])
                     .hasMatch(),
                 qPrintable(fields[3]));
    }

    // A box ticked on the form is ticked in the dialog; Cancel keeps every control.
    void boxesAndDialogAgreeAndCancelKeeps() {
        option(0)->setChecked(true);
        QStringList seen;
        runDialog(
            [&](QDialog&) {
                seen = checkedItems();
                item(QStringLiteral("Full Path"))->setCheckState(Qt::Unchecked);
                item(QStringLiteral("Owner"))->setCheckState(Qt::Checked);
                sizeStyle()->setCurrentIndex(2);
            },
            "columnsCancel");
        QCOMPARE(seen, QStringList{"Full Path"});
        QCOMPARE(checkedItems(), QStringList{"Full Path"});
        QCOMPARE(sizeStyle()->currentIndex(), 0);
        QVERIFY(option(0)->isChecked());
        // Unticked in the dialog, the box is unticked.
        runDialog(
            [&](QDialog&) { item(QStringLiteral("Full Path"))->setCheckState(Qt::Unchecked); },
            "columnsOk");
        QVERIFY(!option(0)->isChecked());
        listTree();
        QCOMPARE(listing()->lineText(0), QStringLiteral("big.bin"));
    }

    // Saved, the window closed and opened again: the same choices.
    void rememberedAcrossARestart() {
        runDialog(
            [this](QDialog& dialog) {
                item(QStringLiteral("Owner"))->setCheckState(Qt::Checked);
                item(QStringLiteral("Size"))->setCheckState(Qt::Checked);
                moveUp(dialog, *list(), QStringLiteral("Owner"), 7);
                timeStyle()->setCurrentIndex(1);
                sizeStyle()->setCurrentIndex(2);
            },
            "columnsOk");
        QCOMPARE(checkedItems(), (QStringList{"Owner", "Size"}));
        QVERIFY(tavrin::SaveWindowSettings(*form_));
        closeWindow();
        openWindow();
        QCOMPARE(checkedItems(), QStringList{});
        tavrin::RestoreWindowSettings(*form_);
        QCOMPARE(checkedItems(), (QStringList{"Owner", "Size"}));
        QCOMPARE(timeStyle()->currentIndex(), 1);
        QCOMPARE(sizeStyle()->currentIndex(), 2);
        QVERIFY(option(1)->isChecked());
        listTree();
        QCOMPARE(headerNames(), (QStringList{"Name", "Owner", "Size"}));
    }

    // The dialog's controls: a label with a letter for each, Move Up and Down too,
    // no letter twice; the buttons move the current item only where it can go.
    void keyboardReachable() {
        runDialog(
            [this](QDialog& dialog) {
                QStringList letters;
                for (auto* label : dialog.findChildren<QLabel*>()) {
                    QVERIFY2(label->buddy(), qPrintable(label->text()));
                    letters << label->text().mid(label->text().indexOf(QLatin1Char('&')) + 1, 1);
                }
                for (auto* button : dialog.findChildren<QAbstractButton*>()) {
                    const qsizetype at = button->text().indexOf(QLatin1Char('&'));
                    if (at >= 0) letters << button->text().mid(at + 1, 1);
                }
                for (const QString& letter : letters)
                    QVERIFY2(letters.count(letter) == 1, qPrintable(letter));
                auto* up = dialog.findChild<QPushButton*>("columnsMoveUp");
                auto* down = dialog.findChild<QPushButton*>("columnsMoveDown");
                list()->setCurrentRow(0);
                QVERIFY(!up->isEnabled());
                QVERIFY(down->isEnabled());
                list()->setCurrentRow(list()->count() - 1);
                QVERIFY(up->isEnabled());
                QVERIFY(!down->isEnabled());
                // Space ticks the current item.
                list()->setFocus();
                list()->setCurrentRow(0);
                QTest::keyClick(list(), Qt::Key_Space);
                QCOMPARE(list()->item(0)->checkState(), Qt::Checked);
            },
            "columnsOk");
        QVERIFY(option(0)->isChecked());  // the first item is the full path
    }

    // Asked for in the dialog, Copy and Save write the columns' names first (as
    // tavrin-list --header does); the screen shows its header and the lines alone.
    void headerLineInCopyAndSave() {
        option(1)->setChecked(true);
        listTree();
        clickButton("tavCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("big.bin\t12345678\r\n"));
        runDialog([this](QDialog&) { control<QCheckBox>("tavHeaderLine")->setChecked(true); },
                  "columnsOk");
        listTree();
        QCOMPARE(listing()->lineCount(), 1);
        clickButton("tavCopy");
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("name\tsize\r\nbig.bin\t12345678\r\n"));

        tavrin::test::TestTree out;
        const QString path = QString::fromStdString(out.root()) + QStringLiteral("/saved.txt");
        tavrin::test::SaveDialogAnswer answer;
        answer.path = path;
        form_->findChild<QAction*>(QStringLiteral("saveListingAction"))->trigger();
        auto* commands = form_->findChild<tavrin::ListingCommands*>();
        QVERIFY(QTest::qWaitFor([commands] { return !commands->isWorking(); }, 30000));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("name\tsize\nbig.bin\t12345678\n"));
    }

    void unknownTimeStyleHasItsBox() {
        runDialog(
            [this](QDialog&) {
                timeStyle()->setCurrentIndex(-1);
                timeStyle()->setEditText(QStringLiteral("   "));
            },
            "columnsOk");
        listTree();
        QCOMPARE(boxCaptions(), QStringList{"Unknown Time Style"});
        QCOMPARE(listing()->lineCount(), 0);
        // A typed format is a style of its own, its "+" may be left out.
        for (const QString& typed : {QStringLiteral("%Y"), QStringLiteral("+%Y")}) {
            timeStyle()->setEditText(typed);
            tavrin::ListingRequest request;
            QCOMPARE(tavrin::FillListingRequest(*form_, request), nullptr);
            QVERIFY(
                (request.timeStyle == tavrin::TimeStyle{tavrin::TimeStyle::Kind::kFormat, "%Y"}));
        }
        option(2)->setChecked(true);
        boxes_.clear();
        listTree();
        QVERIFY2(QRegularExpression(QStringLiteral("^big\\.bin\t\\d{4}$"))
                     .match(listing()->lineText(0))
                     .hasMatch(),
                 qPrintable(listing()->lineText(0)));
    }
};

QTEST_MAIN(ColumnsDialogTest)
#include "test_columns_dialog.moc"
