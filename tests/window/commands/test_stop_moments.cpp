// What the window shows when a listing is stopped, or fails, at each moment of its
// life, with another folder's listing on screen before it: the listing area, the
// status bar, the box, and what Copy then puts on the clipboard. A listing that
// ends before its folder is found leaves nothing for Copy: the lines on screen were
// the previous folder's.
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <string>

#include "lister/fs/Paths.h"
#include "tests/support/GeneratedFolder.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

using tavrin::test::Gate;
using tavrin::test::GeneratedFolderEnumeration;

enum class Moment {
    kOpening,       // Stop while the folder test waits on the file system
    kOpeningFails,  // the folder test fails: no Stop
    kFirstChunk,    // Stop while the walk waits after its first 100 entries
    kMidWalk,       // Stop while entries keep coming
    kAfterTheEnd,   // Esc once the listing is complete: nothing to stop
};

TtavForm1::EnumerationFactory generated(long long count, const std::string& prefix = "file",
                                        const std::shared_ptr<Gate>& gate = nullptr,
                                        long long blockAt = -1) {
    return [=] {
        return std::make_unique<GeneratedFolderEnumeration>(count, -1, prefix, gate, blockAt);
    };
}

const QString kMarker = QStringLiteral("what the clipboard held before");

}  // namespace

Q_DECLARE_METATYPE(Moment)

class StopMomentsTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<tavrin::test::TestTree> tree_;

    void list() { QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton); }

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

    void moments_data() {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<QString>("prefix");  // of the lines left; empty: none left
        QTest::addColumn<int>("lines");       // how many; -1: as many as came
        QTest::addColumn<QString>("status");  // %1: the lines left
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");  // %1: the lines left
        QTest::addColumn<QString>("copyCaption");
        const QString stopped = QStringLiteral("Listing Stopped");
        const QString copied = QStringLiteral("Copy Complete");
        QTest::newRow("opening")
            << Moment::kOpening << "" << 0
            << "Listing stopped while the folder was being opened: nothing listed" << stopped
            << "The listing was stopped while the folder was being opened: nothing was listed."
            << "Nothing to Copy";
        QTest::newRow("opening fails")
            << Moment::kOpeningFails << "" << 0 << "Listing failed: nothing listed"
            << "Tavrin Utility"
            << "the share went away\r\n\r\nNothing was listed.\r\n\r\nChoose OK to go on, or "
               "Cancel to end the program."
            << "Nothing to Copy";
        QTest::newRow("first chunk")
            << Moment::kFirstChunk << "file" << 100 << "Listing stopped: %1 entries" << stopped
            << "The listing was stopped before it was complete.\r\n%1 entries listed" << copied;
        QTest::newRow("mid-walk") << Moment::kMidWalk << "file" << -1
                                  << "Listing stopped: %1 entries" << stopped
                                  << "The listing was stopped before it was complete.\r\n%1 "
                                     "entries listed"
                                  << copied;
        QTest::newRow("after the end")
            << Moment::kAfterTheEnd << "new" << 5 << "%1 entries listed"
            << "Listing Complete"
            << "Listing of the selected folder is now complete.\r\n%1 entries listed" << copied;
    }

    void moments() {
        QFETCH(Moment, moment);
        QFETCH(QString, prefix);
        QFETCH(int, lines);
        QFETCH(QString, status);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, copyCaption);
        // Another folder's listing on screen, and something else on the clipboard.
        folderBox()->setText(QString::fromStdString(tree_->root()));
        form_->setEnumerationFactory(generated(3, "old"));
        list();
        QTRY_VERIFY(!form_->isListing());
        QCOMPARE(listedLines(), (QStringList{"old0.txt", "old1.txt", "old2.txt"}));
        boxes_.clear();
        QGuiApplication::clipboard()->setText(kMarker);

        auto gate = std::make_shared<Gate>();
        switch (moment) {
            case Moment::kOpening:
                form_->setFolderResolver([gate](const std::string& typed) {
                    gate->pass();
                    return tavrin::ResolveStartFolder(typed);
                });
                list();
                QTRY_COMPARE(gate->waiters(), 1);
                QCOMPARE(statusText(), QStringLiteral("Opening\u2026"));
                // Until the folder is found, the previous listing stays in view.
                QCOMPARE(listing()->lineCount(), 3);
                QTest::keyClick(form_.get(), Qt::Key_Escape);
                break;
            case Moment::kOpeningFails:
                form_->setFolderResolver([](const std::string&) -> tavrin::StartFolder {
                    throw std::runtime_error("the share went away");
                });
                list();
                break;
            case Moment::kFirstChunk:
                form_->setEnumerationFactory(generated(-1, "file", gate, 100));
                list();
                QTRY_COMPARE(listing()->lineCount(), 100);
                QTest::mouseClick(control<QPushButton>("tavList"), Qt::LeftButton);
                break;
            case Moment::kMidWalk:
                form_->setEnumerationFactory(generated(-1));
                list();
                QTRY_VERIFY(listing()->lineCount() > 1000);
                QTest::keyClick(form_.get(), Qt::Key_Escape);
                break;
            case Moment::kAfterTheEnd:
                form_->setEnumerationFactory(generated(5, "new"));
                list();
                QTRY_VERIFY(!form_->isListing());
                QTest::keyClick(form_.get(), Qt::Key_Escape);
                break;
        }
        QTRY_VERIFY(!form_->isListing());

        // The area: nothing, or this listing's own lines in order.
        const QStringList shown = listedLines();
        if (lines >= 0) QCOMPARE(shown.size(), lines);
        QStringList expected;
        for (qsizetype i = 0; i < (prefix.isEmpty() ? 0 : shown.size()); ++i)
            expected << QStringLiteral("%1%2.txt").arg(prefix).arg(i);
        QCOMPARE(shown, expected);
        const QString count = QLocale().toString(shown.size());
        QCOMPARE(statusText(), QString(status).replace(QStringLiteral("%1"), count));
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, caption);
        QCOMPARE(boxes_[0].text, QString(text).replace(QStringLiteral("%1"), count));
        QCOMPARE(boxes_[0].linesShown, shown.size());

        // Copy gives this listing's lines, or nothing at all.
        boxes_.clear();
        QTest::mouseClick(control<QPushButton>("tavCopy"), Qt::LeftButton);
        QCOMPARE(boxCaptions(), QStringList{copyCaption});
        const QString clipboard =
            shown.isEmpty() ? kMarker : shown.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // The status bar still says how the listing ended.
        QCOMPARE(statusText(), QString(status).replace(QStringLiteral("%1"), count));
        gate->release();
    }
};

QTEST_MAIN(StopMomentsTest)
#include "test_stop_moments.moc"
