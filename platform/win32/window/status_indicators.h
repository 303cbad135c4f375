#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Indicators at the right end of the status bar, after panels 0 and 1: a
// short mark with a coloured square for the condition, the full text in
// the part's tooltip, and a double click that opens what stands behind it.
// The part's own text is what a screen reader reads first; the tooltip
// holds the rest.
class StatusIndicators {
public:
    enum class Condition { Off, Good, Waiting, Fault };

    StatusIndicators() = default;
    ~StatusIndicators();
    StatusIndicators(const StatusIndicators&) = delete;
    StatusIndicators& operator=(const StatusIndicators&) = delete;

    // The bar, the tooltip control that shows the full texts, and the
    // width of panel 0, which stays.
    void Attach(HWND statusBar, HWND tooltip, int panel0Width);
    // A new indicator after the others; its part's index.
    int Add(const std::string& mark, int width, std::function<void()> onDoubleClick);
    // `full` is UTF-8, for the tooltip and screen readers.
    void Show(int part, Condition condition, const std::string& full);
    // The bar was resized: the parts follow.
    void Layout();
    // The form's WM_NOTIFY; true when it was an indicator's.
    bool OnNotify(const NMHDR& header);

    // The part's tooltip text as set, UTF-8 (for the tests).
    std::string FullText(int part) const;

private:
    struct Indicator {
        int part;
        std::string mark;
        int width;
        std::function<void()> onDoubleClick;
        std::string full;
        Condition condition = Condition::Off;
    };
    const Indicator* Find(int part) const;
    HICON IconOf(Condition condition);

    HWND bar_ = nullptr;
    HWND tooltip_ = nullptr;
    int panel0Width_ = 0;
    std::vector<Indicator> indicators_;
    HICON icons_[4] = {};
};
