// Lays its widgets out in columns whose widths are the widgets' natural widths scaled
// by one common factor until they fill the available width (the layout's left and
// right margins stay empty): all in one row where they fit, else in as many columns
// as fit, row after row (PlaceOptionBoxes). Each widget keeps its natural size,
// stands at the left edge of its column, the rows centred vertically as one block,
// kept inside the parent when it is lower than they are. Its size hint is the one
// row's: the parent's owner makes it taller when the boxes wrap.
#pragma once

#include <QLayout>
#include <QList>

class ProportionalGridLayout : public QLayout {
  public:
    explicit ProportionalGridLayout(QWidget* parent = nullptr);
    ~ProportionalGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

  private:
    QList<QLayoutItem*> items_;
};
