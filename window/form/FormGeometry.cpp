#include "window/form/FormGeometry.h"

#include <algorithm>
#include <cmath>

namespace tavrin {
namespace {

constexpr QPoint kDesignedFolderLabel(10, 13);
constexpr QPoint kDesignedShowLabel(10, 45);

// Spacing taken from the design, kept when controls grow.
constexpr int kLabelGap = 8;  // between a label's text and its field
constexpr int kShowBoxToScanBoxGap =
    kDesignedScanBox.x() - (kDesignedShowBox.x() + kDesignedShowBox.width());
constexpr int kScanBoxToButtonGap = 1;  // "Scan Sub-folders" ends just before About
constexpr int kFieldToButtonGap =
    kDesignedList.left() - (kDesignedFolderBox.right() + 1 + kBrowseButtonWidth);
constexpr int kButtonPitch = kDesignedCopy.left() - kDesignedList.left();
constexpr int kMinimumGap = kFieldToButtonGap;  // between grown columns and at the right edge
constexpr int kRowGap = kDesignedAbout.top() - (kDesignedList.bottom() + 1);
constexpr int kGroupGap = kDesignedOptionsGroup.top() - (kDesignedAbout.bottom() + 1);
constexpr int kListingGap = kDesignedListing.top() - (kDesignedOptionsGroup.bottom() + 1);

// The buttons never stand further from the right edge than this (twice the design's
// margin): a wide one-row options group would otherwise leave them stranded.
constexpr int kMostButtonsMargin = 2 * (kDesignedClientArea.width() - (kDesignedCopy.right() + 1));

// The natural width of each column when the boxes stand in `columns` columns.
std::vector<int> columnWidths(const std::vector<int>& widths, int columns) {
    std::vector<int> result(std::size_t(columns), 0);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        int& column = result[i % std::size_t(columns)];
        column = std::max(column, widths[i]);
    }
    return result;
}

int total(const std::vector<int>& widths) {
    int sum = 0;
    for (const int width : widths) sum += width;
    return sum;
}

// The narrowest the options group may be: one column, its title whole.
int narrowestGroup(const OptionsGrid& grid) {
    const int widest =
        grid.widths.empty() ? 0 : *std::max_element(grid.widths.begin(), grid.widths.end());
    return std::max(grid.titleWidth, grid.frameWidth + widest);
}

// The options group, its boxes' columns and the listing's top at a client area
// `clientWidth` wide, from the arrangement with every box in one row.
void wrapOptions(FormGeometry& g, const FormGeometry& arranged, int clientWidth) {
    const OptionsGrid& grid = arranged.options;
    if (grid.widths.empty() || clientWidth >= arranged.arrangedWidth) return;
    const int width = std::max(narrowestGroup(grid),
                               std::min(arranged.optionsGroup.width(),
                                        clientWidth - arranged.optionsGroup.left() - kMinimumGap));
    const int columns = FittingColumns(grid.widths, width - grid.frameWidth);
    const int rows = (int(grid.widths.size()) + columns - 1) / columns;
    const int added = (rows - 1) * (grid.rowHeight + kOptionRowGap);
    g.optionsGroup.setWidth(width);
    g.optionsGroup.setHeight(arranged.optionsGroup.height() + added);
    g.optionColumns = columns;
    g.listingTop = arranged.listingTop + added;
}

// Top of a control in a row, kept at its designed offset below the row's anchor
// (the field it sits beside) as far as it fits, and always inside the row.
int topInRow(int rowTop, int rowHeight, int anchorTop, int anchorHeight, int designedOffset,
             int height) {
    const int top = anchorTop + std::min(designedOffset, anchorHeight - height);
    return std::clamp(top, rowTop, rowTop + rowHeight - height);
}

}  // namespace

