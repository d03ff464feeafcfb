// The main window's geometry as a pure function of the controls' size hints: the
// designed rectangles where the hints fit them, each row and column grown where
// they do not (a wider label, wider buttons, a wider drop-down, a taller font), the
// folder box and the buttons following a wider window, and the listing between the
// options and the status bar or an open find bar.
#include <QTest>

#include "window/form/FormGeometry.h"

namespace {

// Hints that fit the design: what the toolkit's default font gives, about.
tavrin::FormHints designedHints() {
    tavrin::FormHints hints;
    hints.buttons = QSize(75, 25);
    hints.folderLabel = QSize(57, 16);
    hints.folderBox = QSize(50, 23);
    hints.showLabel = QSize(35, 16);
    hints.showBox = QSize(100, 23);
    hints.scanBox = QSize(109, 19);
    hints.optionsGroup = QSize(300, 35);
    hints.listingMinimumHeight = 50;
    return hints;
}

// The design itself.
tavrin::FormGeometry designed() {
    tavrin::FormGeometry g;
    g.folderLabel = QRect(10, 13, 57, 16);
    g.folderBox = QRect(75, 10, 235, 23);
    g.browseButton = QRect(310, 10, 30, 23);
    g.list = QRect(350, 10, 75, 25);
    g.copy = QRect(440, 10, 75, 25);
    g.showLabel = QRect(10, 45, 35, 16);
    g.showBox = QRect(75, 42, 150, 23);
    g.scanBox = QRect(240, 44, 109, 19);
    g.about = QRect(350, 40, 75, 25);
    g.quit = QRect(440, 40, 75, 25);
    g.optionsGroup = QRect(10, 72, 505, 35);
    g.listingTop = 115;
    g.minimumClient = QSize(525, 165);
    g.arrangedWidth = 530;
    g.rowsWidth = 530;
    return g;
}

// Four option boxes wider than the design's group, as long captions at a large font
// make them: one row needs a client area 846 wide, two columns fit from 476 on.
tavrin::FormHints wideOptionHints() {
    tavrin::FormHints hints = designedHints();
    hints.optionBoxes = {QSize(200, 20), QSize(170, 20), QSize(260, 20), QSize(180, 20)};
    hints.optionsGroupFrame = QMargins(2, 18, 2, 2);
    hints.optionsGroup = QSize(826, 43);  // the boxes, the margins of 6 and the frame
    hints.optionsTitleWidth = 100;
    return hints;
}

}  // namespace

Q_DECLARE_METATYPE(tavrin::FormHints)
Q_DECLARE_METATYPE(tavrin::FormGeometry)

class FormGeometryTest : public QObject {
    Q_OBJECT

  private slots:
    void arranged_data() {
        QTest::addColumn<tavrin::FormHints>("hints");
        QTest::addColumn<tavrin::FormGeometry>("expected");

        QTest::newRow("hints that fit: the design") << designedHints() << designed();

        tavrin::FormHints small = designedHints();
        small.buttons = QSize(40, 20);
        small.folderBox = QSize(10, 18);
        small.scanBox = QSize(60, 12);
        tavrin::FormGeometry smallGeometry = designed();
        smallGeometry.scanBox = QRect(240, 44, 60, 12);  // its own size, at its place
        QTest::newRow("smaller hints: the designed sizes") << small << smallGeometry;

        tavrin::FormHints label = designedHints();
        label.folderLabel = QSize(90, 16);
        tavrin::FormGeometry labelGeometry = designed();
        labelGeometry.folderLabel = QRect(10, 13, 90, 16);
        labelGeometry.folderBox = QRect(108, 10, 202, 23);  // starts after it, ends as designed
        QTest::newRow("a wider folder label") << label << labelGeometry;

        tavrin::FormHints buttons = designedHints();
        buttons.buttons = QSize(100, 30);
        tavrin::FormGeometry buttonsGeometry = designed();
        buttonsGeometry.folderLabel = QRect(10, 13, 57, 16);
        buttonsGeometry.list = QRect(350, 10, 100, 30);
        buttonsGeometry.copy = QRect(460, 10, 100, 30);  // the gap kept, not the pitch
        buttonsGeometry.about = QRect(350, 45, 100, 30);
        buttonsGeometry.quit = QRect(460, 45, 100, 30);
        buttonsGeometry.showLabel = QRect(10, 50, 35, 16);
        buttonsGeometry.showBox = QRect(75, 47, 150, 23);
        buttonsGeometry.scanBox = QRect(240, 49, 109, 19);
        buttonsGeometry.optionsGroup = QRect(10, 82, 550, 35);  // to the buttons' right edge
        buttonsGeometry.listingTop = 125;
        buttonsGeometry.minimumClient = QSize(570, 175);
        buttonsGeometry.arrangedWidth = 570;
        buttonsGeometry.rowsWidth = 570;
        QTest::newRow("wider, taller buttons") << buttons << buttonsGeometry;

        tavrin::FormHints combo = designedHints();
        combo.showBox = QSize(200, 23);
        tavrin::FormGeometry comboGeometry = designed();
        comboGeometry.showBox = QRect(75, 42, 200, 23);
        comboGeometry.scanBox = QRect(290, 44, 109, 19);
        comboGeometry.list = QRect(400, 10, 75, 25);  // the buttons make room
        comboGeometry.copy = QRect(490, 10, 75, 25);
        comboGeometry.about = QRect(400, 40, 75, 25);
        comboGeometry.quit = QRect(490, 40, 75, 25);
        comboGeometry.browseButton = QRect(360, 10, 30, 23);
        comboGeometry.folderBox = QRect(75, 10, 285, 23);
        comboGeometry.optionsGroup = QRect(10, 72, 555, 35);
        comboGeometry.minimumClient = QSize(575, 165);
        comboGeometry.arrangedWidth = 575;
        comboGeometry.rowsWidth = 575;
        QTest::newRow("a wider drop-down") << combo << comboGeometry;

        tavrin::FormHints tall = designedHints();
        tall.folderBox = QSize(50, 31);
        tall.showBox = QSize(100, 31);
        tall.optionsGroup = QSize(300, 45);
        tavrin::FormGeometry tallGeometry = designed();
        tallGeometry.folderLabel = QRect(10, 13, 57, 16);  // at its offset below the box's top
        tallGeometry.folderBox = QRect(75, 10, 235, 31);
        tallGeometry.browseButton = QRect(310, 10, 30, 31);
        tallGeometry.about = QRect(350, 46, 75, 25);
        tallGeometry.quit = QRect(440, 46, 75, 25);
        tallGeometry.showBox = QRect(75, 46, 150, 31);
        tallGeometry.showLabel = QRect(10, 49, 35, 16);
        tallGeometry.scanBox = QRect(240, 48, 109, 19);
        tallGeometry.optionsGroup = QRect(10, 84, 505, 45);
        tallGeometry.listingTop = 137;
        tallGeometry.minimumClient = QSize(525, 187);
        QTest::newRow("taller fields and group") << tall << tallGeometry;
    }

