#include "window/view/ColumnHeader.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QtMath>

#include "window/model/ColumnCaptions.h"
#include "window/view/ShownLines.h"

namespace tavrin {
namespace {

constexpr qreal kSeparatorReach = 4;  // pixels either side of a separator that grab it

}  // namespace

ColumnHeader::ColumnHeader(ShownLines& shown, QAbstractScrollArea* view)
    : QWidget(view), shown_(shown), view_(view) {
    setObjectName(QStringLiteral("listingHeader"));
    setAccessibleName(tr("Columns of the listing"));
    setMouseTracking(true);
    // From the keyboard: the listing's context menu fits the columns too.
    fitAllAction_ = new QAction(tr("Fit Column &Widths"), this);
    fitAllAction_->setObjectName(QStringLiteral("fitAllColumnsViewAction"));
    fitAllAction_->setVisible(false);
    connect(fitAllAction_, &QAction::triggered, this, &ColumnHeader::fitAllColumns);
    view->addAction(fitAllAction_);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    hide();
}

void ColumnHeader::setColumns(const std::vector<Column>& columns) {
    QStringList shown;
    std::vector<bool> right;
    for (Column column : columns.size() > 1 ? columns : std::vector<Column>{}) {
        shown << ColumnTitle(column);
        right.push_back(IsNumericColumn(column));
    }
    if (shown == names_ && right == alignRight_) return;
    names_ = shown;
    alignRight_ = std::move(right);
    std::vector<ColumnShape> shapes;
    for (qsizetype column = 0; column < names_.size(); ++column) {
        shapes.push_back({.minimum = qreal(fontMetrics().horizontalAdvance(names_[column]) + 1),
                          .alignRight = alignRight_[std::size_t(column)],
                          .userWidth = std::nullopt});
    }
    shown_.shapes().setShapes(std::move(shapes));
    viewWidthChanged(view_->viewport()->width());
    setVisible(isActive());
    fitAllAction_->setVisible(isActive());
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    emit reshaped();
}

qreal ColumnHeader::columnWidth(int column) const { return shown_.columnWidth(column); }

void ColumnHeader::setColumnWidth(int column, qreal width) {
    if (column < 0 || column >= names_.size()) return;
    shown_.shapes().setUserWidth(column, width);
    update();
    emit reshaped();
}

void ColumnHeader::fitColumn(int column) {
    if (column < 0 || column >= names_.size()) return;
    setColumnWidth(column,
                   std::max(shown_.widestField(column), shown_.shapes().shape(column).minimum));
}

void ColumnHeader::fitAllColumns() {
    for (int column = 0; column < names_.size(); ++column) fitColumn(column);
}

void ColumnHeader::viewWidthChanged(int viewportWidth) {
    if (shown_.shapes().setCap(kColumnCapShare * viewportWidth)) {
        update();
        emit reshaped();
    }
}

qreal ColumnHeader::textLeft() const {
    return kListingLeftMargin - view_->horizontalScrollBar()->value();
}

qreal ColumnHeader::frozenWidth() const {
    return view_->horizontalScrollBar()->value() > 0 ? frozenWidthScrolled() : 0;
}

qreal ColumnHeader::frozenWidthScrolled() const {
    if (!isActive()) return 0;
    const qreal width = kListingLeftMargin + columnWidth(0) + shown_.gap() / 2;
    // A name column that fills most of the view is scrolled with the rest: frozen,
    // it would leave no room to see the others.
    return width <= view_->viewport()->width() / 2 ? width : 0;
}

std::pair<qreal, qreal> ColumnHeader::sectionSpan(int column) const {
    const qreal half = shown_.gap() / 2;
    if (column == 0) {
        const qreal frozen = frozenWidth();
        if (frozen > 0) return {0, frozen};
        return {textLeft() - kListingLeftMargin, textLeft() + columnWidth(0) + half};
    }
    const std::vector<qreal> starts = shown_.columnStarts();
    const qreal start = column < qsizetype(starts.size()) ? starts[std::size_t(column)] : 0;
    return {textLeft() + start - half, textLeft() + start + columnWidth(column) + half};
}

int ColumnHeader::columnAt(qreal x) const {
    if (!isActive()) return -1;
    if (x < frozenWidth()) return 0;
    for (int column = 0; column < names_.size(); ++column) {
        const auto [left, right] = sectionSpan(column);
        if (x >= left && x < right) return column;
    }
    return -1;
}

int ColumnHeader::separatorAt(qreal x) const {
    if (!isActive()) return -1;
    const qreal frozen = frozenWidth();
    if (frozen > 0 && std::abs(x - frozen) <= kSeparatorReach) return 0;
    for (int column = 0; column < names_.size(); ++column) {
        const qreal right = sectionSpan(column).second;
        if (right < frozen) continue;  // under the frozen name column
        if (std::abs(x - right) <= kSeparatorReach) return column;
    }
    return -1;
}

QSize ColumnHeader::sizeHint() const {
    QStyleOptionHeader option;
    option.initFrom(this);
    option.text = QStringLiteral("Xg");
    const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    return {view_->viewport()->width(), std::max(size.height(), fontMetrics().height() + 4)};
}

void ColumnHeader::paintSection(QPainter& painter, int column, qreal left, qreal right) {
    QStyleOptionHeader option;
    option.initFrom(this);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.state |= QStyle::State_Horizontal | QStyle::State_Raised;
    option.position = column == 0                   ? QStyleOptionHeader::Beginning
                      : column + 1 == names_.size() ? QStyleOptionHeader::End
                                                    : QStyleOptionHeader::Middle;
    option.rect = QRect(qFloor(left), 0, qCeil(right) - qFloor(left), height());
    style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
    // The name starts (or, for numbers, ends) where the column's fields do.
    const qreal room = columnWidth(column);
    const qreal fieldLeft = column == 0 ? left + kListingLeftMargin : left + shown_.gap() / 2;
    // Whole pixels: a name exactly as wide as its room is not cut short.
    const QString text = fontMetrics().elidedText(names_[column], Qt::ElideRight, qCeil(room));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(
        QRectF(fieldLeft, 0, room, height()),
        static_cast<int>(
            (Qt::AlignVCenter | (alignRight_[std::size_t(column)] ? Qt::AlignRight : Qt::AlignLeft))
                .toInt()),
        text);
}

void ColumnHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal frozen = frozenWidth();
    // The sections after the name, then the name's over them where it is frozen.
    painter.save();
    painter.setClipRect(QRectF(frozen, 0, width() - frozen, height()));
    for (int column = 1; column < names_.size(); ++column) {
        auto [left, right] = sectionSpan(column);
        if (right < frozen || left > width()) continue;
        if (column + 1 == names_.size()) right = std::max(right, qreal(width()));
        paintSection(painter, column, left, right);
    }
    painter.restore();
    if (!names_.isEmpty()) {
        const auto [left, right] = sectionSpan(0);
        painter.setClipRect(QRectF(0, 0, right, height()));
        paintSection(painter, 0, left, right);
    }
}

void ColumnHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const qreal x = event->position().x();
    dragColumn_ = separatorAt(x);
    if (dragColumn_ < 0) return;
    dragStartX_ = x;
    dragStartWidth_ = columnWidth(dragColumn_);
}

void ColumnHeader::mouseMoveEvent(QMouseEvent* event) {
    const qreal x = event->position().x();
    if (dragColumn_ >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
        setColumnWidth(dragColumn_, dragStartWidth_ + x - dragStartX_);
        return;
    }
    setCursor(separatorAt(x) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void ColumnHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragColumn_ = -1;
}

void ColumnHeader::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragColumn_ = -1;
    fitColumn(separatorAt(event->position().x()));
}

QMenu* ColumnHeader::createContextMenu(int column) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("listingHeaderMenu"));
    QAction* fit = menu->addAction(tr("&Fit Column"), this, [this, column] { fitColumn(column); });
    fit->setObjectName(QStringLiteral("fitColumnAction"));
    fit->setEnabled(column >= 0);
    QAction* fitAll = menu->addAction(tr("Fit &All Columns"), this, &ColumnHeader::fitAllColumns);
    fitAll->setObjectName(QStringLiteral("fitAllColumnsAction"));
    return menu;
}

void ColumnHeader::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the menu key) the column is the name's.
    const int column = event->reason() == QContextMenuEvent::Mouse ? columnAt(event->pos().x()) : 0;
    QMenu* menu = createContextMenu(column);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool ColumnHeader::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A name cut short by a narrow column is shown whole.
        auto* help = static_cast<QHelpEvent*>(event);
        const int column = columnAt(help->pos().x());
        if (column >= 0 && fontMetrics().horizontalAdvance(names_[column]) > columnWidth(column)) {
            QToolTip::showText(help->globalPos(), names_[column], this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace tavrin
