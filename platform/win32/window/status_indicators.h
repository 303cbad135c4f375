#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The status bar's small panels after panel 1, one per capability (the
// service, the rotator): a short mark in the panel, the whole text in its
// tooltip, and an action run by a double click on the panel or by the
// entry it adds to the window's system menu (Alt+Space), for the keyboard.
class StatusIndicators {
public:
    using Action = std::function<void()>;
    // A coloured square in front of the mark, for an indicator with states.
    enum class Condition { None, Off, Good, Waiting, Fault };

    StatusIndicators() = default;
    ~StatusIndicators();
    StatusIndicators(const StatusIndicators&) = delete;
    StatusIndicators& operator=(const StatusIndicators&) = delete;

    // The status bar, the form's tooltip control and the form.
    void Attach(HWND statusBar, HWND tooltip, HWND form);

    // A new indicator after the others; its index for Set. menuEntry is the
    // system menu's text ("&Account..."), none when empty; tipNote follows
    // the full text in the tooltip ("Double-click for ...").
    int Add(const std::string& menuEntry, const std::string& tipNote, Action action);

    // The panel shows mark (and the condition's square); fullText (UTF-8)
    // is its tooltip and the text a screen reader is given. Unchanged texts
    // are not set again.
    void Set(int index, const std::string& mark, const std::string& fullText,
             Condition condition = Condition::None);

    std::string Mark(int index) const;
    std::string FullText(int index) const;
    int Count() const { return static_cast<int>(indicators_.size()); }

    // The bar's parts anew, from the texts in the bar's font: the
    // indicators fit their marks, panel 1 its text and at least
    // kStatusPanel1Width, panel 0 yields up to kStatusPanel0Width, and
    // panel 1 takes what a wider bar gives. After a resize, a new mark and
    // a new text in panel 1. An indicator without mark and text (a receiver
    // not in use) takes no room.
    void Layout();

    // A double click on the bar (NM_DBLCLK's part) or the system menu's
    // command; true when it was an indicator's.
    bool DoubleClicked(int part);
    bool SystemCommand(WPARAM command);

    // The first indicator's status bar part: after panel 0 and panel 1.
    static constexpr int kFirstPart = 2;
    // System menu commands: the low four bits are Windows' own.
    static constexpr UINT kFirstCommand = 0x7100;

private:
    struct Indicator {
        std::string mark;
        std::string fullText;
        std::string tipNote;
        Condition condition = Condition::None;
        Action action;
        UINT command = 0;
    };
    int TextWidth(const std::string& text) const;
    int MarkWidth(const Indicator& indicator) const;
    HICON IconOf(Condition condition);
    void UpdateTools();

    HWND bar_ = nullptr;
    HWND tooltip_ = nullptr;
    HWND form_ = nullptr;
    std::vector<Indicator> indicators_;
    HICON icons_[5] = {};
};
