// The save dialog: the name it suggests and the types it offers, a typed extension
// choosing the type and a chosen type the extension, the folder's entries read off
// the GUI thread (folders first, hidden ones left out), moving between folders by
// the list, Up and the folder box, a folder's name typed taking the dialog there,
// and a name's bytes kept where they are not UTF-8.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/SaveDialog.h"
#include "window/commands/SaveFormats.h"

namespace {

using tavrin::SaveFormat;

const std::vector<SaveFormat> kAll{SaveFormat::kText, SaveFormat::kCsv, SaveFormat::kJsonLines,
                                   SaveFormat::kHtml, SaveFormat::kPdf};

QStringList listed(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

}  // namespace

Q_DECLARE_METATYPE(SaveFormat)

class SaveDialogTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::SaveDialog> dialog_;

    // A dialog over `folder` offering every type, shown, its folder read.
    tavrin::SaveDialog& open(const std::string& folder, const QString& name = "x.txt") {
        dialog_ = std::make_unique<tavrin::SaveDialog>(
            tavrin::SaveDialogSetup{"Save", QByteArray::fromStdString(folder), name, kAll,
                                    SaveFormat::kText},
            nullptr);
        dialog_->show();
        (void)QTest::qWaitFor([this] { return !dialog_->isWaiting(); }, 10000);
        return *dialog_;
    }
    template <typename T>
    T* child(const char* name) const {
        return dialog_->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* nameEdit() const { return child<QLineEdit>("saveNameEdit"); }
    QComboBox* typeBox() const { return child<QComboBox>("saveTypeBox"); }
    QListWidget* entryList() const { return child<QListWidget>("saveEntryList"); }
    void clickSave() {
        child<QDialogButtonBox>("saveButtons")->button(QDialogButtonBox::Save)->click();
        (void)QTest::qWaitFor([this] { return !dialog_->isWaiting(); }, 10000);
    }

  private slots:
    void init() { openWindow(false); }
    void cleanup() {
        dialog_.reset();
        closeWindow();
    }

    void suggestedName_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<SaveFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("a folder") << "/home/ann/Documents" << SaveFormat::kText
                                  << "Documents listing.txt";
        QTest::newRow("trailing slash") << "/srv/data/" << SaveFormat::kText << "data listing.txt";
        QTest::newRow("the root") << "/" << SaveFormat::kText << "Folder listing.txt";
        QTest::newRow("a hidden folder")
            << "/home/ann/.config" << SaveFormat::kText << "config listing.txt";
        QTest::newRow("as PDF") << "/srv/Fotos 2024" << SaveFormat::kPdf
                                << "Fotos 2024 listing.pdf";
        QTest::newRow("as CSV") << "/srv/data" << SaveFormat::kCsv << "data listing.csv";
    }

    void suggestedName() {
        QFETCH(QString, folder);
        QFETCH(SaveFormat, format);
        QFETCH(QString, name);
        QCOMPARE(tavrin::SuggestedSaveName(folder, format), name);
    }

