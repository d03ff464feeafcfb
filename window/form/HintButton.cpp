#include "window/form/HintButton.h"

HintButton::HintButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void HintButton::setHint(const QString& hint) {
    hint_ = hint;
    setToolTip(hint);
    setAccessibleDescription(hint);
}

void HintButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    emit entered();
}

void HintButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    emit left();
}
