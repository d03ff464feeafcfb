/*
 * Builds the Columns dialog from the options table's rows that belong to it, and keeps three list
 * items in step with three check boxes of the window. A toggled box updates the items at once; the
 * items set the boxes only when the dialog is left with OK. Each showing has a fixed order: items
 * brought up to date, values saved, dialog run, then either the boxes set or the saved values
 * written back. Boxes are found by object name, items by their untranslated text.
 */
#include "window/options/ColumnsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "window/dialogs/MessageBoxes.h"
#include "window/options/OptionControls.h"

namespace tavrin {
namespace {

// The list's items that are the form's boxes, by source text and box.
constexpr std::pair<const char*, const char*> kBoxItems[] = {
    {"Full Path", "tavCheckGroup2Item0"},
    {"Size", "tavCheckGroup2Item1"},
    {"Modified", "tavCheckGroup2Item2"},
};

// The rows of the dialog, in the table's order.
std::vector<const WindowOption*> dialogRows() {
    // Pointers into the table itself, good only while the table WindowOptions() gives stays in
    // place.
    std::vector<const WindowOption*> rows;
    for (const WindowOption& option : WindowOptions())
        if (option.home == OptionHome::kColumnsDialog) rows.push_back(&option);
    return rows;
}

}  // namespace

ColumnsDialog::ColumnsDialog(QWidget& window, QWidget& listing)
    : QDialog(&window), window_(window) {
    setObjectName(QStringLiteral("columnsDialog"));
    setWindowTitle(tr("Columns"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const WindowOption* option : dialogRows()) {
        QWidget* control = MakeOptionControl(*option, this);
        if (option->kind == OptionKind::kCheck) {  // captioned by itself
            form->addRow(control);
            continue;
        }
        auto* label = new QLabel(OptionText(option->caption), this);
        label->setBuddy(control);
        if (option->kind != OptionKind::kList) {
            form->addRow(label, control);
            continue;
        }
        // The list goes straight into the outer layout, while the form is added after the loop, so
        // the list stands above the other rows wherever the table puts it.
        list_ = qobject_cast<QListWidget*>(control);
        layout->addWidget(label);
        auto* row = new QHBoxLayout;
        row->addWidget(list_, 1);
        auto* moves = new QVBoxLayout;
        auto* up = new QPushButton(tr("Move &Up"), this);
        up->setObjectName(QStringLiteral("columnsMoveUp"));
        auto* down = new QPushButton(tr("Move &Down"), this);
        down->setObjectName(QStringLiteral("columnsMoveDown"));
        // Pressing them keeps the keyboard in the list, on the item moved.
        up->setAutoDefault(false);
        // Push buttons in a QDialog are auto-default: without this, Enter on a focused move button
        // would press it rather than OK.
        down->setAutoDefault(false);
        connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
        connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
        moves->addWidget(up);
        moves->addWidget(down);
        moves->addStretch();
        row->addLayout(moves);
        layout->addLayout(row);
        up_ = up;
        down_ = down;
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("columnsButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("columnsOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("columnsCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (list_) {
        connect(list_, &QListWidget::currentRowChanged, this, &ColumnsDialog::updateMoves);
        list_->setCurrentRow(0);
        // The boxes' items stay in step with the boxes, so that the list remembered
        // is the listing's.
        for (const auto& [source, box] : kBoxItems) {
            // A box that does not exist when the dialog is made is not connected, so the window's
            // form has to be built first.
            if (auto* check = window_.findChild<QCheckBox*>(QString::fromLatin1(box)))
                connect(check, &QCheckBox::toggled, this, &ColumnsDialog::takeBoxes);
        }
    }
    // Needed for an empty list, where no row becomes current and no signal comes: this call then
    // disables both buttons.
    updateMoves();

    action_ = new QAction(tr("C&olumns\u2026"), &listing);
    action_->setObjectName(QStringLiteral("columnsAction"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    action_->setShortcutContext(Qt::WindowShortcut);
    connect(action_, &QAction::triggered, this, &ColumnsDialog::choose);
    listing.addAction(action_);
}

bool ColumnsDialog::choose() {
    // Before the values are saved, so that what Cancel writes back already agrees with the boxes.
    takeBoxes();
    // Cancel puts back what the controls held.
    std::vector<std::pair<const WindowOption*, OptionValue>> before;
    for (const WindowOption* option : dialogRows()) {
        QWidget* control = OptionControl(window_, *option);
        // A row whose control is not found, or gives no value, is not saved and so not written
        // back on Cancel.
        if (!control) continue;
        if (std::optional<OptionValue> value = ReadOptionValue(*option, *control))
            before.emplace_back(option, std::move(*value));
    }
    if (list_) list_->setFocus();
    const bool chosen = RunDialog(*this) == QDialog::Accepted;
    if (chosen) {
        setBoxes();
    } else {
        for (const auto& [option, value] : before) {
            if (QWidget* control = OptionControl(window_, *option))
                WriteOptionValue(*option, *control, value);
        }
    }
    return chosen;
}

void ColumnsDialog::moveCurrent(int by) {
    if (!list_) return;
    const int row = list_->currentRow();
    // Qt's moveRow wants the row to insert before, counted while the item is still in its old
    // place. Moving row 1 down to 2 therefore passes 3 (to + 1), and moving row 2 up to 1 passes
    // 1.
    const int to = row + by;
    if (row < 0 || to < 0 || to >= list_->count()) return;
    // A move of the model's row, as a drag makes, which the remembered settings see.
    list_->model()->moveRow(QModelIndex(), row, QModelIndex(), by > 0 ? to + 1 : to);
    list_->setCurrentRow(to);
    list_->setFocus();
}

void ColumnsDialog::updateMoves() {
    if (!list_ || !up_ || !down_) return;
    const int row = list_->currentRow();
    // With no current item (row -1) both are disabled; of five items, row 0 can only go down and
    // row 4 only up.
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < list_->count());
}

void ColumnsDialog::takeBoxes() {
    if (!list_) return;
    for (const auto& [source, box] : kBoxItems) {
        const auto* check = window_.findChild<QCheckBox*>(QString::fromLatin1(box));
        for (int i = 0; check && i < list_->count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            // Compared by source text, as the caption on screen is translated. Items without a box
            // keep their state.
            if (item->data(kOptionItemSource).toString() != QLatin1String(source)) continue;
            item->setCheckState(check->isChecked() ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void ColumnsDialog::setBoxes() {
    if (!list_) return;
    // Read first: each box set puts the list's items in step with the boxes again.
    std::vector<std::pair<QCheckBox*, bool>> states;
    for (const auto& [source, box] : kBoxItems) {
        auto* check = window_.findChild<QCheckBox*>(QString::fromLatin1(box));
        for (int i = 0; check && i < list_->count(); ++i) {
            const QListWidgetItem* item = list_->item(i);
            if (item->data(kOptionItemSource).toString() == QLatin1String(source))
                states.emplace_back(check, item->checkState() == Qt::Checked);
        }
    }
    // Say all boxes are off and the items Full Path and Size are ticked. Checking the Full Path
    // box runs takeBoxes, which unticks Size because its box is still off; the saved state then
    // checks the Size box, and its signal ticks the item again.
    for (const auto& [check, on] : states) check->setChecked(on);
}

}  // namespace tavrin