FormGeometry ArrangeForm(const FormHints& hints) {
    const QSize button = hints.buttons.expandedTo(kDesignedList.size());
    const QSize label1 = hints.folderLabel;
    const QSize label2 = hints.showLabel;
    const QSize check = hints.scanBox;
    const int editHeight = std::max(kDesignedFolderBox.height(), hints.folderBox.height());
    const int editMinWidth = hints.folderBox.width();
    const QSize comboHint = hints.showBox;
    const int comboHeight = std::max(kDesignedShowBox.height(), comboHint.height());
    const QSize groupHint = hints.optionsGroup;

    // Columns. A field starts at its designed left edge unless its label is wider.
    const int editLeft =
        std::max(kDesignedFolderBox.left(), kDesignedFolderLabel.x() + label1.width() + kLabelGap);
    const int comboLeft =
        std::max(kDesignedShowBox.left(), kDesignedShowLabel.x() + label2.width() + kLabelGap);
    // The buttons stand at their designed column unless a row's fields need more.
    const int buttonsLeft = std::max(
        {kDesignedList.left(), editLeft + editMinWidth + kBrowseButtonWidth + kFieldToButtonGap,
         comboLeft + comboHint.width() + kShowBoxToScanBoxGap + check.width() +
             kScanBoxToButtonGap});
    const int secondButtonsLeft =
        buttonsLeft + std::max(kButtonPitch, button.width() + kMinimumGap);
    const int buttonsRight = secondButtonsLeft + button.width();

    // "Scan Sub-folders" at its designed place, moved left when it would reach About,
    // taking room from the drop-down's designed width but never from its size hint.
    const int checkLeft =
        std::max(comboLeft + comboHint.width() + kShowBoxToScanBoxGap,
                 std::min(kDesignedScanBox.x() + (comboLeft - kDesignedShowBox.left()),
                          buttonsLeft - kScanBoxToButtonGap - check.width()));
    const int comboWidth =
        std::max(comboHint.width(),
                 std::min(kDesignedShowBox.width(), checkLeft - kShowBoxToScanBoxGap - comboLeft));
    const int browseLeft = buttonsLeft - kFieldToButtonGap - kBrowseButtonWidth;

    // Rows.
    const int row1Top = kDesignedList.top();
    const int row1Height = std::max({button.height(), editHeight, label1.height()});
    const int row2Top = row1Top + row1Height + kRowGap;
    const int row2Height =
        std::max({button.height(), comboHeight, check.height(), label2.height()});
    const int editTop = row1Top;
    const int comboTop = topInRow(row2Top, row2Height, row2Top, row2Height,
                                  kDesignedShowBox.top() - kDesignedAbout.top(), comboHeight);
    const int groupTop = row2Top + row2Height + kGroupGap;
    const int groupWidth = std::max({kDesignedOptionsGroup.width(), groupHint.width(),
                                     buttonsRight - kDesignedOptionsGroup.left()});
    const int groupHeight = std::max(kDesignedOptionsGroup.height(), groupHint.height());

    FormGeometry g;
    g.listingTop = groupTop + groupHeight + kListingGap;
    g.folderLabel = QRect(
        QPoint(kDesignedFolderLabel.x(),
               topInRow(row1Top, row1Height, editTop, editHeight,
                        kDesignedFolderLabel.y() - kDesignedFolderBox.top(), label1.height())),
        label1);
    g.folderBox = QRect(editLeft, editTop, browseLeft - editLeft, editHeight);
    g.browseButton = QRect(browseLeft, editTop, kBrowseButtonWidth, editHeight);
    g.list = QRect(QPoint(buttonsLeft, row1Top), button);
    g.copy = QRect(QPoint(secondButtonsLeft, row1Top), button);
    g.showLabel =
        QRect(QPoint(kDesignedShowLabel.x(),
                     topInRow(row2Top, row2Height, comboTop, comboHeight,
                              kDesignedShowLabel.y() - kDesignedShowBox.top(), label2.height())),
              label2);
    g.showBox = QRect(comboLeft, comboTop, comboWidth, comboHeight);
    g.scanBox = QRect(
        QPoint(checkLeft, topInRow(row2Top, row2Height, comboTop, comboHeight,
                                   kDesignedScanBox.y() - kDesignedShowBox.top(), check.height())),
        check);
    g.about = QRect(QPoint(buttonsLeft, row2Top), button);
    g.quit = QRect(QPoint(secondButtonsLeft, row2Top), button);
    g.optionsGroup = QRect(kDesignedOptionsGroup.left(), groupTop, groupWidth, groupHeight);

    // The option boxes' grid, for narrower windows.
    for (const QSize& box : hints.optionBoxes) {
        g.options.widths.push_back(box.width());
        g.options.rowHeight = std::max(g.options.rowHeight, box.height());
    }
    g.options.frameWidth =
        hints.optionsGroupFrame.left() + hints.optionsGroupFrame.right() + 2 * kOptionsGroupMargin;
    g.options.titleWidth = hints.optionsTitleWidth;
    g.optionColumns = int(hints.optionBoxes.size());

    // The window opens with every option box in one row.
    const int oneRowWidth =
        std::max(buttonsRight, kDesignedOptionsGroup.left() + groupWidth) + kMinimumGap;
    g.arrangedWidth = std::max(kDesignedClientArea.width(), oneRowWidth);
    g.rowsWidth = buttonsRight + std::min(g.arrangedWidth - buttonsRight, kMostButtonsMargin);
    // The smallest client area that keeps every control whole, the listing included,
    // the option boxes wrapped as that width needs; the window grows to it when the
    // font grows.
    const int minimumWidth =
        g.options.widths.empty()
            ? oneRowWidth
            : std::max(buttonsRight, kDesignedOptionsGroup.left() + narrowestGroup(g.options)) +
                  kMinimumGap;
    FormGeometry narrowest = g;
    wrapOptions(narrowest, g, minimumWidth);
    g.minimumClient = QSize(minimumWidth, narrowest.listingTop + hints.listingMinimumHeight);
    return g;
}

