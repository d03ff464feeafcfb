// A push button that reports the mouse entering and leaving it, so the window can
// show a hint for the button under the mouse. The hint is also the button's tooltip
// and accessible description, for keyboard and screen-reader users.
#pragma once

#include <QPushButton>
#include <QString>

class HintButton : public QPushButton {
    Q_OBJECT
  public:
    explicit HintButton(const QString& text, QWidget* parent = nullptr);

    // The one-line description shown in the status bar while the mouse is over the
    // button; setting it sets the tooltip and the accessible description too.
    QString hint() const { return hint_; }
    void setHint(const QString& hint);

  signals:
    void entered();
    void left();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString hint_;
};
