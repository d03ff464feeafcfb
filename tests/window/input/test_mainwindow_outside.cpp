// Folders from outside the window: dropped from a file manager (the folder box
// takes the path, nothing is listed) and given on the command line (listed at once,
// with the List command's boxes for a bad folder).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <vector>

#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/input/FileSystemQueries.h"
#include "window/view/OutputView.h"

namespace {

// The threads of this process now.
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).count()) - 2; }

// Where a drop lands.
enum class Target { Window, FolderBox, DropDown };

}  // namespace

Q_DECLARE_METATYPE(Target)

class MainWindowOutsideTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private:
    QWidget* targetWidget(Target target) const {
        switch (target) {
            case Target::Window:
                return form_->findChild<QWidget*>("tavCheckGroup2");
            case Target::FolderBox:
                return folderBox();
            case Target::DropDown:
                return form_->findChild<QComboBox*>("tavComboBox1")->lineEdit();
        }
        return nullptr;
    }

    // Drags `data` over the point of the window under `target` and drops it there,
    // the way the toolkit delivers a drop: to the widget under the point, or its
    // nearest parent that takes drops. Returns whether the drop was taken.
    bool dragAndDrop(Target target, QMimeData* data) {
        QWidget* widget = targetWidget(target);
        const QPoint point = widget->rect().center();
        QWidget* receiver = widget;
        while (receiver && !receiver->acceptDrops()) receiver = receiver->parentWidget();
        if (!receiver) return false;
        const QPointF at = widget->mapTo(receiver, point);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);
        return drop.isAccepted();
    }

  private slots:
    void init() {
        openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    void cleanup() {
        closeWindow();
        tavrin::FileSystemQueries::SetEnumerationFactory({});
    }

    // A drop from a share that never answers: its folder is asked for on the one
    // query thread, which waits there; more drops start no thread and no timer of
    // their own, the window goes on, and once the share answers the last drop's
    // folder goes into the box and the thread ends.
    void dropsOnAHungShare() {
        auto fake =
            std::make_shared<tavrin::test::ScriptedEnumeration>("d a\nf a/file.txt 1\nd b\n");
        tavrin::FileSystemQueries::SetEnumerationFactory([fake] { return fake->forWorker(); });
        folderBox()->setText(QStringLiteral("typed before"));
        const int threadsBefore = threadCount();
        const qsizetype timersBefore = form_->findChildren<QTimer*>().size();
        fake->holdOpens();
        for (const char* path : {"/fake/a/file.txt", "/fake/a", "/fake/b"}) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromLatin1(path))});
            QVERIFY(dragAndDrop(Target::Window, &data));
        }
        QTRY_COMPARE(fake->heldCount(), 1);
        QTest::qWait(50);
        QCOMPARE(fake->heldCount(), 1);
        QCOMPARE(tavrin::FileSystemQueries::RunningThreads(), 1);
        QVERIFY2(threadCount() <= threadsBefore + 1, qPrintable(QString::number(threadCount())));
        QCOMPARE(form_->findChildren<QTimer*>().size(), timersBefore);
        QCOMPARE(folderBox()->text(), QStringLiteral("typed before"));
        QVERIFY(form_->findChild<QPushButton*>("tavList")->isEnabled());  // the window goes on
        fake->releaseHeld();
        QTRY_COMPARE(folderBox()->folderBytes(), QByteArray("/fake/b"));
        QTRY_COMPARE(tavrin::FileSystemQueries::RunningThreads(), 0);
        QTRY_VERIFY(threadCount() <= threadsBefore);
        QCOMPARE(fake->openHandles(), 0);
    }

    // A dropped folder (or a dropped file's folder) replaces the folder box's text;
    // nothing is listed and no box appears.
    void drop_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QStringList>("dropped");  // relative to the tree; "/..." absolute
        QTest::addColumn<QString>("expected");     // relative to the tree
        QTest::newRow("folder on the window") << Target::Window << QStringList{"sub"} << "sub";
        QTest::newRow("folder on the folder box")
            << Target::FolderBox << QStringList{"sub"} << "sub";
        QTest::newRow("folder on the drop-down") << Target::DropDown << QStringList{"sub"} << "sub";
        QTest::newRow("file: its folder")
            << Target::Window << QStringList{"sub/inner.txt"} << "sub";
        QTest::newRow("file on the folder box: its folder")
            << Target::FolderBox << QStringList{"top.txt"} << "";
        QTest::newRow("several: the first")
            << Target::Window << QStringList{"sub", "top.txt"} << "sub";
        QTest::newRow("a name with spaces and non-ASCII letters")
            << Target::Window << QStringList{"caf\u00e9 folder"} << "caf\u00e9 folder";
    }

    void drop() {
        QFETCH(Target, target);
        QFETCH(QStringList, dropped);
        QFETCH(QString, expected);
        tavrin::test::TestTree tree("f top.txt 1\nd sub\nf sub/inner.txt 2\n");
        tree.folder("caf\u00e9 folder");
        const QString root = QString::fromStdString(tree.root());
        folderBox()->setText(QStringLiteral("typed before"));
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : dropped) urls << QUrl::fromLocalFile(root + '/' + path);
        data->setUrls(urls);
        const std::unique_ptr<QMimeData> owner(data);
        QVERIFY(dragAndDrop(target, data));
        QTRY_COMPARE(folderBox()->text(), expected.isEmpty() ? root : root + '/' + expected);
        QCOMPARE(listing()->lineCount(), 0);
        QVERIFY(boxes_.empty());
    }

    // What is not a local file is refused, and the folder box keeps its text.
    void dropRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("web address") << "https://example.org/folder/";
        QTest::newRow("no address") << "";
    }

    void dropRefused() {
        QFETCH(QString, url);
        folderBox()->setText(QStringLiteral("kept"));
        auto* data = new QMimeData;
        const std::unique_ptr<QMimeData> owner(data);
        if (url.isEmpty())
            data->setText(QStringLiteral("just text"));
        else
            data->setUrls({QUrl(url)});
        QVERIFY(!dragAndDrop(Target::Window, data));
        QCOMPARE(folderBox()->text(), QStringLiteral("kept"));
    }

    // A folder from the command line goes into the folder box unchanged and is listed
    // with the options at their start values; a bad one gets List's boxes.
    void folderFromOutside_data() {
        QTest::addColumn<QString>("folder");  // "@" stands for the tree's root
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("lines");
        QTest::newRow("a folder") << "@"
                                  << "Listing Complete" << 2;
        QTest::newRow("with a trailing separator") << "@/"
                                                   << "Listing Complete" << 2;
        QTest::newRow("missing") << "@/missing"
                                 << "Unknown Folder" << 0;
        QTest::newRow("a file") << "@/one.txt"
                                << "Unknown Folder" << 0;
        QTest::newRow("empty") << ""
                               << "Choose A Folder" << 0;
    }

    void folderFromOutside() {
        QFETCH(QString, folder);
        QFETCH(QString, box);
        QFETCH(int, lines);
        tavrin::test::TestTree tree("f one.txt 1\nf two.txt 2\nd sub\nf sub/deep.txt 3\n");
        folder.replace(QLatin1Char('@'), QString::fromStdString(tree.root()));
        form_->listFolderFromOutside(folder.toUtf8());
        QTRY_COMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, box);
        QCOMPARE(folderBox()->text(), folder);
        // Files only, this folder only, no columns: the start values.
        QCOMPARE(listing()->lineCount(), lines);
        for (int i = 0; i < lines; ++i) QVERIFY(listing()->lineText(i).endsWith(".txt"));
    }
};

QTEST_MAIN(MainWindowOutsideTest)
#include "test_mainwindow_outside.moc"
