// The "Filter" dialog, through the window: Ctrl+Shift+F (and "Filter…" in the
// listing's menu) opens it through the dialog seam with the keyboard in its first
// control and its rows in the keyboard order; what is chosen there reaches the
// listing's request and the listing, Cancel puts the values back, and the choices
// are remembered by the settings as the form's are.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "lister/request/EntryFilter.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/options/WindowOptions.h"
#include "window/settings/RememberedSettings.h"

namespace {

// The dialog's controls by their object names.
struct FilterControls {
    QCheckBox* hidden = nullptr;
    QSpinBox* depth = nullptr;
    QLineEdit* exclude = nullptr;
    QCheckBox* oneFileSystem = nullptr;
    QCheckBox* noLinks = nullptr;
    QComboBox* kinds = nullptr;
    QLineEdit* extensions = nullptr;
    QLineEdit* minSize = nullptr;
    QLineEdit* maxSize = nullptr;
    QLineEdit* within = nullptr;
    QLineEdit* before = nullptr;
    std::vector<QWidget*> all() const {
        return {hidden,     depth,   exclude, oneFileSystem, noLinks, kinds,
                extensions, minSize, maxSize, within,        before};
    }
};

FilterControls controlsOf(const QWidget& window) {
    return {window.findChild<QCheckBox*>("tavFilterHidden"),
            window.findChild<QSpinBox*>("tavFilterMaxDepth"),
            window.findChild<QLineEdit*>("tavFilterExclude"),
            window.findChild<QCheckBox*>("tavFilterOneFileSystem"),
            window.findChild<QCheckBox*>("tavFilterNoLinks"),
            window.findChild<QComboBox*>("tavFilterKinds"),
            window.findChild<QLineEdit*>("tavFilterExtensions"),
            window.findChild<QLineEdit*>("tavFilterMinSize"),
            window.findChild<QLineEdit*>("tavFilterMaxSize"),
            window.findChild<QLineEdit*>("tavFilterChangedWithin"),
            window.findChild<QLineEdit*>("tavFilterChangedBefore")};
}

// Every choice away from its first-start value.
void chooseAll(const FilterControls& c) {
    c.hidden->setChecked(true);
    c.depth->setValue(1);
    c.exclude->setText(QStringLiteral("skip*; .git"));
    c.oneFileSystem->setChecked(true);
    c.noLinks->setChecked(true);
    c.kinds->setCurrentIndex(1);  // regular files
    c.extensions->setText(QStringLiteral("txt; .MD"));
    c.minSize->setText(QStringLiteral("2b"));
    c.maxSize->setText(QStringLiteral("1 KiB"));
    c.within->setText(QStringLiteral("3650d"));
    c.before->setText(QStringLiteral("2099-01-01"));
}

tavrin::ListingRequest requestOf(const QWidget& window) {
    tavrin::ListingRequest request;
    (void)tavrin::FillListingRequest(window, request);
    return request;
}

}  // namespace

class FilterDialogTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> config_;
    // What the dialog seam is given, and how each dialog is answered.
    std::function<int(QDialog&)> answer_;
    int dialogs_ = 0;

    void expectChosen(const tavrin::ListingRequest& request) {
        QVERIFY(request.showHidden);
        QCOMPARE(request.maxDepth, 1);
        const std::vector<tavrin::NamePattern> excluded{{"skip*", true, true},
                                                        {".git", true, true}};
        QVERIFY(request.excludePatterns == excluded);
        QVERIFY(request.oneFileSystem);
        QVERIFY(!request.followLinks);
        QCOMPARE(request.filter.types, std::uint32_t(tavrin::TypeBits::kFile));
        QCOMPARE(request.filter.extensions, (std::vector<std::string>{"txt", "MD"}));
        const std::vector<tavrin::SizeBound> sizes{{tavrin::SizeBound::Kind::kAtLeast, 2},
                                                   {tavrin::SizeBound::Kind::kAtMost, 1024}};
        QVERIFY(request.filter.sizes == sizes);
        QVERIFY(request.filter.changedWithin == (tavrin::TimeBound{true, 3650LL * 86400}));
        QVERIFY(request.filter.changedBefore == tavrin::ParseTimeBound("2099-01-01"));
    }
    void expectFirstStart(const tavrin::ListingRequest& request) {
        const tavrin::ListingRequest today;
        QCOMPARE(request.showHidden, today.showHidden);
        QCOMPARE(request.maxDepth, today.maxDepth);
        QVERIFY(request.excludePatterns.empty());
        QCOMPARE(request.oneFileSystem, today.oneFileSystem);
        QCOMPARE(request.followLinks, today.followLinks);
        QVERIFY(request.filter == tavrin::EntryFilter{});
    }

  private slots:
    void init() {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
        dialogs_ = 0;
        tavrin::SetDialogHandler([this](QDialog& dialog) {
            ++dialogs_;
            return answer_ ? answer_(dialog) : int(QDialog::Rejected);
        });
        openWindow();
    }
    void cleanup() {
        closeWindow();
        tavrin::SetDialogHandler({});
        answer_ = nullptr;
    }

    // The keys and the menu open it; the keyboard starts in its first row and goes
    // through the rows in order; its letters are its own.
    void opensWithItsRowsInOrder() {
        QStringList order;
        QStringList letters;
        QString title;
        answer_ = [&](QDialog& dialog) {
            title = dialog.windowTitle();
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            (void)QTest::qWaitForWindowActive(&dialog);
            for (int i = 0; i < 11; ++i) {
                QWidget* focus = QApplication::focusWidget();
                order << (focus ? focus->objectName() : QString());
                QTest::keyClick(focus ? focus : &dialog, Qt::Key_Tab);
            }
            QStringList captions;
            for (auto* label : dialog.findChildren<QLabel*>()) captions << label->text();
            for (auto* box : dialog.findChildren<QCheckBox*>()) captions << box->text();
            for (const QString& caption : captions) {
                const qsizetype at = caption.indexOf(QLatin1Char('&'));
                if (at >= 0) letters << caption.mid(at + 1, 1).toLower();
            }
            dialog.reject();
            return int(QDialog::Rejected);
        };
        QTest::keyClick(folderBox(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs_, 1);
        QCOMPARE(title, QStringLiteral("Filter"));
        QCOMPARE(order, (QStringList{"tavFilterHidden", "tavFilterMaxDepth", "tavFilterExclude",
                                     "tavFilterOneFileSystem", "tavFilterNoLinks", "tavFilterKinds",
                                     "tavFilterExtensions", "tavFilterMinSize", "tavFilterMaxSize",
                                     "tavFilterChangedWithin", "tavFilterChangedBefore"}));
        QCOMPARE(letters.size(), 11);
        QCOMPARE(letters.removeDuplicates(), 0);

        auto* action = control<QAction>("filterAction");
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Filte&r\u2026"));
        QVERIFY(listing()->actions().contains(action));  // in the listing's context menu
        answer_ = nullptr;
        action->trigger();
        QCOMPARE(dialogs_, 2);
    }

    // OK: the choices reach the request and the listing. The depth shows "No limit"
    // at its first-start 0.
    void choicesReachTheListing() {
        tavrin::test::TestTree tree(
            "f .hidden.txt 5\nf keep.txt 5\nf SKIPME.txt 5\nf big.txt 5000\nf tiny.md 1\n"
            "f notes.md 10\nf photo.jpg 10\nd sub\nf sub/deep.txt 5\nd .git\nf .git/config 1\n");
        expectFirstStart(requestOf(*form_));
        QCOMPARE(controlsOf(*form_).depth->text(), QStringLiteral("No limit"));
        QTest::keyClicks(folderBox(), QString::fromStdString(tree.root()));
        scanBox()->setChecked(true);
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QTRY_VERIFY(!form_->isListing());
        QStringList lines = listedLines();
        lines.sort();
        QCOMPARE(lines, (QStringList{"SKIPME.txt", "big.txt", "deep.txt", "keep.txt", "notes.md",
                                     "photo.jpg", "tiny.md"}));

        answer_ = [](QDialog& dialog) {
            chooseAll(controlsOf(dialog));
            return int(QDialog::Accepted);
        };
        QTest::keyClick(folderBox(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs_, 1);
        expectChosen(requestOf(*form_));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QTRY_VERIFY(!form_->isListing());
        lines = listedLines();
        lines.sort();
        // Hidden shown, "skip*" left out in either case, .git not entered, no depth 2,
        // extensions in either case, sizes from 2 bytes to 1 KiB.
        QCOMPARE(lines, (QStringList{".hidden.txt", "keep.txt", "notes.md"}));
    }

    // Cancel, Esc or closing it: the values it had when it opened.
    void cancelPutsTheValuesBack() {
        answer_ = [](QDialog& dialog) {
            chooseAll(controlsOf(dialog));
            return int(QDialog::Rejected);
        };
        control<QAction>("filterAction")->trigger();
        QCOMPARE(dialogs_, 1);
        expectFirstStart(requestOf(*form_));

        answer_ = [](QDialog& dialog) {
            chooseAll(controlsOf(dialog));
            return int(QDialog::Accepted);
        };
        control<QAction>("filterAction")->trigger();
        answer_ = [](QDialog& dialog) {
            const FilterControls c = controlsOf(dialog);
            c.hidden->setChecked(false);
            c.depth->setValue(7);
            c.exclude->clear();
            return int(QDialog::Rejected);
        };
        control<QAction>("filterAction")->trigger();
        QCOMPARE(dialogs_, 3);
        expectChosen(requestOf(*form_));
    }

    // A value the lister cannot read gets its box at List, and nothing is listed.
    void unreadableValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a kind") << "tavFilterKinds"
                                << "file, gizmo"
                                << "Unknown Type";
        QTest::newRow("an extension") << "tavFilterExtensions"
                                      << "txt; a/b"
                                      << "Unknown Extension";
        QTest::newRow("a size without its unit") << "tavFilterMinSize"
                                                 << "10"
                                                 << "Unknown Size";
        QTest::newRow("a size in words") << "tavFilterMaxSize"
                                         << "ten k"
                                         << "Unknown Size";
        QTest::newRow("a time") << "tavFilterChangedWithin"
                                << "yesterday"
                                << "Unknown Time";
        QTest::newRow("a date that is not") << "tavFilterChangedBefore"
                                            << "2023-02-30"
                                            << "Unknown Time";
    }
    void unreadableValues() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        tavrin::test::TestTree tree("f one.txt 5\n");
        QTest::keyClicks(folderBox(), QString::fromStdString(tree.root()));
        auto* row = form_->findChild<QWidget*>(name);
        QVERIFY(row);
        if (auto* combo = qobject_cast<QComboBox*>(row)) {
            QTest::keyClicks(combo->lineEdit(), typed);  // typed: no item chosen
        } else {
            qobject_cast<QLineEdit*>(row)->setText(typed);
        }
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QCOMPARE(boxCaptions(), QStringList{caption});
        QVERIFY(!form_->isListing());
        QCOMPARE(listing()->lineCount(), 0);
        // The kinds' items and their names typed are read as chosen.
        if (name == QStringLiteral("tavFilterKinds")) {
            auto* combo = qobject_cast<QComboBox*>(row);
            combo->lineEdit()->clear();
            QTest::keyClicks(combo->lineEdit(), QStringLiteral("LINKS"));
            QCOMPARE(requestOf(*form_).filter.types, std::uint32_t(tavrin::TypeBits::kLink));
            combo->lineEdit()->clear();
            QTest::keyClicks(combo->lineEdit(), QStringLiteral("pipe socket"));
            QCOMPARE(requestOf(*form_).filter.types, std::uint32_t(tavrin::TypeBits::kFifo) |
                                                         std::uint32_t(tavrin::TypeBits::kSocket));
            combo->setCurrentIndex(5);
            QCOMPARE(requestOf(*form_).filter.types,
                     std::uint32_t(tavrin::TypeBits::kBlockDevice) |
                         std::uint32_t(tavrin::TypeBits::kCharDevice));
        }
    }

    // Like the form's options, they wait while a listing runs.
    void lockedWhileListing() {
        tavrin::test::TestTree tree;
        form_->setEnumerationFactory(
            [] { return std::make_unique<tavrin::test::GeneratedFolderEnumeration>(-1, -1); });
        QTest::keyClicks(folderBox(), QString::fromStdString(tree.root()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QVERIFY(form_->isListing());
        const FilterControls c = controlsOf(*form_);
        for (QWidget* w : c.all()) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);  // Stop
        QTRY_VERIFY(!form_->isListing());
        for (QWidget* w : c.all()) QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    // Saved with the window's settings and restored in a new window.
    void remembered() {
        answer_ = [](QDialog& dialog) {
            chooseAll(controlsOf(dialog));
            return int(QDialog::Accepted);
        };
        control<QAction>("filterAction")->trigger();
        QVERIFY(tavrin::SaveWindowSettings(*form_));
        QFile file(tavrin::SettingsFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        for (const char* key :
             {"showHidden=", "maxDepth=", "excludeNames=", "oneFileSystem=", "notFollowLinks="})
            QVERIFY2(saved.contains(key), key);

        TtavForm1 second;
        expectFirstStart(requestOf(second));
        tavrin::RestoreWindowSettings(second);
        expectChosen(requestOf(second));
        QCOMPARE(controlsOf(second).exclude->text(), QStringLiteral("skip*; .git"));
    }
};

QTEST_MAIN(FilterDialogTest)
#include "test_filter_dialog.moc"
