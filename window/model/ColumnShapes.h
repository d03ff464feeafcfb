// How wide the columns of a listing with a header are on screen, from the widths
// measured so far (ColumnStops): each column as wide as its widest field and its
// header's text, but at most a cap (a share of the view) so that one long name
// cannot push the columns after it out of sight, and never wider once a listing
// grows past the cap; the last column hides nothing after it and has no cap. A width
// the user set (a dragged separator, a fit) counts instead of all that. Fields wider
// than their column are elided on screen (the view's business); Copy, Save and find
// see every character.
#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

#include "window/model/LineGeometry.h"

namespace tavrin {

// One column as the header describes it.
struct ColumnShape {
    qreal minimum = 0;               // what its header's text needs
    bool alignRight = false;         // numbers: each field ends at the column's right edge
    std::optional<qreal> userWidth;  // set by the user: counts instead of the rest
};

class ColumnShapes {
  public:
    // The narrowest a user can make a column.
    static constexpr qreal kNarrowest = 12;

    // No shapes: the columns are as wide as their widest fields, as measured.
    bool isActive() const { return !shapes_.empty(); }
    void setShapes(std::vector<ColumnShape> shapes) { shapes_ = std::move(shapes); }
    qsizetype count() const { return qsizetype(shapes_.size()); }
    const ColumnShape& shape(qsizetype column) const { return shapes_[std::size_t(column)]; }
    // The widest a column becomes by itself (0 or less: no cap); true when it changed.
    bool setCap(qreal cap);
    qreal cap() const { return cap_; }
    // The user's width of `column` (at least kNarrowest); none: its own width again.
    void setUserWidth(qsizetype column, std::optional<qreal> width);

    // The room of `column` for its fields (the gap after it not counted): a column
    // past the shapes is as wide as measured.
    qreal width(qsizetype column, const ColumnStops& measured) const;
    // Whether fields of `column` may be wider than it: it is narrower than its widest.
    bool mayElide(qsizetype column, const ColumnStops& measured) const {
        return column < count() && width(column, measured) < measured.widestField(column);
    }
    // Where each column starts, the first at 0, for every column shaped or measured.
    std::vector<qreal> starts(const ColumnStops& measured) const;
    // Where the last column ends.
    qreal textWidth(const ColumnStops& measured) const;

  private:
    std::vector<ColumnShape> shapes_;
    qreal cap_ = 0;
};

}  // namespace tavrin
