// While a long listing runs, the status bar says which folder is being read beside
// the count, so that progress can be told from a stall: the path whole where it
// fits, cut in the middle where it does not, and gone once the listing has ended.
#include <QFontMetrics>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <string>

#include "lister/fs/Paths.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/form/MainWindow.h"

namespace {

using tavrin::test::Gate;
using tavrin::test::GeneratedFolderEnumeration;

}  // namespace

class ListingProgressTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;

  private slots:
    void init() {
        tree_ = std::make_unique<tavrin::test::TestTree>("f a.txt 1\n");
        openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        closeWindow();
        tree_.reset();
    }

    void folderBeingRead_data() {
        QTest::addColumn<QString>("folder");  // as the walk names it
        QTest::addColumn<bool>("cut");
        QTest::newRow("short: whole") << "/srv/share/photos" << false;
        QTest::newRow("long: cut in the middle")
            << "/srv/share/" + QString(200, QLatin1Char('d')) + "/the folder at the end" << true;
    }

    // The walk waits in a folder after its first 100 entries: the status bar names
    // the folder, and it fits the status bar.
    void folderBeingRead() {
        QFETCH(QString, folder);
        QFETCH(bool, cut);
        auto gate = std::make_shared<Gate>();
        form_->setEnumerationFactory([gate] {
            return std::make_unique<GeneratedFolderEnumeration>(-1, -1, "file", gate, 100);
        });
        const std::string walked = folder.toStdString();
        form_->setFolderResolver([walked](const std::string&) {
            return tavrin::StartFolder{walked, 0};
        });
        folderBox()->setText(QString::fromStdString(tree_->root()));
        QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
        QTRY_COMPARE(gate->waiters(), 1);
        const QString count = QStringLiteral("Listing\u2026 100 entries");
        QTRY_VERIFY_WITH_TIMEOUT(statusText().startsWith(count + QStringLiteral(" (now reading ")),
                                 3000);
        const QString text = statusText();
        QVERIFY2(text.endsWith(QStringLiteral(")")), qPrintable(text));
        if (cut) {
            QVERIFY2(text.contains(QStringLiteral("(now reading /srv/share/")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("\u2026")), qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("the folder at the end)")), qPrintable(text));
            auto* bar = control<QStatusBar>("tavStatusBar");
            QVERIFY(QFontMetrics(bar->font()).horizontalAdvance(text) <= bar->width());
        } else {
            QCOMPARE(text, count + QStringLiteral(" (now reading ") + folder + QStringLiteral(")"));
        }
        // The folder is the walk's, not the text typed.
        QVERIFY(!text.contains(QString::fromStdString(tree_->root())));

        QTest::keyClick(form_.get(), Qt::Key_Escape);
        QTRY_VERIFY(!form_->isListing());
        QCOMPARE(statusText(), QStringLiteral("Listing stopped: 100 entries"));
        gate->release();
    }
};

QTEST_MAIN(ListingProgressTest)
#include "test_listing_progress.moc"
