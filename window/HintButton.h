// A push button that reports the mouse entering and leaving it, so the window can
// show a hint for the button under the mouse.
#pragma once

#include <QPushButton>

class HintButton : public QPushButton {
    Q_OBJECT
  public:
    explicit HintButton(const QString& text, QWidget* parent = nullptr);

  signals:
    void entered();
    void left();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
