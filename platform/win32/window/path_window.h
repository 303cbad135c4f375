#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "path_text.h"

struct IAccPropServices;

inline constexpr const wchar_t* kPathWindowClassName = L"AvistrelPath";
// Its children, for the tests and for screen readers' scripts.
inline constexpr int kIdPathStatus = 1;
inline constexpr int kIdPathList = 2;

// One row as the Path window lists it.
struct PathListRow {
    std::int32_t number = 0; // its track-list number, for the choice
    // The same aircraft from one poll to the next: its transponder address,
    // or its call sign when none was sent.
    std::string key;
    PathRowText text;
};

// The "Path" window: one line on the path (its length and direction, or why
// it is off) above a list of the aircraft seen from both ends, best first.
// It knows nothing of the watch: the rows come as texts. Owned by the main
// window; its close box hides it.
//
// The list is a report-style list view, which screen readers read natively;
// each row's whole sentence is its info tip, and the status line is the
// window's accessible description. Arrows move, Enter or a double click
// chooses; the selection stays on the same aircraft across refreshes.
class PathWindow {
public:
    using Chooser = std::function<void(std::int32_t number)>;
    // Keys the main window acts on wherever the focus is (F2, F3); true when taken.
    using KeyHandler = std::function<bool(WPARAM key)>;
    using Ticker = std::function<void()>;

    PathWindow() = default;
    ~PathWindow();
    PathWindow(const PathWindow&) = delete;
    PathWindow& operator=(const PathWindow&) = delete;

    bool Create(HWND owner, HINSTANCE instance);
    HWND Handle() const { return window_; }
    HWND List() const { return list_; }
    bool IsOpen() const { return window_ && IsWindowVisible(window_); }
    void Show(bool activate);
    void Hide();

    // UTF-8, as the watch says it.
    void SetStatus(const std::string& text);
    const std::string& Status() const { return status_; }
    // The rows anew; the Doppler column only when `withDoppler`.
    void SetRows(std::vector<PathListRow> rows, bool withDoppler);
    // One listed row's texts anew, found by its key; nothing when it is not
    // listed.
    void UpdateRow(const std::string& key, const PathRowText& text);
    const std::vector<PathListRow>& Rows() const { return rows_; }
    bool WithDoppler() const { return withDoppler_; }
    // The selected row's key; empty when none is selected.
    std::string SelectedKey() const;

    void OnChoose(Chooser chooser) { chooser_ = std::move(chooser); }
    void OnKey(KeyHandler handler) { keys_ = std::move(handler); }
    // Once a second while the window is shown.
    void OnTick(Ticker ticker) { ticker_ = std::move(ticker); }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ListProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR window);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header, LPARAM lParam);
    bool OnKeyDown(WPARAM key);
    void Layout();
    void SetColumns(bool withDoppler);
    void ShowRows();
    void SetCells(int item, const PathRowText& text);
    void Choose(int item);
    void Describe();

    HWND window_ = nullptr;
    HWND statusLine_ = nullptr;
    HWND list_ = nullptr;
    HFONT font_ = nullptr;
    std::string status_;
    std::vector<PathListRow> rows_;
    bool withDoppler_ = false;
    int columns_ = 0;
    // While a choice runs, the poll it starts may bring new rows; they wait
    // until the list's own notification has returned.
    bool choosing_ = false;
    std::optional<std::pair<std::vector<PathListRow>, bool>> pending_;
    Chooser chooser_;
    KeyHandler keys_;
    Ticker ticker_;
    bool comStarted_ = false;
    IAccPropServices* annotations_ = nullptr;
};