    void arranged() {
        QFETCH(tavrin::FormHints, hints);
        QFETCH(tavrin::FormGeometry, expected);
        const tavrin::FormGeometry g = tavrin::ArrangeForm(hints);
        QCOMPARE(g.folderLabel, expected.folderLabel);
        QCOMPARE(g.folderBox, expected.folderBox);
        QCOMPARE(g.browseButton, expected.browseButton);
        QCOMPARE(g.list, expected.list);
        QCOMPARE(g.copy, expected.copy);
        QCOMPARE(g.showLabel, expected.showLabel);
        QCOMPARE(g.showBox, expected.showBox);
        QCOMPARE(g.scanBox, expected.scanBox);
        QCOMPARE(g.about, expected.about);
        QCOMPARE(g.quit, expected.quit);
        QCOMPARE(g.optionsGroup, expected.optionsGroup);
        QCOMPARE(g.listingTop, expected.listingTop);
        QCOMPARE(g.minimumClient, expected.minimumClient);
        QCOMPARE(g.arrangedWidth, expected.arrangedWidth);
        QCOMPARE(g.rowsWidth, expected.rowsWidth);
    }

    // Wider than arranged: the folder box takes the width, the browse button and
    // the buttons move by as much; narrower (down to the minimum) changes nothing.
    void followsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("extra");
        QTest::newRow("as arranged") << 530 << 0;
        QTest::newRow("wider") << 630 << 100;
        QTest::newRow("narrower") << 525 << 0;
    }

    void followsTheWidth() {
        QFETCH(int, width);
        QFETCH(int, extra);
        const tavrin::FormGeometry arranged = designed();
        const tavrin::FormGeometry g = tavrin::FollowWidth(arranged, width);
        QCOMPARE(g.folderBox, arranged.folderBox.adjusted(0, 0, extra, 0));
        for (const auto& [moved, was] :
             {std::pair{g.browseButton, arranged.browseButton}, std::pair{g.list, arranged.list},
              std::pair{g.copy, arranged.copy}, std::pair{g.about, arranged.about},
              std::pair{g.quit, arranged.quit}})
            QCOMPARE(moved, was.translated(extra, 0));
        QCOMPARE(g.folderLabel, arranged.folderLabel);
        QCOMPARE(g.showBox, arranged.showBox);
        QCOMPARE(g.scanBox, arranged.scanBox);
        QCOMPARE(g.optionsGroup, arranged.optionsGroup);
    }

    // Option boxes wider than the design: the window opens with them in one row;
    // narrower, they wrap into as many columns as fit, the group growing down and
    // the listing with it, down to the minimum width; the buttons follow the right
    // edge beyond the width the rows above need, 30 pixels from it at most.
    void optionsWrap_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QRect>("group");
        QTest::addColumn<int>("listingTop");
        QTest::addColumn<int>("buttonsMoved");
        QTest::newRow("as arranged: one row") << 846 << 4 << QRect(10, 72, 826, 43) << 123 << 301;
        QTest::newRow("wider: one row, the group as arranged")
            << 1000 << 4 << QRect(10, 72, 826, 43) << 123 << 455;
        QTest::newRow("one pixel narrower: three columns")
            << 845 << 3 << QRect(10, 72, 825, 65) << 145 << 300;
        QTest::newRow("three columns, just") << 666 << 3 << QRect(10, 72, 646, 65) << 145 << 121;
        QTest::newRow("two columns") << 665 << 2 << QRect(10, 72, 645, 65) << 145 << 120;
        QTest::newRow("the minimum") << 525 << 2 << QRect(10, 72, 505, 65) << 145 << 0;
        QTest::newRow("below the minimum: as the minimum")
            << 300 << 2 << QRect(10, 72, 505, 65) << 145 << 0;
    }

    void optionsWrap() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(QRect, group);
        QFETCH(int, listingTop);
        QFETCH(int, buttonsMoved);
        const tavrin::FormGeometry arranged = tavrin::ArrangeForm(wideOptionHints());
        QCOMPARE(arranged.arrangedWidth, 846);
        QCOMPARE(arranged.rowsWidth, 545);
        QCOMPARE(arranged.minimumClient, QSize(525, 195));
        QCOMPARE(arranged.optionColumns, 4);
        const tavrin::FormGeometry g = tavrin::FollowWidth(arranged, width);
        QCOMPARE(g.optionColumns, columns);
        QCOMPARE(g.optionsGroup, group);
        QCOMPARE(g.listingTop, listingTop);
        QCOMPARE(g.copy, arranged.copy.translated(buttonsMoved, 0));
        QCOMPARE(g.folderBox, arranged.folderBox.adjusted(0, 0, buttonsMoved, 0));
        QCOMPARE(g.showBox, arranged.showBox);
    }

    // The boxes inside the group: in one row as designed where they fit, else in a
    // grid of the columns that fit, each kept inside the group.
    void optionBoxPlaces_data() {
        QTest::addColumn<QRect>("inner");
        QTest::addColumn<int>("groupHeight");
        QTest::addColumn<QList<QRect>>("places");
        const QRect oneRow(6, 18, 400, 17);
        QTest::newRow("one row, as wide as the boxes")
            << oneRow << 35
            << QList<QRect>{QRect(6, 15, 100, 20), QRect(106, 15, 50, 20), QRect(156, 15, 150, 20),
                            QRect(306, 15, 100, 20)};
        QTest::newRow("one row, wider: the columns in proportion")
            << QRect(6, 18, 800, 17) << 35
            << QList<QRect>{QRect(6, 15, 100, 20), QRect(206, 15, 50, 20), QRect(306, 15, 150, 20),
                            QRect(606, 15, 100, 20)};
        QTest::newRow("three columns, two rows")
            << QRect(6, 18, 300, 39) << 57
            << QList<QRect>{QRect(6, 17, 100, 20), QRect(106, 17, 50, 20), QRect(156, 17, 150, 20),
                            QRect(6, 37, 100, 20)};
        QTest::newRow("one column") << QRect(6, 18, 160, 83) << 101
                                    << QList<QRect>{QRect(6, 17, 100, 20), QRect(6, 39, 50, 20),
                                                    QRect(6, 61, 150, 20), QRect(6, 81, 100, 20)};
    }

    void optionBoxPlaces() {
        QFETCH(QRect, inner);
        QFETCH(int, groupHeight);
        QFETCH(QList<QRect>, places);
        const std::vector<QSize> boxes{QSize(100, 20), QSize(50, 20), QSize(150, 20),
                                       QSize(100, 20)};
        const std::vector<QRect> placed = tavrin::PlaceOptionBoxes(boxes, inner, groupHeight);
        QCOMPARE(QList<QRect>(placed.begin(), placed.end()), places);
    }

    void listingPlaces_data() {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("findBar");
        QTest::addColumn<QRect>("listing");
        QTest::addColumn<QRect>("findBarPlace");
        // The designed listing shares the status bar's top row.
        QTest::newRow("designed") << QSize(530, 377) << 0 << QRect(0, 115, 530, 263) << QRect();
        QTest::newRow("find bar open")
            << QSize(530, 377) << 30 << QRect(0, 115, 530, 232) << QRect(0, 347, 530, 30);
        QTest::newRow("larger window")
            << QSize(800, 600) << 0 << QRect(0, 115, 800, 486) << QRect();
    }

    void listingPlaces() {
        QFETCH(QSize, client);
        QFETCH(int, findBar);
        QFETCH(QRect, listing);
        QFETCH(QRect, findBarPlace);
        const tavrin::ListingPlaces places = tavrin::PlaceListing(client, 115, findBar);
        QCOMPARE(places.listing, listing);
        QCOMPARE(places.findBar, findBarPlace);
    }
};

QTEST_APPLESS_MAIN(FormGeometryTest)
#include "test_form_geometry.moc"
