// Lays its widgets out in one row of columns whose widths are the widgets' natural
// widths scaled by one common factor until the row fills the available width (the
// layout's left and right margins stay empty). Each widget keeps its natural size,
// stands at the left edge of its column and is centred vertically, kept inside the
// parent when the row is lower than the widget.
#pragma once

#include <QLayout>
#include <QList>

class ProportionalRowLayout : public QLayout {
  public:
    explicit ProportionalRowLayout(QWidget* parent = nullptr);
    ~ProportionalRowLayout() override;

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
