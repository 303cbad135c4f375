#pragma once

#include <string>
#include <vector>

class QPlainTextEdit;

// The lines of one list as the station sees them, and the widget that shows
// them. A poll appends thousands of lines; putting each into the widget on
// its own is slow, so they are kept here and shown in one go.
class ListBuffer {
public:
    explicit ListBuffer(QPlainTextEdit& view) : view_(view) {}

    const std::vector<std::string>& Lines() const { return lines_; }
    void Replace(std::vector<std::string> lines);
    void Append(std::string line);

    // True when the widget does not show the lines yet.
    bool Stale() const { return stale_; }
    // Shows the lines, one block each; the list keeps its scroll position
    // and the line its text cursor is on.
    void Show();

private:
    QPlainTextEdit& view_;
    std::vector<std::string> lines_;
    bool stale_ = true;
    int cursorLine_ = 0;
};