    void extensions_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("named");  // the format the name picks, -1: none
        QTest::addColumn<SaveFormat>("format");
        QTest::addColumn<QString>("forFormat");
        QTest::newRow("csv") << "report.csv" << int(SaveFormat::kCsv) << SaveFormat::kCsv
                             << "report.csv";
        QTest::newRow("upper case")
            << "REPORT.TSV" << int(SaveFormat::kText) << SaveFormat::kHtml << "REPORT.html";
        QTest::newRow("json lines")
            << "r.ndjson" << int(SaveFormat::kJsonLines) << SaveFormat::kText << "r.txt";
        QTest::newRow("no extension") << "report" << -1 << SaveFormat::kCsv << "report.csv";
        QTest::newRow("trailing dot") << "report." << -1 << SaveFormat::kText << "report.txt";
        QTest::newRow("an unknown one kept")
            << "report.log" << -1 << SaveFormat::kCsv << "report.log";
        QTest::newRow("a hidden name") << ".report" << -1 << SaveFormat::kHtml << ".report.html";
        QTest::newRow("a dot in a folder")
            << "out.d/report" << -1 << SaveFormat::kPdf << "out.d/report.pdf";
    }

    void extensions() {
        QFETCH(QString, typed);
        QFETCH(int, named);
        QFETCH(SaveFormat, format);
        QFETCH(QString, forFormat);
        const std::optional<SaveFormat> found = tavrin::FormatOfName(typed, kAll);
        QCOMPARE(found ? int(*found) : -1, named);
        QCOMPARE(tavrin::NameForFormat(typed, format, kAll), forFormat);
    }

    // The window's own dialog: the listed folder, the name for it, the types the
    // lister writes.
    void windowOffersItsTypes() {
        tavrin::test::TestTree tree("d Documents\nf Documents/a.txt 1\n");
        openWindow();
        listFolder(QString::fromStdString(tree.path("Documents")));
        tavrin::test::SaveDialogAnswer dialogs;
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(dialogs.seen.size(), std::size_t(1));
        QCOMPARE(dialogs.seen[0].title, QStringLiteral("Save Listing As"));
        QCOMPARE(dialogs.seen[0].folder, QString::fromStdString(tree.path("Documents")));
        QCOMPARE(dialogs.seen[0].name, QStringLiteral("Documents listing.txt"));
        QStringList types;
        for (SaveFormat format : tavrin::SavedListingFormats())
            types << tavrin::SaveFormatCaption(format);
        QCOMPARE(dialogs.seen[0].types, types);
        QCOMPARE(dialogs.seen[0].types.front(),
                 QStringLiteral("Text, TAB-separated (*.txt *.tsv)"));
    }

    // A typed name picks its type; a chosen type changes the name's extension.
    void typeFollowsTheName() {
        tavrin::test::TestTree tree;
        open(tree.root());
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "report.csv");
        QCOMPARE(typeBox()->currentText(), tavrin::SaveFormatCaption(SaveFormat::kCsv));
        typeBox()->setCurrentIndex(3);
        emit typeBox()->activated(3);
        QCOMPARE(nameEdit()->text(), QStringLiteral("report.html"));
        // Saved with the type's extension when the name has none.
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "plain");
        clickSave();
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        QCOMPARE(dialog_->choice().path, QByteArray::fromStdString(tree.path("plain.html")));
        QCOMPARE(dialog_->choice().format, SaveFormat::kHtml);
    }

    // The CSV choices show while CSV is the type, and come with the choice.
    void csvChoices() {
        tavrin::test::TestTree tree;
        open(tree.root());
        auto* bom = child<QCheckBox>("saveBomBox");
        auto* safe = child<QCheckBox>("saveCsvSafeBox");
        QVERIFY(bom->isHidden() && safe->isHidden());
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "report.csv");
        QVERIFY(!bom->isHidden() && !safe->isHidden());
        bom->setChecked(true);
        safe->setChecked(true);
        clickSave();
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        QCOMPARE(dialog_->choice().format, SaveFormat::kCsv);
        QVERIFY(dialog_->choice().byteOrderMark && dialog_->choice().csvSafe);
        // Another type: hidden, and not chosen.
        open(tree.root());
        child<QCheckBox>("saveBomBox")->setChecked(true);
        QVERIFY(child<QCheckBox>("saveBomBox")->isHidden());
        clickSave();
        QCOMPARE(dialog_->choice().format, SaveFormat::kText);
        QVERIFY(!dialog_->choice().byteOrderMark);
    }

    // The entries, folders first and each group in order, hidden ones left out;
    // a folder activated is entered, Up goes back, a file clicked gives its name.
    void entriesAndMoves() {
        tavrin::test::TestTree tree(
            "f b.txt 1\nd Zed\nf a.txt 1\nd Alpha\nf .hidden 1\nf Zed/in.txt 1\n");
        open(tree.root());
        QCOMPARE(listed(entryList()), (QStringList{"Alpha", "Zed", "a.txt", "b.txt"}));
        emit entryList()->itemClicked(entryList()->item(3));
        QCOMPARE(nameEdit()->text(), QStringLiteral("b.txt"));
        emit entryList()->itemActivated(entryList()->item(1));
        QTRY_COMPARE(listed(entryList()), QStringList{"in.txt"});
        QCOMPARE(child<QLineEdit>("saveFolderEdit")->text(),
                 QString::fromStdString(tree.path("Zed")));
        child<QToolButton>("saveUpButton")->click();
        QTRY_COMPARE(listed(entryList()).size(), 4);
        QCOMPARE(dialog_->folder(), QByteArray::fromStdString(tree.root()));
        // Enter in the folder box reads the folder typed and does not save.
        auto* folderEdit = child<QLineEdit>("saveFolderEdit");
        folderEdit->selectAll();
        QTest::keyClicks(folderEdit, QString::fromStdString(tree.path("Alpha")));
        QTest::keyClick(folderEdit, Qt::Key_Return);
        QTRY_VERIFY(!dialog_->isWaiting());
        QVERIFY(dialog_->isVisible());
        QCOMPARE(dialog_->folder(), QByteArray::fromStdString(tree.path("Alpha")));
        QVERIFY(listed(entryList()).isEmpty());
        // A folder that cannot be read says so.
        dialog_->setFolder(QByteArray::fromStdString(tree.path("missing")));
        QTRY_VERIFY(!dialog_->isWaiting());
        QVERIFY(child<QLabel>("saveFolderState")->text().startsWith("This folder cannot be read"));
    }

    // Save on a folder's name enters the folder; the dialog stays.
    void folderNameEntersIt() {
        tavrin::test::TestTree tree("d sub\n");
        open(tree.root());
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "sub");
        clickSave();
        QVERIFY(dialog_->isVisible());
        QCOMPARE(dialog_->folder(), QByteArray::fromStdString(tree.path("sub")));
        QVERIFY(nameEdit()->text().isEmpty());
        QVERIFY(
            !child<QDialogButtonBox>("saveButtons")->button(QDialogButtonBox::Save)->isEnabled());
    }

    // An existing file: the question names it; No keeps the dialog, Yes takes it.
    void replaceQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void replaceQuestion() {
        QFETCH(bool, yes);
        tavrin::test::TestTree tree("f old.txt 3\n");
        open(tree.root());
        boxAnswer_ = yes ? tavrin::MessageBoxAnswer::Ok : tavrin::MessageBoxAnswer::Cancel;
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "old.txt");
        clickSave();
        QCOMPARE(boxCaptions(), QStringList{"Replace File?"});
        QCOMPARE(boxes_[0].text, QStringLiteral("\"%1\" already exists.\r\n\r\nReplace it?")
                                     .arg(QString::fromStdString(tree.path("old.txt"))));
        QCOMPARE(dialog_->isVisible(), !yes);
        if (yes) QCOMPARE(dialog_->choice().target, tree.path("old.txt"));
    }

    // A folder and a file whose names are not UTF-8: the chosen path keeps them.
    void bytesKept() {
        tavrin::test::TestTree tree;
        tree.folder("caf\xe9");
        tree.file("caf\xe9/r\xe9sum\xe9.txt", 1);
        open(tree.root());
        QCOMPARE(entryList()->count(), 1);
        emit entryList()->itemActivated(entryList()->item(0));
        QTRY_COMPARE(entryList()->count(), 1);
        emit entryList()->itemClicked(entryList()->item(0));
        boxAnswer_ = tavrin::MessageBoxAnswer::Ok;
        clickSave();
        QCOMPARE(boxCaptions(), QStringList{"Replace File?"});
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        QCOMPARE(dialog_->choice().path,
                 QByteArray::fromStdString(tree.path("caf\xe9/r\xe9sum\xe9.txt")));
    }
};

QTEST_MAIN(SaveDialogTest)
#include "test_save_dialog.moc"
