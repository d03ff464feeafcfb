// An editable drop-down whose typed text is free text: it is never inserted as an
// item nor matched against the items, and typing deselects the item (index -1)
// until one is chosen again from the list or with the arrow keys.
#pragma once

#include <QComboBox>

class FreeTextComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit FreeTextComboBox(QWidget* parent = nullptr);

  private:
    void deselectForTyping();
};
