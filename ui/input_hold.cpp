/*
 * Filters every event of the application. While holding_ is true, it takes input meant for one
 * window out of the stream and keeps a clone with its receiver. The first held event starts a 10
 * ms timer. Once holding_ turns false, the timer stops and the held events are posted again in
 * arrival order.
 */
#include "input_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {
// How often held input looks whether it may go; short against a human.
constexpr int kCheckMs = 10;
}

InputHold::InputHold(QWidget& window, std::function<bool()> holding, QObject* parent)
    : QObject(parent), window_(window), holding_(std::move(holding))
{
    check_.setInterval(kCheckMs);
    connect(&check_, &QTimer::timeout, this, &InputHold::ReleaseWhenDone);
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::IsInput(const QEvent& event) const
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool InputHold::BelongsToWindow(QObject* receiver) const
{
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver)->window() == &window_;
    if (receiver->isWindowType())
        return receiver == window_.windowHandle();
    return false;
}

bool InputHold::eventFilter(QObject* receiver, QEvent* event)
{
    // Non-input events, times without a hold, and events for other windows all pass on untouched.
    if (!IsInput(*event) || !holding_() || !BelongsToWindow(receiver))
        return false;
    // The event is cloned because the original is not this filter's to keep. Returning true stops
    // the original from reaching its receiver now.
    held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
    if (!check_.isActive())
        check_.start();
    return true;
}

void InputHold::ReleaseWhenDone()
{
    if (holding_())
        return;
    check_.stop();
    // The list is emptied before posting, so it is ready for the next hold.
    auto held = std::move(held_);
    held_.clear();
    for (auto& [receiver, event] : held) {
        // A QPointer becomes null when its receiver was destroyed during the wait, and such events
        // are dropped. release() hands each remaining event to Qt's event queue.
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    }
}
