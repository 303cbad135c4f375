#pragma once

#include <QPlainTextEdit>
#include <QPoint>

// A read-only list of lines, one per block, that tells apart a click and a
// double click. The release that ends a double click is not also a click, so
// a double click on the raw-data list does not switch twice. A click is a
// left press and release both inside the list, without moving far enough to
// start selecting and without selecting text (shift-click): dragging out of
// the list or selecting lines to copy them is no click.
class TextListView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextListView(QWidget* parent = nullptr);

    // Gives one line (counted from 1) a background colour, its text
    // unchanged; 0 for none. Set it again after the text is replaced.
    void HighlightLine(int line);
    int HighlightedLine() const { return highlighted_; }

signals:
    void clicked();
    // After the double click has selected its word, with the text cursor at
    // the word's end.
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool endsDoubleClick_ = false;
    bool pressed_ = false;   // a left press in the list that may become a click
    bool selecting_ = false; // that press has selected text
    QPoint pressAt_;
    int highlighted_ = 0;
};
