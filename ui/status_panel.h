#pragma once

#include <QLabel>
#include <QSize>
#include <algorithm>

// A status-bar panel of a set width. A panel that yields gives up room, down
// to nothing, so that one that keeps its text never has to cut it.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    enum class Room { Yields, KeepsText };

    StatusPanel(int width, Room room, QWidget* parent = nullptr) : QLabel(parent), width_(width), room_(room)
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setTextFormat(Qt::PlainText);
    }

    QSize sizeHint() const override { return {room_ == Room::Yields ? width_ : TextWidth(), Height()}; }
    QSize minimumSizeHint() const override { return {room_ == Room::Yields ? 1 : TextWidth(), Height()}; }

private:
    int TextWidth() const { return std::max(width_, QLabel::sizeHint().width()); }
    int Height() const { return QLabel::sizeHint().height(); }

    int width_;
    Room room_;
};
