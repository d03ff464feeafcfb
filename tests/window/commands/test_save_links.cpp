// Saving through links as the kernel's protected_symlinks rule allows, whatever the
// sysctl says: in a sticky world-writable folder (like /tmp) a link another user
// planted is not followed, so a save under its name cannot overwrite that user's
// victim; the replace question names the file a link leads to.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "tests/support/SaveDialogAnswer.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/commands/ListingCommands.h"
#include "window/commands/SaveFile.h"
#include "window/commands/SaveListing.h"
#include "window/commands/SaveTarget.h"
#include "window/view/OutputView.h"

namespace {

constexpr uid_t kSaver = 65534;    // A: the user who saves (nobody, as RunUnprivileged runs)
constexpr uid_t kPlanter = 65533;  // B: another user, who planted the link
constexpr uid_t kRoot = 0;

QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QStringList entries(const std::string& folder) {
    return QDir(QString::fromStdString(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name);
}

tavrin::LineStore storeOf(std::initializer_list<std::string_view> lines) {
    tavrin::LineStore store;
    for (std::string_view line : lines) store.append(line);
    return store;
}

}  // namespace

class SaveLinksTest : public QObject, tavrin::test::WindowFixture {
    Q_OBJECT

  private slots:
    void init() { openWindow(false); }
    void cleanup() { closeWindow(); }

    // The rule itself: only a sticky and world-writable folder restricts, and there
    // only a link that is neither the follower's nor the folder owner's.
    void rule_data() {
        QTest::addColumn<uint>("follower");
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<uint>("folderMode");
        QTest::addColumn<uint>("folderOwner");
        QTest::addColumn<bool>("follows");
        QTest::newRow("/tmp, another's link") << 1000u << 1001u << 01777u << 0u << false;
        QTest::newRow("/tmp, own link") << 1000u << 1000u << 01777u << 0u << true;
        QTest::newRow("/tmp, the folder owner's link") << 1000u << 0u << 01777u << 0u << true;
        QTest::newRow("root follows no one's link either")
            << 0u << 1001u << 01777u << 1000u << false;
        QTest::newRow("world-writable, not sticky") << 1000u << 1001u << 0777u << 0u << true;
        QTest::newRow("sticky, group-writable only") << 1000u << 1001u << 01775u << 0u << true;
        QTest::newRow("a private folder") << 1000u << 1001u << 0755u << 1001u << true;
    }

    void rule() {
        QFETCH(uint, follower);
        QFETCH(uint, linkOwner);
        QFETCH(uint, folderMode);
        QFETCH(uint, folderOwner);
        QFETCH(bool, follows);
        QCOMPARE(tavrin::MayFollowLink(follower, linkOwner, folderMode, folderOwner), follows);
    }

    // A (nobody) saves as shared/report.txt, where B planted a link to A's own
    // precious file: refused, and precious.txt keeps its bytes. Where the kernel
    // would follow the link, the save follows it too.
    void plantedLink_data() {
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<uint>("sharedMode");
        QTest::addColumn<bool>("viaSecondLink");
        QTest::addColumn<bool>("refused");
        QTest::newRow("B's link in a sticky shared folder")
            << uint(kPlanter) << 01777u << false << true;
        QTest::newRow("A's own link there") << uint(kSaver) << 01777u << false << false;
        QTest::newRow("the folder owner's link") << uint(kRoot) << 01777u << false << false;
        QTest::newRow("B's link, folder not sticky") << uint(kPlanter) << 0777u << false << false;
        QTest::newRow("A's link to B's link in another shared folder")
            << uint(kPlanter) << 01777u << true << true;
    }

    void plantedLink() {
        QFETCH(uint, linkOwner);
        QFETCH(uint, sharedMode);
        QFETCH(bool, viaSecondLink);
        QFETCH(bool, refused);
        tavrin::test::TestTree tree;
        const std::string shared = tree.path("shared");
        const std::string victim = tree.path("victim");
        QCOMPARE(::mkdir(shared.c_str(), 0755), 0);
        QCOMPARE(::mkdir(victim.c_str(), 0755), 0);
        const std::string precious = victim + "/precious.txt";
        writeFile(precious, "precious\n");
        QCOMPARE(::chown(precious.c_str(), kSaver, kSaver), 0);
        QCOMPARE(::chown(victim.c_str(), kSaver, kSaver), 0);
        const std::string report = shared + "/report.txt";
        if (viaSecondLink) {
            // A's own link leads into a second shared folder, to B's link there.
            const std::string other = tree.path("other");
            QCOMPARE(::mkdir(other.c_str(), 0755), 0);
            QCOMPARE(::symlink("../victim/precious.txt", (other + "/next").c_str()), 0);
            QCOMPARE(::lchown((other + "/next").c_str(), linkOwner, linkOwner), 0);
            QCOMPARE(::chmod(other.c_str(), sharedMode), 0);
            QCOMPARE(::symlink("../other/next", report.c_str()), 0);
            QCOMPARE(::lchown(report.c_str(), kSaver, kSaver), 0);
        } else {
            QCOMPARE(::symlink("../victim/precious.txt", report.c_str()), 0);
            QCOMPARE(::lchown(report.c_str(), linkOwner, linkOwner), 0);
        }
        QCOMPARE(::chmod(shared.c_str(), sharedMode), 0);

        const tavrin::LineStore lines = storeOf({"new", "lines"});
        const int examined = tavrin::test::RunUnprivileged(
            [&] { return int(tavrin::ExamineSaveTarget(report).kind); });
        const int status = tavrin::test::RunUnprivileged(
            [&] { return tavrin::WriteListingFile(lines, QString::fromStdString(report)) & 0xFF; });
        if (refused) {
            QCOMPARE(examined, int(tavrin::SaveTarget::Kind::kRefusedLink));
            QCOMPARE(status, tavrin::kSaveLinkRefused & 0xFF);
            QCOMPARE(readFile(precious), QByteArray("precious\n"));
        } else {
            QCOMPARE(examined, int(tavrin::SaveTarget::Kind::kFile));
            QCOMPARE(status, 0);
            QCOMPARE(readFile(precious), QByteArray("new\nlines\n"));
        }
        // The links stay links; no temporary file is left anywhere.
        struct stat link {};
        QCOMPARE(::lstat(report.c_str(), &link), 0);
        QVERIFY(S_ISLNK(link.st_mode));
        QCOMPARE(entries(shared), QStringList{"report.txt"});
        QCOMPARE(entries(victim), QStringList{"precious.txt"});
    }

