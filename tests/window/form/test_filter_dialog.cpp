// The "Filter" dialog, through the window: Ctrl+Shift+F (and "Filter…" in the
// listing's menu) opens it through the dialog seam with the keyboard in its first
// control and its rows in the keyboard order; what is chosen there reaches the
// listing's request and the listing, Cancel puts the values back, and the choices
// are remembered by the settings as the form's are.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include <functional>
#include <initializer_list>
#include <memory>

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
};

FilterControls controlsOf(const QWidget& window) {
    return {window.findChild<QCheckBox*>("tavFilterHidden"),
            window.findChild<QSpinBox*>("tavFilterMaxDepth"),
            window.findChild<QLineEdit*>("tavFilterExclude"),
            window.findChild<QCheckBox*>("tavFilterOneFileSystem"),
            window.findChild<QCheckBox*>("tavFilterNoLinks")};
}

// Every choice away from its first-start value.
void chooseAll(const FilterControls& c) {
    c.hidden->setChecked(true);
    c.depth->setValue(1);
    c.exclude->setText(QStringLiteral("skip*; .git"));
    c.oneFileSystem->setChecked(true);
    c.noLinks->setChecked(true);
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
    }
    void expectFirstStart(const tavrin::ListingRequest& request) {
        const tavrin::ListingRequest today;
        QCOMPARE(request.showHidden, today.showHidden);
        QCOMPARE(request.maxDepth, today.maxDepth);
        QVERIFY(request.excludePatterns.empty());
        QCOMPARE(request.oneFileSystem, today.oneFileSystem);
        QCOMPARE(request.followLinks, today.followLinks);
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
            for (int i = 0; i < 5; ++i) {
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
                                     "tavFilterOneFileSystem", "tavFilterNoLinks"}));
        QCOMPARE(letters.size(), 5);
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
            "f .hidden 1\nf keep.txt 1\nf SKIPME.txt 1\nd sub\nf sub/deep.txt 1\n"
            "d .git\nf .git/config 1\n");
        expectFirstStart(requestOf(*form_));
        QCOMPARE(controlsOf(*form_).depth->text(), QStringLiteral("No limit"));
        QTest::keyClicks(folderBox(), QString::fromStdString(tree.root()));
        scanBox()->setChecked(true);
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QTRY_VERIFY(!form_->isListing());
        QStringList lines = listedLines();
        lines.sort();
        QCOMPARE(lines, (QStringList{"SKIPME.txt", "deep.txt", "keep.txt"}));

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
        // Hidden shown, "skip*" left out in either case, .git not entered, no depth 2.
        QCOMPARE(lines, (QStringList{".hidden", "keep.txt"}));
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

    // Like the form's options, they wait while a listing runs.
    void lockedWhileListing() {
        tavrin::test::TestTree tree;
        form_->setEnumerationFactory(
            [] { return std::make_unique<tavrin::test::GeneratedFolderEnumeration>(-1, -1); });
        QTest::keyClicks(folderBox(), QString::fromStdString(tree.root()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QVERIFY(form_->isListing());
        const FilterControls c = controlsOf(*form_);
        for (QWidget* w : std::initializer_list<QWidget*>{c.hidden, c.depth, c.exclude,
                                                          c.oneFileSystem, c.noLinks})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);  // Stop
        QTRY_VERIFY(!form_->isListing());
        for (QWidget* w : std::initializer_list<QWidget*>{c.hidden, c.depth, c.exclude,
                                                          c.oneFileSystem, c.noLinks})
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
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
