#include "window/model/ColumnShapes.h"

#include <algorithm>
#include <functional>

namespace tavrin {

bool ColumnShapes::setCap(qreal cap) {
    // The same value again changes nothing (an exact test: no arithmetic made it).
    if (std::equal_to<qreal>()(cap, cap_)) return false;
    cap_ = cap;
    return true;
}

void ColumnShapes::setUserWidth(qsizetype column, std::optional<qreal> width) {
    if (column < 0 || column >= count()) return;
    if (width) width = std::max(*width, kNarrowest);
    shapes_[std::size_t(column)].userWidth = width;
}

qreal ColumnShapes::width(qsizetype column, const ColumnStops& measured) const {
    const qreal widest = measured.widestField(column);
    if (column >= count()) return widest;
    const ColumnShape& shape = shapes_[std::size_t(column)];
    if (shape.userWidth) return *shape.userWidth;
    const qreal natural = std::max(widest, shape.minimum);
    const bool last = column + 1 == count();
    if (last || cap_ <= 0) return natural;
    // A header's text keeps its room even above the cap.
    return std::max(std::min(natural, cap_), shape.minimum);
}

std::vector<qreal> ColumnShapes::starts(const ColumnStops& measured) const {
    const qsizetype columns = std::max(count(), measured.columnCount());
    std::vector<qreal> result;
    result.reserve(std::size_t(columns));
    qreal x = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        result.push_back(x);
        x += width(column, measured) + measured.gap();
    }
    return result;
}

qreal ColumnShapes::textWidth(const ColumnStops& measured) const {
    const std::vector<qreal> at = starts(measured);
    if (at.empty()) return 0;
    return at.back() + width(qsizetype(at.size()) - 1, measured);
}

}  // namespace tavrin