FormGeometry FollowWidth(const FormGeometry& arranged, int clientWidth) {
    const int width = std::max(clientWidth, arranged.minimumClient.width());
    const int extra = std::max(0, width - arranged.rowsWidth);
    FormGeometry g = arranged;
    g.folderBox.adjust(0, 0, extra, 0);
    for (QRect* moved : {&g.browseButton, &g.list, &g.copy, &g.about, &g.quit})
        moved->translate(extra, 0);
    wrapOptions(g, arranged, width);
    return g;
}

int FittingColumns(const std::vector<int>& widths, int innerWidth) {
    for (int columns = int(widths.size()); columns > 1; --columns) {
        if (total(columnWidths(widths, columns)) <= innerWidth) return columns;
    }
    return 1;
}

std::vector<QRect> PlaceOptionBoxes(const std::vector<QSize>& boxes, const QRect& inner,
                                    int groupHeight) {
    std::vector<int> widths;
    int rowHeight = 0;
    for (const QSize& box : boxes) {
        widths.push_back(box.width());
        rowHeight = std::max(rowHeight, box.height());
    }
    const int columns = FittingColumns(widths, inner.width());
    const std::vector<int> natural = columnWidths(widths, columns);
    const int naturalTotal = total(natural);
    if (boxes.empty() || naturalTotal <= 0) return {};
    const double factor = double(inner.width()) / double(naturalTotal);
    // Column edges from the running total, so that rounding never adds up.
    std::vector<int> lefts;
    for (int before = 0, c = 0; c < columns; before += natural[std::size_t(c)], ++c)
        lefts.push_back(inner.left() + int(std::lround(before * factor)));
    const int rows = (int(boxes.size()) + columns - 1) / columns;
    const int block = rows * rowHeight + (rows - 1) * kOptionRowGap;
    const int blockTop = inner.top() + (inner.height() - block) / 2;
    std::vector<QRect> places;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int row = int(i) / columns;
        const QSize box = boxes[i];
        int top = blockTop + row * (rowHeight + kOptionRowGap) + (rowHeight - box.height()) / 2;
        top = std::max(0, std::min(top, groupHeight - box.height()));
        places.emplace_back(QPoint(lefts[i % std::size_t(columns)], top), box);
    }
    return places;
}

ListingPlaces PlaceListing(QSize client, int listingTop, int findBarHeight) {
    ListingPlaces places;
    int bottom = client.height() + 1;
    if (findBarHeight > 0) {
        places.findBar = QRect(0, client.height() - findBarHeight, client.width(), findBarHeight);
        bottom = client.height() - findBarHeight;
    }
    places.listing = QRect(0, listingTop, client.width(), bottom - listingTop);
    return places;
}

}  // namespace tavrin
