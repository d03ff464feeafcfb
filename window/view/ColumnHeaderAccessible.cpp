#include "window/view/ColumnHeaderAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <map>

#include "window/view/ColumnHeader.h"

namespace tavrin {
namespace {

// One column's section: no object of its own, so the framework keeps it by id.
class ColumnSectionAccessible final : public QAccessibleInterface {
  public:
    ColumnSectionAccessible(ColumnHeader* header, int column) : header_(header), column_(column) {}

    bool isValid() const override { return header_ && column_ < header_->names().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return header_ ? header_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return header_ ? QAccessible::queryAccessibleInterface(header_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return header_->names()[column_];
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const auto [left, right] = header_->sectionSpan(column_);
        const QRect local(qRound(left), 0, qRound(right - left), header_->height());
        return QRect(header_->mapToGlobal(local.topLeft()), local.size())
            .intersected(QRect(header_->mapToGlobal(QPoint(0, 0)), header_->size()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !isValid() || !header_->isVisible() || rect().isEmpty();
        state.offscreen = state.invisible;
        return state;
    }

  private:
    QPointer<ColumnHeader> header_;
    int column_;
};

class ColumnHeaderAccessible final : public QAccessibleWidget {
  public:
    explicit ColumnHeaderAccessible(ColumnHeader* header)
        : QAccessibleWidget(header, QAccessible::Grouping) {}
    ~ColumnHeaderAccessible() override {
        for (const auto& [column, id] : sections_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(header()->names().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto found = sections_.find(index);
        if (found == sections_.end()) {
            const QAccessible::Id id = QAccessible::registerAccessibleInterface(
                new ColumnSectionAccessible(header(), index));
            found = sections_.emplace(index, id).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [column, id] : sections_)
            if (QAccessible::accessibleInterface(id) == child)
                return column < childCount() ? column : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = header()->mapFromGlobal(QPoint(x, y));
        if (!header()->rect().contains(local)) return nullptr;
        const int column = header()->columnAt(local.x());
        return column >= 0 ? child(column) : nullptr;
    }

  private:
    ColumnHeader* header() const { return static_cast<ColumnHeader*>(widget()); }

    mutable std::map<int, QAccessible::Id> sections_;  // made as they are asked for
};

QAccessibleInterface* columnHeaderAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("tavrin::ColumnHeader")) {
        if (auto* header = qobject_cast<ColumnHeader*>(object))
            return new ColumnHeaderAccessible(header);
    }
    return nullptr;
}

}  // namespace
}  // namespace tavrin

void InstallColumnHeaderAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&tavrin::columnHeaderAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
