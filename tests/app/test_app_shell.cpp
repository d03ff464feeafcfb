// The application object: its names, its icon, and errors escaping an event handler
// (OK goes on with the window as it was; Cancel ends the process with exit code 0).
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/TavrinApplication.h"
#include "tavrin/version.h"
#include "tests/resources/IconDrawing.h"
#include "tests/support/TestTree.h"
#include "tests/support/WindowFixture.h"
#include "window/dialogs/MessageBoxes.h"
#include "window/form/MainWindow.h"
#include "window/view/OutputView.h"

namespace {

// The test program starts itself again with this flag to get a child that it may let die. main()
// looks for it in argv[1] alone, so it has to be the first argument.
constexpr char kCancelChildFlag[] = "--answer-error-box-with-cancel";
// What the error box adds after the error's own text.
const QString kButtonsHelp =
    QStringLiteral("\r\n\r\nChoose OK to go on, or Cancel to end the program.");

// Data rows carry one of these values instead of an exception, and fail() turns it into the throw
// inside the event handler.
enum class Failure { RuntimeError, BadAlloc, NonAsciiText, NotAnException };

// Each case leaves by throwing, so no case needs a break. The throw after the switch keeps the
// [[noreturn]] promise for a value outside the enumerators.
[[noreturn]] void fail(Failure failure) {
    switch (failure) {
        case Failure::RuntimeError:
            throw std::runtime_error("the disk is on fire");
        case Failure::BadAlloc:
            throw std::bad_alloc();
        case Failure::NonAsciiText:
            // The bytes c3 bc are "ü" in UTF-8. The "b" and "e" after them are written as escapes
            // too, because a hex escape swallows every hex digit that follows it: "\xbcbe" would
            // be read as one number too large for a char.
            throw std::runtime_error("Ordner \xc3\xbc\x62\x65rall");
        case Failure::NotAnException:
            // An int has no what(), so the box can show only a fixed sentence; the matching data
            // row expects that one.
            throw 42;
    }
    throw std::logic_error("unreachable");
}

// Throws from its event handler for the events it is told to fail on.
class FailingObject : public QObject {
  public:
    // Both types lie above QEvent::User, in the range the toolkit leaves to applications.
    static constexpr QEvent::Type kFailEvent = QEvent::Type(QEvent::User + 1);
    static constexpr QEvent::Type kCountEvent = QEvent::Type(QEvent::User + 2);
    Failure failure = Failure::RuntimeError;
    int counted = 0;

    // A fail event leaves by exception and never reaches the return; a count event is consumed
    // here, which proves that delivery still works after an error.
    bool event(QEvent* event) override {
        if (event->type() == kFailEvent) fail(failure);
        if (event->type() == kCountEvent) {
            ++counted;
            return true;
        }
        return QObject::event(event);
    }
};

// The child: an error escapes a handler and its box is answered with Cancel.
int runCancelChild(int argc, char** argv) {
    tavrin::TavrinApplication application(argc, argv);
    // Stands in for the real box: the parent reads the caption and text from standard output, and
    // the answer is Cancel without anybody clicking.
    tavrin::SetMessageBoxHandler([](const tavrin::MessageBoxRequest& request) {
        std::printf("box:%s|%s\n", qPrintable(request.caption), qPrintable(request.text));
        // Standard output is a pipe here and so fully buffered; without the flush the line could
        // be lost if the process ends abruptly.
        std::fflush(stdout);
        return tavrin::MessageBoxAnswer::Cancel;
    });
    QObject context;
    // Neither timer fires before exec() runs the event loop. The throwing one is started first, so
    // "went on" is printed only if the loop outlives the Cancel answer.
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("cancel me"); });
    QTimer::singleShot(0, &context, [] {
        std::printf("went on\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
    });
    application.exec();
    // Reached only when exec() returns. Its result, such as the 3 passed to exit(), is dropped, so
    // a child that went on ends with 4 and not with the 0 the parent expects.
    return 4;
}

}  // namespace

// Lets a Failure travel in a QVariant, as test data columns need. The macro specialises a toolkit
// template and therefore stands outside the namespace.
Q_DECLARE_METATYPE(Failure)

class AppShellTest : public QObject, public tavrin::test::WindowFixture {
    Q_OBJECT

  private slots:
    // Boxes recorded; the tests that need the window open it themselves.
    void init() { openWindow(false); }

    // QTest calls this after each test function and each data row, also when a failed check has
    // returned early.
    void cleanup() { closeWindow(); }

    void names() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tavrin Utility"));
        QCOMPARE(QCoreApplication::applicationVersion(), QString::fromLatin1(tavrin::kVersion));
        QCOMPARE(QGuiApplication::desktopFileName(),
                 QStringLiteral("io.github.tavrin.TavrinUtility"));
        // No display name of our own: the toolkit would append it to window titles.
        TtavForm1 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Tavrin Utility 2"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    // The window icon as the toolkit paints it, from each source it may be made of:
    // the PNGs alone (the toolkit without its SVG plugin), the drawing first (with
    // it), and whichever the toolkit here takes. A size the window asks for is the
    // drawing at that size, never an empty or blank picture.
    void icon_data() {
        QTest::addColumn<int>("sources");  // -1: as the toolkit here takes them
        QTest::addColumn<int>("size");
        const std::pair<const char*, int> sources[] = {
            {"PNGs", int(tavrin::IconSources::kPngs)},
            {"drawing and PNGs", int(tavrin::IconSources::kDrawingAndPngs)},
            {"as taken here", -1}};
        for (const auto& [name, value] : sources) {
            for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
                QTest::addRow("%s, %dpx", name, size) << value << size;
        }
    }

