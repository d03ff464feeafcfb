#include "window/form/ProportionalRowLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

ProportionalRowLayout::ProportionalRowLayout(QWidget* parent) : QLayout(parent) {
    // The parent's size is fixed by its owner; the row must not grow it.
    setSizeConstraint(QLayout::SetNoConstraint);
}

ProportionalRowLayout::~ProportionalRowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void ProportionalRowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int ProportionalRowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* ProportionalRowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ProportionalRowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize ProportionalRowLayout::sizeHint() const {
    QSize total(0, 0);
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        total.rwidth() += hint.width();
        total.rheight() = std::max(total.height(), hint.height());
    }
    const QMargins margins = contentsMargins();
    return total.grownBy(margins);
}

QSize ProportionalRowLayout::minimumSize() const { return sizeHint(); }

void ProportionalRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    qint64 naturalTotal = 0;
    for (const QLayoutItem* item : items_) naturalTotal += item->sizeHint().width();
    if (naturalTotal <= 0) return;

    const double factor = static_cast<double>(inner.width()) / static_cast<double>(naturalTotal);
    const int parentHeight = parentWidget() ? parentWidget()->height() : rect.bottom() + 1;
    qint64 naturalBefore = 0;
    for (QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        // Column edges come from the running total so rounding never accumulates.
        const int left = inner.left() + static_cast<int>(std::lround(naturalBefore * factor));
        naturalBefore += hint.width();
        int top = inner.top() + (inner.height() - hint.height()) / 2;
        top = std::max(0, std::min(top, parentHeight - hint.height()));
        item->setGeometry(QRect(QPoint(left, top), hint));
    }
}
