// Where the main window's controls stand, as a pure function of their size hints:
// the designed geometry where the text fits it, otherwise rows and columns grown to
// the hints, the designed gaps kept. Then the folder box takes the width the window
// has beyond its arranged width (the browse button and the four buttons move right
// by as much), and the listing fills the client area below the options, down to
// the status bar, above an open find bar.
#pragma once

#include <QRect>
#include <QSize>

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

// What the controls ask for in the current font and style.
struct FormHints {
    QSize buttons;       // the largest size hint of List, Copy, About and Quit
    QSize folderLabel;   // "Directory:"
    QSize folderBox;     // the folder box's size hint
    QSize showLabel;     // "Show:"
    QSize showBox;       // the drop-down's, wide enough for its longest item
    QSize scanBox;       // "Scan Sub-folders"
    QSize optionsGroup;  // the "Additional Options" group's minimum size hint
    int listingMinimumHeight = 0;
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
    QSize minimumClient;    // the smallest client area that keeps every control whole
    int arrangedWidth = 0;  // the client width the row geometry above is for
    friend bool operator==(const FormGeometry&, const FormGeometry&) = default;
};

// Every control at least its size hint, the designed size where that is larger.
FormGeometry ArrangeForm(const FormHints& hints);

// The geometry at a client area `clientWidth` wide: beyond the arranged width the
// folder box is wider and the browse button and the buttons stand further right.
FormGeometry FollowWidth(const FormGeometry& arranged, int clientWidth);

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
