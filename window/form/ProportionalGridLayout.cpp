#include "window/form/ProportionalGridLayout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

#include "window/form/FormGeometry.h"

ProportionalGridLayout::ProportionalGridLayout(QWidget* parent) : QLayout(parent) {
    // The parent's size is fixed by its owner; the row must not grow it.
    setSizeConstraint(QLayout::SetNoConstraint);
}

ProportionalGridLayout::~ProportionalGridLayout() {
    // This class's own takeAt, named so: no override runs in a destructor.
    while (QLayoutItem* item = ProportionalGridLayout::takeAt(0)) delete item;
}

void ProportionalGridLayout::addItem(QLayoutItem* item) { items_.append(item); }

int ProportionalGridLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* ProportionalGridLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ProportionalGridLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize ProportionalGridLayout::sizeHint() const {
    QSize total(0, 0);
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        total.rwidth() += hint.width();
        total.rheight() = std::max(total.height(), hint.height());
    }
    const QMargins margins = contentsMargins();
    return total.grownBy(margins);
}

QSize ProportionalGridLayout::minimumSize() const { return sizeHint(); }

void ProportionalGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    std::vector<QSize> hints;
    for (const QLayoutItem* item : items_) hints.push_back(item->sizeHint());
    const int parentHeight = parentWidget() ? parentWidget()->height() : rect.bottom() + 1;
    const std::vector<QRect> places =
        tavrin::PlaceOptionBoxes(hints, rect.marginsRemoved(contentsMargins()), parentHeight);
    for (std::size_t i = 0; i < places.size(); ++i) items_.at(qsizetype(i))->setGeometry(places[i]);
}
