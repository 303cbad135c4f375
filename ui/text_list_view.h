#pragma once

#include <QPlainTextEdit>
#include <QPoint>

// A read-only list of lines, one per block, that tells apart a click and a
// double click. The release that ends a double click is not also a click, so
// a double click on the raw-data list does not switch twice. A click is a
// left press and release both inside the list, without moving far enough to
// start selecting and without selecting text (shift-click): dragging out of
// the list or selecting lines to copy them is no click.
//
// The keyboard moves the text cursor from line to line; Enter, and Space
// where the list asks for it, stand in for the click or the double click.
class TextListView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextListView(QWidget* parent = nullptr);

    // Gives one line (counted from 1) a background colour, its text
    // unchanged; 0 for none. Set it again after the text is replaced.
    void HighlightLine(int line);
    int HighlightedLine() const { return highlighted_; }
    // Space as well as Enter; otherwise Space pages down.
    void setSpaceActivates(bool on) { spaceActivates_ = on; }

signals:
    void clicked();
    // After the double click has selected its word, with the text cursor at
    // the word's end.
    void doubleClicked();
    // Enter, or Space where it activates, with the text cursor on its line.
    void keyActivated();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool endsDoubleClick_ = false;
    bool pressed_ = false;   // a left press in the list that may become a click
    bool selecting_ = false; // that press has selected text
    QPoint pressAt_;
    int highlighted_ = 0;
    bool spaceActivates_ = false;
};