    void icon() {
        QFETCH(int, sources);
        QFETCH(int, size);
        if (sources == int(tavrin::IconSources::kDrawingAndPngs) &&
            !QImageReader::supportedImageFormats().contains("svg"))
            QSKIP("the toolkit reads no SVG here (its plugin: libqt6svg6)");
        const QIcon icon =
            sources < 0 ? tavrin::LoadApplicationIcon()
                        : tavrin::LoadApplicationIcon(static_cast<tavrin::IconSources>(sources));
#ifdef TAVRIN_HAVE_RESOURCES
        QVERIFY(!icon.isNull());
        const QImage painted = icon.pixmap(QSize(size, size), 1.0).toImage();
        const QString problem = tavrin::test::IconDrawingProblem(painted, size);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
#else
        QVERIFY(icon.isNull());
#endif
    }

    void escapedErrorIsShownAndOkGoesOn_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("runtime error") << Failure::RuntimeError << "the disk is on fire";
        // The wording of bad_alloc's text belongs to the standard library, so the row asks the
        // library for it.
        QTest::newRow("out of memory")
            << Failure::BadAlloc << QString::fromLatin1(std::bad_alloc().what());
        QTest::newRow("UTF-8 text") << Failure::NonAsciiText << "Ordner \u00fcberall";
        QTest::newRow("not an exception")
            << Failure::NotAnException << "An unexpected error occurred.";
    }

    void escapedErrorIsShownAndOkGoesOn() {
        QFETCH(Failure, failure);
        QFETCH(QString, text);
        FailingObject object;
        object.failure = failure;
        QEvent failEvent(FailingObject::kFailEvent);
        // sendEvent() runs the handler before it returns, so the box is already recorded on the
        // next line. The exception has to be caught on the way, or it would end this test.
        QCoreApplication::sendEvent(&object, &failEvent);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].caption, QStringLiteral("Tavrin Utility"));
        QCOMPARE(boxes_[0].text, text + kButtonsHelp);
        QCOMPARE(boxes_[0].buttons, tavrin::MessageBoxButtons::OkCancel);

        // Posted events keep flowing, also after an error in a posted event.
        QCoreApplication::postEvent(&object, new QEvent(FailingObject::kFailEvent));
        QCoreApplication::postEvent(&object, new QEvent(FailingObject::kCountEvent));
        // Delivers both posted events in one call: the first adds the second box, and the second
        // must still arrive and raise the counter to 1.
        QCoreApplication::sendPostedEvents(&object);
        QCOMPARE(boxes_.size(), std::size_t(2));
        QCOMPARE(object.counted, 1);
    }

    // An error escaping a button's handler leaves the window as it was and working.
    void windowSurvivesAnEscapedError() {
        tavrin::test::TestTree tree("f one.txt 1\nf two.txt 2\n");
        openWindow();
        listFolder(QString::fromStdString(tree.root()));
        QCOMPARE(listing()->lineCount(), 2);
        // Drops what was recorded so far, so that the indexes below count from the click on.
        boxes_.clear();

        auto* copy = control<QPushButton>("tavCopy");
        // Slots run in the order they were connected. The window's own handler comes first and
        // reports the copy, then this one throws, which gives the two captions their order.
        connect(copy, &QPushButton::clicked, form_.get(),
                [] { throw std::runtime_error("copy broke"); });
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(boxCaptions(), (QStringList{"Copy Complete", "Tavrin Utility"}));
        QCOMPARE(boxes_[1].text, QStringLiteral("copy broke") + kButtonsHelp);
        QCOMPARE(boxes_[1].owner, form_.get());

        QVERIFY(form_->isVisible());
        QCOMPARE(listing()->lineCount(), 2);
        QCOMPARE(folderBox()->text(), QString::fromStdString(tree.root()));
        // One more click after the error shows that the window still handles its buttons; its box
        // is the third.
        QTest::mouseClick(control<QPushButton>("tavAbout"), Qt::LeftButton);
        QCOMPARE(boxes_.size(), std::size_t(3));
        QCOMPARE(boxes_[2].caption, QStringLiteral("About Tavrin Utility 2"));
    }

    void cancelEndsTheProcessWithZero() {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kCancelChildFlag)});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // Checked before the exit code, which means nothing for a process that crashed.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(out.contains(QStringLiteral("box:Tavrin Utility|cancel me\r\n\r\nChoose OK")),
                 qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("went on")), qPrintable(out));
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char** argv) {
    // Comes before the application object below, because the child builds its own and a process
    // can have only one.
    if (argc > 1 && std::strcmp(argv[1], kCancelChildFlag) == 0) return runCancelChild(argc, argv);
    tavrin::TavrinApplication application(argc, argv);
    AppShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_app_shell.moc"
