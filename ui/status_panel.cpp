/*
 * Sizes and paints StatusPanel according to its Room. A panel that yields asks for its set width
 * but accepts a minimum of 1 px. A panel that keeps its text asks for at least the width of its
 * text. An indicator sizes itself to its mark and paints the mark itself, over a tint chosen by
 * its condition.
 */
#include "status_panel.h"

#include <QPainter>

namespace {

// Wide enough to hit with the mouse, whatever the mark.
constexpr int kIndicatorMinWidth = 16;
constexpr int kMarkPadding = 1;
// The alpha is out of 255, so the tint is partly see-through.
constexpr int kTintAlpha = 110;

QColor TintOf(StatusPanel::Condition condition)
{
    switch (condition) {
    case StatusPanel::Condition::Good: return {46, 160, 67, kTintAlpha};
    case StatusPanel::Condition::Waiting: return {235, 170, 0, kTintAlpha};
    case StatusPanel::Condition::Fault: return {215, 45, 45, kTintAlpha};
    case StatusPanel::Condition::Neutral:
    case StatusPanel::Condition::Off: break;
    }
    // Neutral and Off get no tint; Off instead draws the mark in the disabled text colour.
    return Qt::transparent;
}

} // namespace

void StatusPanel::setMark(const QString& mark, Condition condition)
{
    // An unchanged mark and condition cause no repaint.
    if (mark == mark_ && condition == condition_)
        return;
    // Only a change in character count asks for a new layout. Changing "A" to "B" repaints at the
    // same width.
    const bool resized = mark.size() != mark_.size();
    mark_ = mark;
    condition_ = condition;
    if (resized)
        updateGeometry();
    update();
}

QSize StatusPanel::sizeHint() const
{
    switch (room_) {
    case Room::Yields: return {width_, Height()};
    case Room::KeepsText: return {TextWidth(), Height()};
    case Room::Indicator: break;
    }
    // The text advance plus frame and padding on each side. An advance of 7 with a 1 px frame
    // gives 7 + 2×(1+1) = 11, which is then raised to 16.
    const int markWidth = fontMetrics().horizontalAdvance(mark_) + 2 * (frameWidth() + kMarkPadding);
    return {std::max(kIndicatorMinWidth, markWidth), Height()};
}

QSize StatusPanel::minimumSizeHint() const
{
    return room_ == Room::Yields ? QSize(1, Height()) : sizeHint();
}

void StatusPanel::paintEvent(QPaintEvent* event)
{
    if (room_ != Room::Indicator) {
        // Non-indicators paint as ordinary labels, showing their text.
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect inside = contentsRect();
    painter.fillRect(inside, TintOf(condition_));
    const auto group = condition_ == Condition::Off ? QPalette::Disabled : QPalette::Normal;
    painter.setPen(palette().color(group, QPalette::WindowText));
    painter.drawText(inside, Qt::AlignCenter, mark_);
}
