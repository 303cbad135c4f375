/*
 * Presents a SkyView to Qt accessibility as a list with one item per aircraft. A factory,
 * installed once, answers every SkyView with a SkyViewAccessible. That list makes
 * SkyPointAccessible items when first asked for them, registers them with QAccessible and keeps
 * their ids, so a reader gets the same item each time until the list is destroyed. Each item holds
 * only the view and its position, and reads its name, state and rectangle from the view whenever
 * it is asked. Its actions call back into the view's choose, setFocus and setCurrent.
 */
#include "sky_view_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <cmath>
#include <vector>

#include "sky_view.h"

namespace {

// One aircraft of the view. It holds no copy of the aircraft: it reads the
// view's current list by position, and is invalid once the list is shorter.
class SkyPointAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SkyPointAccessible(SkyView* view, int index) : view_(view), index_(index) {}

    // The QPointer becomes null once the view is deleted. The index is never negative, because
    // child() creates items from 0 upward.
    bool isValid() const override { return view_ && index_ < view_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const SkyAircraft& a = view_->aircraftAt(index_);
        switch (t) {
        // An empty line falls back to the call sign.
        case QAccessible::Name: return a.line.isEmpty() ? a.callSign : a.line;
        case QAccessible::Description: {
            QStringList notes;
            // Both notes give "followed, seen from both ends"; neither gives an empty description.
            if (a.number == view_->chosen())
                notes << QStringLiteral("followed");
            if (view_->seenFromBothEnds(a.number))
                notes << QStringLiteral("seen from both ends");
            return notes.join(QStringLiteral(", "));
        }
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const auto at = view_->pointOf(index_);
        if (!at)
            return {};
        const QPoint global = view_->mapToGlobal(at->toPoint());
        // An 11×11 square centred on the aircraft, in screen coordinates. For a point mapped to
        // (600,340) it covers x 595..605 and y 335..345. This matches the ±5 px that childAt
        // accepts.
        return {global.x() - 5, global.y() - 5, 11, 11};
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // Focused only while the view itself has keyboard focus and its current index is this one.
        s.focused = view_->hasFocus() && view_->current() == index_;
        // Selection goes by aircraft number, not position, so it follows the chosen aircraft
        // wherever it sits in the list.
        s.selected = view_->aircraftAt(index_).number == view_->chosen();
        // Invisible in exactly the case in which rect() returns an empty rectangle.
        s.invisible = !view_->pointOf(index_).has_value();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the only extra interface offered; every other type gets null.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == pressAction())
            view_->choose(index_);
        else if (name == setFocusAction()) {
            // Focus goes to the view before the current index is set, so the view is focused when
            // its current item changes.
            view_->setFocus(Qt::OtherFocusReason);
            view_->setCurrent(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SkyView> view_;
    int index_;
};

class SkyViewAccessible : public QAccessibleWidget {
public:
    explicit SkyViewAccessible(SkyView* view) : QAccessibleWidget(view, QAccessible::List) {}
    // Only items that child() created have ids here, and each one is unregistered with its id.
    ~SkyViewAccessible() override
    {
        for (QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // This can be smaller than children_.size() after the view's list shrinks; the surplus items
    // are kept and report invalid.
    int childCount() const override { return view()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= view()->count())
            return nullptr;
        // Made when first asked for and kept: a reader holds on to them.
        while (children_.size() <= static_cast<std::size_t>(index)) {
            auto* item = new SkyPointAccessible(view(), static_cast<int>(children_.size()));
            children_.push_back(QAccessible::registerAccessibleInterface(item));
        }
        return QAccessible::accessibleInterface(children_[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < children_.size(); ++i) {
            if (QAccessible::accessibleInterface(children_[i]) == child)
                return static_cast<int>(i) < view()->count() ? static_cast<int>(i) : -1;
        }
        return -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (view()->hasFocus() && view()->current() >= 0)
            return child(view()->current());
        return nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Returns the first aircraft, in list order, whose drawn point lies within 5 px of the
        // point on both axes.
        const QPoint local = view()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < view()->count(); ++i) {
            const auto at = view()->pointOf(i);
            if (at && std::abs(at->x() - local.x()) <= 5 && std::abs(at->y() - local.y()) <= 5)
                return child(i);
        }
        return nullptr;
    }

private:
    SkyView* view() const { return static_cast<SkyView*>(widget()); }
    mutable std::vector<QAccessible::Id> children_;
};

QAccessibleInterface* SkyViewFactory(const QString&, QObject* object)
{
    // Any other object gets null, which leaves it to Qt's other factories.
    if (auto* view = qobject_cast<SkyView*>(object))
        return new SkyViewAccessible(view);
    return nullptr;
}

} // namespace

void InstallSkyViewAccessibility()
{
    // The initializer of a function-local static runs only on the first call, so later calls
    // install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(SkyViewFactory);
        return true;
    }();
    (void)installed;
}