    // The name leads elsewhere than when the user was asked (a link planted after
    // the question): nothing is written.
    void targetChangedMeanwhile() {
        tavrin::test::TestTree tree;
        const std::string chosen = tree.path("report.txt");
        const std::string elsewhere = tree.path("elsewhere.txt");
        writeFile(elsewhere, "kept\n");
        QCOMPARE(::symlink("elsewhere.txt", chosen.c_str()), 0);
        int writes = 0;
        const tavrin::WriteOutcome outcome = tavrin::WriteSaveFile(
            chosen,
            [&writes](int) {
                ++writes;
                return 0;
            },
            chosen);
        QCOMPARE(outcome.error, tavrin::kSaveTargetChanged);
        QCOMPARE(writes, 0);
        QCOMPARE(readFile(elsewhere), QByteArray("kept\n"));
        QVERIFY(!tavrin::SaveErrorText(tavrin::kSaveTargetChanged).isEmpty());
    }

    // Through the dialog: the question names the file a link leads to, and No
    // writes nothing; a link B planted in a shared folder gets a box naming it,
    // and nothing is asked or written.
    void dialogNamesTheTarget_data() {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("yes");
        QTest::newRow("own folder, Yes") << false << true;
        QTest::newRow("own folder, No") << false << false;
        QTest::newRow("shared folder, B's link") << true << true;
    }

    void dialogNamesTheTarget() {
        QFETCH(bool, shared);
        QFETCH(bool, yes);
        tavrin::test::TestTree tree;
        const std::string folder = tree.path("folder");
        QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
        const std::string precious = tree.path("precious.txt");
        writeFile(precious, "precious\n");
        const std::string report = folder + "/report.txt";
        QCOMPARE(::symlink("../precious.txt", report.c_str()), 0);
        if (shared) {
            QCOMPARE(::lchown(report.c_str(), kPlanter, kPlanter), 0);
            QCOMPARE(::chmod(folder.c_str(), 01777), 0);
        }
        OutputView view;
        tavrin::ListingCommands commands(&view);
        view.appendLine("line");
        tavrin::test::SaveDialogAnswer dialogs;
        dialogs.path = QString::fromStdString(report);
        boxAnswer_ = yes ? tavrin::MessageBoxAnswer::Ok : tavrin::MessageBoxAnswer::Cancel;
        commands.saveListingAs();
        QTRY_VERIFY(!commands.isWorking());
        QCOMPARE(boxes_.size(), std::size_t(1));
        const QString link = QString::fromStdString(report);
        const QString target = QString::fromStdString(folder + "/../precious.txt");
        if (shared) {
            QCOMPARE(boxes_[0].caption, QStringLiteral("Cannot Save"));
            QCOMPARE(boxes_[0].text,
                     QStringLiteral("\"%1\" cannot be written.\r\n\r\n%2")
                         .arg(link, tavrin::SaveErrorText(tavrin::kSaveLinkRefused)));
            QVERIFY(dialogs.stayedOpen);
        } else {
            QCOMPARE(boxes_[0].caption, QStringLiteral("Replace File?"));
            QCOMPARE(boxes_[0].buttons, tavrin::MessageBoxButtons::YesNo);
            QCOMPARE(boxes_[0].text,
                     QStringLiteral("\"%1\" is a link to \"%2\", which already exists.\r\n\r\n"
                                    "Replace \"%2\"?")
                         .arg(link, target));
            QCOMPARE(dialogs.stayedOpen, !yes);
        }
        QCOMPARE(readFile(precious), yes && !shared ? QByteArray("line\n") : "precious\n");
    }
};

QTEST_MAIN(SaveLinksTest)
#include "test_save_links.moc"
