#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <algorithm>

// A status-bar panel of a set width. A panel that yields gives up room, down
// to nothing, so that one that keeps its text never has to cut it.
//
// An indicator is a panel that keeps its status text and draws only a short
// mark, tinted by its condition, so that three of them fit beside the two
// wide panels; its text is its tool tip and its accessible description.
//
// Its accessible name says what the panel is; a screen reader reads the name
// of a label and not its text, so every setText also makes the text the
// panel's accessible description (which tells the reader it changed). A
// panel that shows a short form may set a fuller description after setText.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    enum class Room { Yields, KeepsText, Indicator };
    // What an indicator's tint says.
    enum class Condition { Neutral, Good, Waiting, Fault, Off };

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

    // What an indicator draws.
    void setMark(const QString& mark, Condition condition);
    const QString& mark() const { return mark_; }
    Condition condition() const { return condition_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int TextWidth() const { return std::max(width_, QLabel::sizeHint().width()); }
    int Height() const { return QLabel::sizeHint().height(); }

    int width_;
    Room room_;
    QString mark_;
    Condition condition_ = Condition::Neutral;
};
