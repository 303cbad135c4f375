#pragma once

#include <QStatusBar>
#include <functional>

class QHBoxLayout;
class QMenu;

// The window's status bar, with a menu of what its panels' double clicks
// open, so that the keyboard reaches those dialogs too: Tab stops on the
// bar, and the menu key, Shift+F10, Enter or Space open the menu there. A
// right click anywhere on the bar opens it as well.
//
// Its panels stand in one row of their own, 1 px apart: with the status
// bar's own spacing and size grip, panels 0 and 1 would leave the
// indicators no room at the window's first size.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Left to right; a panel with a stretch takes what a wider bar gives.
    void AddPanel(QWidget* panel, int stretch = 0);
    void AddMenuEntry(const QString& text, std::function<void()> run);
    QMenu* menu() const { return menu_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowMenu(const QPoint& global);
    // Over the bar's left end, where it covers no panel.
    void ShowMenuAbove();

    QHBoxLayout* row_;
    QMenu* menu_;
};
