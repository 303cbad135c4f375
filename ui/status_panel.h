#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <algorithm>

// A status-bar panel of a set width. A panel that yields gives up room, down
// to nothing, so that one that keeps its text never has to cut it.
//
// Its accessible name says what the panel is; a screen reader reads the name
// of a label and not its text, so every setText also makes the text the
// panel's accessible description (which tells the reader it changed). A
// panel that shows a short form may set a fuller description after setText.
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

    // Hides QLabel::setText: call it on a StatusPanel, not through a QLabel.
    void setText(const QString& text)
    {
        QLabel::setText(text);
        setAccessibleDescription(text);
    }

    QSize sizeHint() const override { return {room_ == Room::Yields ? width_ : TextWidth(), Height()}; }
    QSize minimumSizeHint() const override { return {room_ == Room::Yields ? 1 : TextWidth(), Height()}; }

private:
    int TextWidth() const { return std::max(width_, QLabel::sizeHint().width()); }
    int Height() const { return QLabel::sizeHint().height(); }

    int width_;
    Room room_;
};
