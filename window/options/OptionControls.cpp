/*
 * Makes the control for a row of the options table and carries its value between the widget and an
 * OptionValue. The row's kind picks the branch in making, reading and writing alike, so a new kind
 * needs a case in all three. Reading and writing check the widget's class first, and report a
 * mismatch by an empty optional or false. Items of a list are known by their untranslated source
 * text, so a value read under one language can be written under another.
 */
#include "window/options/OptionControls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <algorithm>
#include <limits>
#include <vector>

#include "window/input/FolderBox.h"
#include "window/input/FreeTextComboBox.h"

namespace tavrin {
namespace {

// How many items of a choice the open list shows before it scrolls.
constexpr int kChoiceRows = 8;

QWidget* makeList(const WindowOption& option, QWidget* parent) {
    auto* list = new QListWidget(parent);
    // Dragging an item moves it within the list, which is how the order is changed by mouse.
    list->setDragDropMode(QAbstractItemView::InternalMove);
    for (const char* source : option.items) {
        // Made with the list as its parent, the item is appended and owned by it; no addItem is
        // needed.
        auto* item = new QListWidgetItem(OptionText(source), list);
        item->setData(kOptionItemSource, QString::fromLatin1(source));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Needed even for the unticked state: Qt draws no check box for an item that has no check
        // state set.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QWidget* makeControl(const WindowOption& option, QWidget* parent) {
    const QString caption = option.caption ? OptionText(option.caption) : QString();
    switch (option.kind) {
        case OptionKind::kFolder: {
            auto* box = new FolderBox(parent);
            box->setMaxLength(std::numeric_limits<int>::max());
            return box;
        }
        case OptionKind::kCheck:
            return new QCheckBox(caption, parent);
        case OptionKind::kChoice: {
            auto* combo = new FreeTextComboBox(parent);
            combo->addItems(OptionItems(option));
            combo->setMaxVisibleItems(kChoiceRows);
            // Its size hint fits the longest caption already before the window is
            // shown, so the window opens at its final size.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            combo->setCurrentIndex(0);
            // Text may still be dropped into its editor by the toolkit; a folder
            // dropped there belongs in the folder box, like anywhere else in the window.
            combo->lineEdit()->setAcceptDrops(false);
            if (option.hint) combo->setHint(OptionText(option.hint));
            if (option.placeholder)
                combo->lineEdit()->setPlaceholderText(OptionText(option.placeholder));
            return combo;
        }
        case OptionKind::kText: {
            auto* edit = new QLineEdit(parent);
            if (option.placeholder) edit->setPlaceholderText(OptionText(option.placeholder));
            return edit;
        }
        case OptionKind::kNumber: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(option.minimum, option.maximum);
            // Shown in place of the number while the value is the minimum. With a range of 0 to
            // 9999 and "No limit", the value 0 reads "No limit" but is still read back as 0.
            if (option.minimumText) spin->setSpecialValueText(OptionText(option.minimumText));
            return spin;
        }
        case OptionKind::kList:
            return makeList(option, parent);
    }
    // Reached only for a kind without a case above. MakeOptionControl uses the result at once, so
    // each kind has to make a control.
    return nullptr;
}

QStringList chosenItems(const QListWidget& list) {
    QStringList chosen;
    // Walks the rows from the top, so the result holds the order as well as the choice.
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->checkState() == Qt::Checked)
            chosen << list.item(i)->data(kOptionItemSource).toString();
    }
    return chosen;
}

// The chosen items first, in the order given, then the others as they stand.
bool chooseItems(QListWidget& list, const QStringList& chosen) {
    std::vector<QListWidgetItem*> first;
    for (const QString& source : chosen) {
        QListWidgetItem* found = nullptr;
        for (int i = 0; i < list.count() && !found; ++i) {
            if (list.item(i)->data(kOptionItemSource).toString() == source) found = list.item(i);
        }
        // An unknown or repeated item refuses the whole choice. All are looked up before any is
        // moved, so the list is then unchanged.
        if (!found || std::find(first.begin(), first.end(), found) != first.end()) return false;
        first.push_back(found);
    }
    // Backwards, because each item is put at the top. Choosing B and D out of A B C D first gives
    // D A B C, then B D A C. The row is looked up anew each time, as earlier moves shift it.
    for (auto it = first.rbegin(); it != first.rend(); ++it) {
        list.insertItem(0, list.takeItem(list.row(*it)));
        list.item(0)->setCheckState(Qt::Checked);
    }
    // The chosen items now fill the first rows; with two chosen, unticking starts at row 2. An
    // empty choice unticks everything and keeps the order.
    for (int i = int(first.size()); i < list.count(); ++i)
        list.item(i)->setCheckState(Qt::Unchecked);
    return true;
}

}  // namespace

