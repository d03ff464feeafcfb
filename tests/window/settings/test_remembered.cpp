// What the window keeps between runs and the folder box's help: settings written
// and read back through a temporary config folder, a first start that looks as
// ever, files that cannot be read or hold nonsense, "~" for the home folder, the
// folders listed last by keyboard, completion that never holds the window, and a
// folder box that widens with the window.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedEnumeration.h"
#include "tests/support/TestTree.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/input/FileSystemQueries.h"
#include "window/input/FolderBox.h"
#include "window/input/FolderBrowser.h"
#include "window/session/HomeFolders.h"
#include "window/settings/RememberedSettings.h"
#include "window/view/FindBar.h"
#include "window/view/OutputView.h"

namespace {

// Every control's remembered state, to compare two windows. The controls are the
// window's own, found under it: every check box of its options (the find bar's own
// "Match case" is the find's, not the listing's), the Show choice and the folder box.
struct State {
    QByteArray folder;
    std::vector<QByteArray> recent;
    int showItem = 0;
    QString showText;
    std::map<QString, bool> checks;  // by object name
    QSize size;
    bool operator==(const State&) const = default;
};

std::vector<QCheckBox*> optionCheckBoxes(const TtavForm1& form) {
    std::vector<QCheckBox*> boxes;
    for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
        bool inFindBar = false;
        for (const QObject* up = box->parent(); up; up = up->parent())
            inFindBar |= qobject_cast<const FindBar*>(up) != nullptr;
        if (!inFindBar) boxes.push_back(box);
    }
    return boxes;
}

State stateOf(const TtavForm1& form) {
    State state;
    const auto* box = form.findChild<FolderBox*>("tavDirectoryEdit1");
    state.folder = box->folderBytes();
    state.recent = box->recentFolders();
    const auto* combo = form.findChild<QComboBox*>("tavComboBox1");
    state.showItem = combo->currentIndex();
    state.showText = combo->currentText();
    for (const QCheckBox* check : optionCheckBoxes(form))
        state.checks[check->objectName()] = check->isChecked();
    state.size = form.size();
    return state;
}

char* toString(const State& state) {
    QByteArray text = "folder=" + state.folder.toPercentEncoding() +
                      " recent=" + QByteArray::number(state.recent.size()) +
                      " show=" + QByteArray::number(state.showItem) + "/" +
                      state.showText.toUtf8() + " checks=";
    for (const auto& [name, check] : state.checks) text += name.toUtf8() + (check ? "=1," : "=0,");
    text += " size=" + QByteArray::number(state.size.width()) + "x" +
            QByteArray::number(state.size.height());
    return qstrdup(text.constData());
}

}  // namespace

class RememberedTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> config_;
    std::vector<tavrin::MessageBoxRequest> boxes_;

    std::unique_ptr<TtavForm1> newWindow() {
        auto form = std::make_unique<TtavForm1>();
        return form;
    }
    QString settingsFile() const { return tavrin::SettingsFilePath(); }
    void writeSettingsFile(const QByteArray& content) {
        QDir().mkpath(QFileInfo(settingsFile()).path());
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

  private slots:
    void init() {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
        boxes_.clear();
        tavrin::SetMessageBoxHandler([this](const tavrin::MessageBoxRequest& request) {
            boxes_.push_back(request);
            return tavrin::MessageBoxAnswer::Ok;
        });
    }

    void cleanup() {
        tavrin::SetMessageBoxHandler({});
        tavrin::FileSystemQueries::SetEnumerationFactory({});
    }

    void settingsFileInTheConfigFolder() {
        QCOMPARE(settingsFile(), config_->path() + "/tavrin-utility/tavrin-utility.conf");
    }

    // Every remembered value comes back in a new window, bytes and all.
    void roundTrip_data() {
        QTest::addColumn<int>("showItem");
        QTest::addColumn<QString>("showText");
        QTest::newRow("an item") << 1 << QString();
        QTest::newRow("typed text") << -1 << QStringLiteral("*.jpg; *.png");
    }

    void roundTrip() {
        QFETCH(int, showItem);
        QFETCH(QString, showText);
        auto first = newWindow();
        auto* box = first->findChild<FolderBox*>("tavDirectoryEdit1");
        box->setFolderBytes("/srv/caf\xe9/na me \xe2\x80\xae");
        box->setRecentFolders({"/one", "/two\xff", "~/three"});
        auto* combo = first->findChild<QComboBox*>("tavComboBox1");
        combo->setCurrentIndex(showItem);
        if (showItem < 0) combo->setEditText(showText);
        // Every option's check box, whichever there are: each one is remembered.
        const std::vector<QCheckBox*> checks = optionCheckBoxes(*first);
        QVERIFY(checks.size() >= 5);
        for (QCheckBox* check : checks) check->setChecked(true);
        first->resize(700, 520);
        QVERIFY(tavrin::SaveWindowSettings(*first));
        QVERIFY(QFile::exists(settingsFile()));

        auto second = newWindow();
        QVERIFY(stateOf(*second) != stateOf(*first));
        tavrin::RestoreWindowSettings(*second);
        QCOMPARE(stateOf(*second), stateOf(*first));
    }

    // No file: the window as it always started, and no file made by reading.
    void firstStartAsEver() {
        auto plain = newWindow();
        auto restored = newWindow();
        tavrin::RestoreWindowSettings(*restored);
        QCOMPARE(stateOf(*restored), stateOf(*plain));
        QCOMPARE(restored->size(), plain->size());  // as it opens (test_mainwindow)
        QVERIFY(!QFile::exists(settingsFile()));
    }

    // A file that cannot be read or parsed, or values that make no sense: the
    // start values stay, each good value still counts, nothing fails.
    void nonsenseIgnored_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("scanChecked");  // the one good value, where there is one
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff\xfe[[[\x01=\x02\n\x80", 11) << false;
        QTest::newRow("wrong kinds and ranges")
            << QByteArray(
                   "[General]\nshow\\item=banana\nshowFullPath=maybe\n"
                   "windowSize=@Size(-5 99999999)\nfolder=@Size(1 2)\n"
                   "recentFolders\\size=99999\nscanSubFolders=true\n")
            << true;
        QTest::newRow("item out of range")
            << QByteArray("[General]\nshow\\item=7\nshowFileSize=1\nscanSubFolders=true\n") << true;
        QTest::newRow("a sub-key where a value is")
            << QByteArray("[General]\nshowFullPath\\x=true\nscanSubFolders=false\n") << false;
    }

    void nonsenseIgnored() {
        QFETCH(QByteArray, content);
        QFETCH(bool, scanChecked);
        writeSettingsFile(content);
        auto plain = newWindow();
        auto restored = newWindow();
        tavrin::RestoreWindowSettings(*restored);
        State expected = stateOf(*plain);
        expected.checks["tavCheckBox1"] = scanChecked;
        QCOMPARE(stateOf(*restored), expected);
    }

    // A settings "file" that is a folder cannot be read (as root too): ignored,
    // and saving says so without failing the program.
    void unreadableFileIgnored() {
        QVERIFY(QDir().mkpath(settingsFile()));
        auto plain = newWindow();
        auto restored = newWindow();
        tavrin::RestoreWindowSettings(*restored);
        QCOMPARE(stateOf(*restored), stateOf(*plain));
        QVERIFY(!tavrin::SaveWindowSettings(*restored));
    }

    // "~" and "~/x" are the home folder; "~x" and "a/~" are names.
    void homeExpansion_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("expected");  // "@" stands for the home folder
        QTest::newRow("~") << QByteArray("~") << QByteArray("@");
        QTest::newRow("~/x") << QByteArray("~/x") << QByteArray("@/x");
        QTest::newRow("~/") << QByteArray("~/") << QByteArray("@/");
        QTest::newRow("~x: a name") << QByteArray("~x") << QByteArray("~x");
        QTest::newRow("a/~: a name") << QByteArray("a/~") << QByteArray("a/~");
    }

    void homeExpansion() {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, expected);
        tavrin::test::TestTree home("d x\nf x/in-x.txt 1\nf at-home.txt 2\n");
        const QByteArray homePath = QByteArray::fromStdString(home.root());
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", homePath);
        expected.replace("@", homePath);
        QCOMPARE(tavrin::ExpandHome(typed), expected);
        if (expected.startsWith(homePath)) {
            auto form = newWindow();
            form->findChild<FolderBox*>("tavDirectoryEdit1")->setFolderBytes(typed);
            form->findChild<QPushButton*>("tavList")->click();
            QTRY_COMPARE(boxes_.size(), std::size_t(1));
            QCOMPARE(boxes_[0].caption, QStringLiteral("Listing Complete"));
            const auto* listing = form->findChild<OutputView*>("tavMemo1");
            QCOMPARE(listing->lineCount(), 1);
            QCOMPARE(listing->lineText(0), typed.startsWith("~/x") ? QStringLiteral("in-x.txt")
                                                                   : QStringLiteral("at-home.txt"));
        }
        qputenv("HOME", oldHome);
    }

    // Two folders listed; from the folder box, Down (or Alt+Down) opens them,
    // newest first, and the arrow keys and Return choose one.
    void recentFoldersByKeyboard_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Down") << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::AltModifier);
    }

    void recentFoldersByKeyboard() {
        QFETCH(int, modifiers);
        tavrin::test::TestTree tree("d first\nd second\n");
        auto form = newWindow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* box = form->findChild<FolderBox*>("tavDirectoryEdit1");
        for (const char* name : {"first", "second"}) {
            box->setFolderBytes(QByteArray::fromStdString(tree.path(name)));
            form->findChild<QPushButton*>("tavList")->click();
            QTRY_COMPARE(boxes_.size(), std::size_t(name[0] == 'f' ? 1 : 2));
        }
        box->setFolderBytes("typed");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down, Qt::KeyboardModifiers(modifiers));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("tavRecentFolders"));
        QCOMPARE(menu->actions().size(), 4);  // then a line and "Clear Recent Folders"
        QCOMPARE(menu->actions()[0]->text(), QString::fromStdString(tree.path("second")));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(box->folderBytes(), QByteArray::fromStdString(tree.path("first")));
        // The browser is still a key away: F4.
        bool browsed = false;
        tavrin::SetFolderChooser([&](QWidget*, const QString&, const QString&) {
            browsed = true;
            return QString();
        });
        QTest::keyClick(box, Qt::Key_F4);
        tavrin::SetFolderChooser({});
        QVERIFY(browsed);
    }

    // The folder names are read on a thread of their own, through the lister's
    // enumeration: while that read hangs (a share that does not answer) typing goes
    // on; once it answers, the sub-folders are offered (links to folders too, never
    // files), and choosing one puts its bytes in the box.
    void completionNeverHoldsTyping() {
        auto fake = std::make_shared<tavrin::test::ScriptedEnumeration>(
            "d caf\xe9\nd cables\nd other\nf cafe.txt\nd .cache\nd target\nl calink target\n");
        tavrin::FileSystemQueries::SetEnumerationFactory([fake] { return fake->forWorker(); });
        fake->holdOpens();
        auto form = newWindow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* box = form->findChild<FolderBox*>("tavDirectoryEdit1");
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("/fake/ca"));
        QCOMPARE(box->text(), QStringLiteral("/fake/ca"));  // typed while the read hangs
        QTRY_COMPARE(fake->heldCount(), 2);  // of "/" and of "/fake/": a read a folder
        fake->releaseHeld();
        auto* completer = box->completer();
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->completionCount(), 3);          // cables, caf\xe9, calink
        QTest::keyClick(completer->popup(), Qt::Key_Down);  // "cables"
        QTest::keyClick(completer->popup(), Qt::Key_Down);  // "caf\xe9"
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QTRY_COMPARE(box->folderBytes(), QByteArray("/fake/caf\xe9"));
        QCOMPARE(box->text(), QStringLiteral(u"/fake/caf\uFFFD"));
        QCOMPARE(fake->misuses(), std::vector<std::string>{});
        QTRY_COMPARE(fake->openHandles(), 0);
    }

    // Wider window, wider folder box; the buttons keep their distance to the right.
    void folderBoxWidens() {
        auto form = newWindow();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* box = form->findChild<FolderBox*>("tavDirectoryEdit1");
        auto* copy = form->findChild<QPushButton*>("tavCopy");
        const int boxWidth = box->width();
        const int copyLeft = copy->x();
        form->resize(form->width() + 200, form->height());
        QTRY_COMPARE(box->width(), boxWidth + 200);
        QCOMPARE(copy->x(), copyLeft + 200);
        form->resize(form->width() - 200, form->height());
        QTRY_COMPARE(box->width(), boxWidth);
    }
};

QTEST_MAIN(RememberedTest)
#include "test_remembered.moc"
