#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The lines of one list as the station sees them, and the read-only
// multi-line edit that shows them. A poll appends thousands of lines; putting
// each into the control on its own is slow, so they are kept here and shown
// in one go.
class ListControl {
public:
    void Attach(HWND control) { control_ = control; }

    const std::vector<std::string>& Lines() const { return lines_; }
    void Replace(std::vector<std::string> lines);
    void Append(std::string line);

    // True when the control does not show the lines yet.
    bool Stale() const { return stale_; }
    // Shows the lines, one control line each; the list keeps its scroll
    // position.
    void Show();

private:
    HWND control_ = nullptr;
    std::vector<std::string> lines_;
    bool stale_ = true;
};