QWidget* MakeOptionControl(const WindowOption& option, QWidget* parent) {
    QWidget* control = makeControl(option, parent);
    // The table's object name is what findChild can find the control by.
    control->setObjectName(QString::fromLatin1(option.objectName));
    // A choice shows its hint in the status bar itself (FreeTextComboBox).
    if (option.hint && option.kind != OptionKind::kChoice)
        control->setToolTip(OptionText(option.hint));
    return control;
}

std::optional<OptionValue> ReadOptionValue(const WindowOption& option, const QWidget& control) {
    switch (option.kind) {
        case OptionKind::kFolder:
            if (const auto* box = qobject_cast<const FolderBox*>(&control))
                return box->folderBytes();
            break;
        case OptionKind::kCheck:
            if (const auto* box = qobject_cast<const QCheckBox*>(&control)) return box->isChecked();
            break;
        case OptionKind::kChoice:
            // Cast to the base class, which also fits FreeTextComboBox. The index is -1 when the
            // text is not one picked from the items.
            if (const auto* combo = qobject_cast<const QComboBox*>(&control))
                return ChoiceValue{combo->currentIndex(), combo->currentText()};
            break;
        case OptionKind::kText:
            if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->text();
            break;
        case OptionKind::kNumber:
            if (const auto* spin = qobject_cast<const QSpinBox*>(&control)) return spin->value();
            break;
        case OptionKind::kList:
            if (const auto* list = qobject_cast<const QListWidget*>(&control))
                return chosenItems(*list);
            break;
    }
    return std::nullopt;
}

bool WriteOptionValue(const WindowOption& option, QWidget& control, const OptionValue& value) {
    // Relies on OptionValue's alternatives standing in the order of OptionKind. Past this check
    // the std::get calls below cannot throw.
    if (value.index() != std::size_t(option.kind)) return false;
    switch (option.kind) {
        case OptionKind::kFolder: {
            auto* box = qobject_cast<FolderBox*>(&control);
            if (!box) return false;
            box->setFolderBytes(std::get<QByteArray>(value));
            return true;
        }
        case OptionKind::kCheck: {
            auto* box = qobject_cast<QCheckBox*>(&control);
            if (!box) return false;
            box->setChecked(std::get<bool>(value));
            return true;
        }
        case OptionKind::kChoice: {
            auto* combo = qobject_cast<QComboBox*>(&control);
            const ChoiceValue& choice = std::get<ChoiceValue>(value);
            if (!combo) return false;
            if (choice.item >= 0 && choice.item < combo->count()) {
                combo->setCurrentIndex(choice.item);
                return true;
            }
            // Only -1 stands for free text, and it needs an editable box; item 7 of a choice of
            // six is refused.
            if (choice.item != -1 || !combo->isEditable()) return false;
            // Before the text is set, since clearing the index of an editable box also clears its
            // text.
            combo->setCurrentIndex(-1);
            combo->setEditText(choice.text);
            return true;
        }
        case OptionKind::kText: {
            auto* edit = qobject_cast<QLineEdit*>(&control);
            if (!edit) return false;
            edit->setText(std::get<QString>(value));
            return true;
        }
        case OptionKind::kNumber: {
            auto* spin = qobject_cast<QSpinBox*>(&control);
            const int number = std::get<int>(value);
            // Checked here because QSpinBox would silently clamp: with a maximum of 9999, 10000
            // would become 9999 instead of being refused.
            if (!spin || number < spin->minimum() || number > spin->maximum()) return false;
            spin->setValue(number);
            return true;
        }
        case OptionKind::kList: {
            auto* list = qobject_cast<QListWidget*>(&control);
            return list && chooseItems(*list, std::get<QStringList>(value));
        }
    }
    return false;
}

}  // namespace tavrin
