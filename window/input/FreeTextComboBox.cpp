#include "window/input/FreeTextComboBox.h"

#include <QLineEdit>

FreeTextComboBox::FreeTextComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The stock completer would finish typed text with an item's caption.
    setCompleter(nullptr);
    // The stock box picks the item whose caption equals the typed text when Return
    // is pressed or the editor loses focus; typed text must stay unmatched.
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    // textEdited fires for the user's edits only, not for an item being chosen.
    connect(lineEdit(), &QLineEdit::textEdited, this, &FreeTextComboBox::deselectForTyping);
}

void FreeTextComboBox::deselectForTyping() {
    if (currentIndex() == -1) return;
    QLineEdit* editor = lineEdit();
    const QString typed = editor->text();
    const int cursor = editor->cursorPosition();
    // Deselecting blanks the editor (the caption of "no item" is empty); the
    // user's text comes back at once, caret where it was.
    setCurrentIndex(-1);
    editor->setText(typed);
    editor->setCursorPosition(cursor);
}

void FreeTextComboBox::setHint(const QString& hint) {
    hint_ = hint;
    setToolTip(hint);
    setAccessibleDescription(hint);
}

void FreeTextComboBox::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    emit entered();
}

void FreeTextComboBox::leaveEvent(QEvent* event) {
    QComboBox::leaveEvent(event);
    emit left();
}
