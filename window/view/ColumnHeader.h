// The header above a listing of more than names: one section a column, named in the
// window's language, at the columns' places on screen. A separator dragged with the
// mouse sets its column's width; a double click on it fits the column to its widest
// field; the context menu fits the column under the pointer or every column (the
// listing's own context menu every column, for the keyboard). The
// name column stays at the left edge while the listing is scrolled right (frozen),
// in the header and in the lines, so that rows keep their names. It shapes the
// columns of the view's ShownLines: without a header they are as wide as measured.
#pragma once

#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

#include "lister/request/Columns.h"

class QAbstractScrollArea;
class QAction;
class QMenu;

namespace tavrin {

class ShownLines;

// The text's left margin in the view, where the first column starts unscrolled.
inline constexpr int kListingLeftMargin = 4;
// The share of the view's width a column takes at most until the user widens it.
inline constexpr qreal kColumnCapShare = 0.4;

class ColumnHeader : public QWidget {
    Q_OBJECT
  public:
    // A header of the lines `shown` of `view` (its parent), hidden until it has
    // columns.
    ColumnHeader(ShownLines& shown, QAbstractScrollArea* view);

    // The listing's columns, named in the window's language, numbers right-aligned.
    // Fewer than two: no header, and the columns as wide as measured again. Other columns
    // than before forget the widths the user set; the same ones keep them.
    void setColumns(const std::vector<Column>& columns);
    bool isActive() const { return names_.size() > 1; }
    const QStringList& names() const { return names_; }

    // The room of column `column` for its fields, in pixels.
    qreal columnWidth(int column) const;
    // Sets the width of `column` as the user does (no cap; at least a few pixels).
    void setColumnWidth(int column, qreal width);
    // Fits `column` to its widest field measured so far (and its name).
    void fitColumn(int column);
    void fitAllColumns();
    // The view's width changed: the cap follows it.
    void viewWidthChanged(int viewportWidth);

    // How wide the frozen name column is at the view's left edge (margin, room and
    // half the gap after it), 0 while nothing is frozen: not scrolled right, or no
    // header, or the name column too wide to leave room beside it.
    qreal frozenWidth() const;
    // What frozenWidth() is once the listing is scrolled right.
    qreal frozenWidthScrolled() const;
    // The span of column `column`'s section, in the view's viewport x: from half
    // the gap before its fields to half the gap after its room.
    std::pair<qreal, qreal> sectionSpan(int column) const;
    // The column whose section holds viewport x `x`; -1 for none.
    int columnAt(qreal x) const;
    // The column whose right separator is at viewport x `x` (within a few pixels);
    // -1 for none.
    int separatorAt(qreal x) const;

    QSize sizeHint() const override;

  signals:
    // The columns' widths or places changed: the view lays its lines out again.
    void reshaped();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

  private:
    qreal textLeft() const;  // where the unscrolled text starts, scrolled
    void paintSection(QPainter& painter, int column, qreal left, qreal right);
    QMenu* createContextMenu(int column);

    ShownLines& shown_;
    QAbstractScrollArea* view_;
    QStringList names_;
    std::vector<bool> alignRight_;
    QAction* fitAllAction_ = nullptr;  // in the listing's context menu
    int dragColumn_ = -1;              // the column whose separator is being dragged
    qreal dragStartX_ = 0;
    qreal dragStartWidth_ = 0;
};

}  // namespace tavrin
