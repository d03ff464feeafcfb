#include "window/form/FilterDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "window/dialogs/MessageBoxes.h"
#include "window/options/OptionControls.h"

namespace tavrin {
namespace {

// Room a line edit keeps around its text besides its frame and margins.
constexpr int kTextPadding = 8;

}  // namespace

FilterDialog::FilterDialog(QWidget* window, QWidget* listing) : QDialog(window) {
    setObjectName(QStringLiteral("filterDialog"));
    setWindowTitle(tr("Filter"));
    auto* form = new QFormLayout;
    std::vector<const WindowOption*> rows;
    for (const WindowOption& option : WindowOptions()) {
        if (option.home == OptionHome::kFilterDialog) rows.push_back(&option);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto* a, const auto* b) { return a->tabPlace < b->tabPlace; });
    for (const WindowOption* option : rows) {
        QWidget* control = MakeOptionControl(*option, this);
        // A dialog has no status bar for a choice's hint: its tooltip says it.
        if (option->kind == OptionKind::kChoice && option->hint)
            control->setToolTip(OptionText(option->hint));
        // A text box wide enough for its grey example.
        if (auto* edit = qobject_cast<QLineEdit*>(control); edit && option->placeholder) {
            const int margins = edit->textMargins().left() + edit->textMargins().right();
            edit->setMinimumWidth(
                edit->fontMetrics().horizontalAdvance(edit->placeholderText() + QLatin1Char(' ')) +
                margins +
                2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) +
                kTextPadding);
        }
        if (option->kind == OptionKind::kCheck) {
            form->addRow(control);
        } else {
            auto* label = new QLabel(OptionText(option->caption), this);
            label->setBuddy(control);
            form->addRow(label, control);
        }
        if (!controls_.empty()) setTabOrder(controls_.back().second, control);
        controls_.emplace_back(option, control);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("filterButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
    hide();

    action_ = new QAction(tr("Filte&r\u2026"), this);
    action_->setObjectName(QStringLiteral("filterAction"));
    action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    action_->setShortcutContext(Qt::WindowShortcut);
    connect(action_, &QAction::triggered, this, &FilterDialog::choose);
    listing->addAction(action_);
}

void FilterDialog::choose() {
    std::vector<std::optional<OptionValue>> before;
    before.reserve(controls_.size());
    for (const auto& [option, control] : controls_)
        before.push_back(ReadOptionValue(*option, *control));
    if (!controls_.empty()) controls_.front().second->setFocus(Qt::OtherFocusReason);
    if (RunDialog(*this) == QDialog::Accepted) return;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (before[i]) WriteOptionValue(*controls_[i].first, *controls_[i].second, *before[i]);
    }
}

}  // namespace tavrin
