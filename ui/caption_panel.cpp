/*
 * A raised, one-pixel frame paints its caption centred in the contents area, after the frame and
 * under any children.
 */
#include "caption_panel.h"

#include <QPainter>

CaptionPanel::CaptionPanel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void CaptionPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}
