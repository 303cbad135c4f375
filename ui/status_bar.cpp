/*
 * A status bar whose panels sit in one child row with its own layout, plus a popup menu whose
 * entries run stored callbacks. Tab focus, the menu key, Shift+F10, Enter, Space and a right click
 * all open the menu. While focused, the bar paints only a highlight strip along its top edge;
 * focus changes repaint it so the strip appears and disappears.
 */
#include "status_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

// Drawn in the gap above the panels, so that no panel hides it.
constexpr int kFocusLine = 2;
constexpr int kPanelGap = 1;

} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent), menu_(new QMenu(this))
{
    // The row takes stretch 1, so it fills the whole bar.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("StatusRow"));
    row_ = new QHBoxLayout(row);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(kPanelGap);
    addWidget(row, 1);
    setSizeGripEnabled(false);
    menu_->setObjectName(QStringLiteral("StatusBarMenu"));
    // Tab reaches the bar; a mouse click does not focus it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Status bar"));
    setAccessibleDescription(QStringLiteral("Menu key, Shift+F10 or Enter: the account, the rotator, the sky view, the DX station, the link budget and the path"));
}

void StatusBar::AddPanel(QWidget* panel, int stretch)
{
    row_->addWidget(panel, stretch);
}

void StatusBar::AddMenuEntry(const QString& text, std::function<void()> run)
{
    // The callback is moved into the slot. The action belongs to the menu, so the connection lasts
    // as long as the menu.
    connect(menu_->addAction(text), &QAction::triggered, this, [run = std::move(run)] { run(); });
}

void StatusBar::ShowMenu(const QPoint& global)
{
    menu_->popup(global);
}

void StatusBar::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the event carries no useful place.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowMenuAbove();
    else
        ShowMenu(event->globalPos());
    // Accepted, so the event does not also reach the parent widget.
    event->accept();
}

void StatusBar::ShowMenuAbove()
{
    // The menu's top-left corner is placed one menu height above the bar's top edge. With a 120 px
    // tall menu, it starts at local y -120 and ends at the bar's top.
    ShowMenu(mapToGlobal(QPoint(0, -menu_->sizeHint().height())));
}

void StatusBar::keyPressEvent(QKeyEvent* event)
{
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    // The keypad modifier is ignored, so the keypad Enter key counts as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool activate =
        plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space);
    if (shiftF10 || activate) {
        ShowMenuAbove();
        event->accept();
        return;
    }
    // Every other key gets the standard status-bar handling.
    QStatusBar::keyPressEvent(event);
}

void StatusBar::paintEvent(QPaintEvent*)
{
    // The panels draw their own frames; the bar adds none around its row
    // and shows no temporary messages.
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), kFocusLine), palette().color(QPalette::Highlight));
}

void StatusBar::focusInEvent(QFocusEvent* event)
{
    QStatusBar::focusInEvent(event);
    // Repaints so the focus strip appears; focusOutEvent repaints to remove it.
    update();
}

void StatusBar::focusOutEvent(QFocusEvent* event)
{
    QStatusBar::focusOutEvent(event);
    update();
}
