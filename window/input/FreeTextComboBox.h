// An editable drop-down whose typed text is free text: it is never inserted as an
// item nor matched against the items, and typing deselects the item (index -1)
// until one is chosen again from the list or with the arrow keys. Like the
// window's buttons, it reports the mouse entering and leaving it, for its hint.
#pragma once

#include <QComboBox>
#include <QString>

class FreeTextComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit FreeTextComboBox(QWidget* parent = nullptr);

    // The one-line description shown in the status bar while the mouse is over the
    // box; setting it sets the tooltip and the accessible description too.
    QString hint() const { return hint_; }
    void setHint(const QString& hint);

  signals:
    void entered();
    void left();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void deselectForTyping();

    QString hint_;
};
