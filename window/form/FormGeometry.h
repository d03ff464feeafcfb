// Where the main window's controls stand, as a pure function of their size hints:
// the designed geometry where the text fits it, otherwise rows and columns grown to
// the hints, the designed gaps kept. Then, for the window's width: the folder box
// takes the width the window has beyond what its rows need (the browse button and
// the four buttons move right by as much, following the right edge); in a window
// narrower than the options' one row, the option boxes wrap to further rows; and
// the listing fills the client area below the options, down to the status bar,
// above an open find bar.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

namespace tavrin {

// The designed client area (its top-left the window's designed place on screen)
// and the status bar's designed height.
inline constexpr QRect kDesignedClientArea(50, 50, 530, 400);
inline constexpr int kDesignedStatusBarHeight = 23;
// The designed places of the controls built before the arrangement.
inline constexpr QRect kDesignedListing(0, 115, 530, 263);
inline constexpr QRect kDesignedFolderBox(75, 10, 235, 23);
inline constexpr int kBrowseButtonWidth = 30;
inline constexpr QRect kDesignedList(350, 10, 75, 25);
inline constexpr QRect kDesignedCopy(440, 10, 75, 25);
inline constexpr QRect kDesignedAbout(350, 40, 75, 25);
inline constexpr QRect kDesignedQuit(440, 40, 75, 25);
inline constexpr QRect kDesignedOptionsGroup(10, 72, 505, 35);
inline constexpr int kOptionsGroupMargin = 6;  // before the first column and after the last
inline constexpr QRect kDesignedShowBox(75, 42, 150, 23);
inline constexpr QPoint kDesignedScanBox(240, 44);
// Between two rows of option boxes, once they wrap.
inline constexpr int kOptionRowGap = 2;

// What the controls ask for in the current font and style.
struct FormHints {
    QSize buttons;       // the largest size hint of List, Copy, About and Quit
    QSize folderLabel;   // "Directory:"
    QSize folderBox;     // the folder box's size hint
    QSize showLabel;     // "Show:"
    QSize showBox;       // the drop-down's, wide enough for its longest item
    QSize scanBox;       // "Scan Sub-folders"
    QSize optionsGroup;  // the "Additional Options" group's minimum size hint (one row)
    // The group's boxes' size hints in their order, the group's frame around its
    // contents (its title above them), and the width its title needs.
    std::vector<QSize> optionBoxes;
    QMargins optionsGroupFrame;
    int optionsTitleWidth = 0;
    int listingMinimumHeight = 0;
};

// The option boxes' grid: their natural widths, the tallest, and what the group
// adds around the columns (frame and margins) and needs for its title.
struct OptionsGrid {
    std::vector<int> widths;
    int rowHeight = 0;
    int frameWidth = 0;
    int titleWidth = 0;
    friend bool operator==(const OptionsGrid&, const OptionsGrid&) = default;
};

// The controls' rectangles in the client area, for the arranged width.
struct FormGeometry {
    QRect folderLabel;
    QRect folderBox;
    QRect browseButton;
    QRect list;
    QRect copy;
    QRect showLabel;
    QRect showBox;
    QRect scanBox;
    QRect about;
    QRect quit;
    QRect optionsGroup;
    int listingTop = 0;
    // The smallest client area that keeps every control whole, the option boxes
    // wrapped into as many rows as that width needs.
    QSize minimumClient;
    // The client width the rectangles above are for: every option box in one row.
    // The window opens at it.
    int arrangedWidth = 0;
    // Beyond this width the buttons follow the right edge, the folder box widening.
    int rowsWidth = 0;
    int optionColumns = 0;  // columns of option boxes (all of them: one row)
    OptionsGrid options;
    friend bool operator==(const FormGeometry&, const FormGeometry&) = default;
};

// Every control at least its size hint, the designed size where that is larger,
// the option boxes in one row.
FormGeometry ArrangeForm(const FormHints& hints);

// The geometry at a client area `clientWidth` wide: beyond rowsWidth the folder box
// is wider and the browse button and the buttons stand further right; below the
// arranged width the options group is narrower, its boxes in as many columns as fit
// and the rows below them lower (down to the minimum width: narrower is placed as
// the minimum).
FormGeometry FollowWidth(const FormGeometry& arranged, int clientWidth);

// How many columns of boxes of natural `widths` fit `innerWidth` (each column as
// wide as its widest box, the boxes in row order): the most that fit, at least 1.
int FittingColumns(const std::vector<int>& widths, int innerWidth);
// Where boxes of size hints `boxes` stand in a group whose contents, less their
// margins, are `inner`: in FittingColumns columns, each column's width its widest
// box's times one factor that fills the width, each box at its column's left edge
// and at its natural size; the rows kOptionRowGap apart, centred on `inner` as one
// block, each box kept inside the group's height `groupHeight`.
std::vector<QRect> PlaceOptionBoxes(const std::vector<QSize>& boxes, const QRect& inner,
                                    int groupHeight);

// Where the listing and the find bar (`findBarHeight` high; 0 when it is closed)
// go in a client area of `client`: the find bar at the bottom across the width, the
// listing above it from listingTop; without the find bar down to the status bar's
// top row, which the listing shares, as designed.
struct ListingPlaces {
    QRect listing;
    QRect findBar;
    friend bool operator==(const ListingPlaces&, const ListingPlaces&) = default;
};
ListingPlaces PlaceListing(QSize client, int listingTop, int findBarHeight);

}  // namespace tavrin
