#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "margin_shade.h"
#include "sky_mapping.h"
#include "sky_style.h"

// One aircraft as the sky view shows it.
struct SkyMark {
    int number = 0; // its track-list number
    std::wstring callSign;
    double azimuth = 0;   // degrees
    double elevation = 0; // degrees
    std::wstring line;    // its track-list line, for screen readers
    bool seenFromBoth = false; // by the DX station too: ringed in the DX colour
    bool hidden = false;       // behind the own station's horizon: drawn dimmed
    // With the link budget on: the ring shaded by the margin instead.
    std::optional<MarginShade> shade;
};

inline constexpr const wchar_t* kSkyViewClassName = L"AvistrelSkyView";

// The sky as seen from the station, drawn with GDI as the Linux program's
// sky view is: the same projection, rings, colours and marks. The rings are
// drawn once per size, range and scatter direction into a bitmap; a repaint
// copies it into a second bitmap, draws the marks there and puts the whole
// on the screen at once, so that nothing flickers.
//
// Arrow keys move between the aircraft in track-list order, Enter or a click
// chooses one. Its window text lists the aircraft as the track list does, for
// screen readers; the one the keyboard is on comes first.
class SkyView {
public:
    using Chooser = std::function<void(int number)>;
    using KeyHandler = std::function<bool(WPARAM key)>;

    SkyView() = default;
    ~SkyView();
    SkyView(const SkyView&) = delete;
    SkyView& operator=(const SkyView&) = delete;

    HWND Create(HWND parent, int id, HINSTANCE instance);
    HWND Handle() const { return view_; }

    void SetAircraft(std::vector<SkyMark> aircraft);
    // The followed aircraft by track-list number; 0 for none.
    void SetChosen(int number);
    // Direction of the scatter point; empty when it has none.
    void SetScatterAzimuth(std::optional<double> azimuth);
    // Where the antenna points; empty while there is no rotator.
    void SetRotator(std::optional<SkyAngles> position);
    // Direction of the DX station; empty while the path is off.
    void SetDxAzimuth(std::optional<double> azimuth);
    void SetRange(SkyRange range);
    // The own station's horizon profile as (azimuth, elevation) pairs around
    // the circle, drawn as a silhouette from the rim; empty for none.
    void SetHorizon(std::vector<SkyAngles> outline);
    const std::vector<SkyAngles>& Horizon() const { return horizon_; }
    // The margin's legend, while the link budget is on.
    void SetMarginLegend(bool on);
    bool MarginLegendShown() const { return marginLegend_; }
    // The ring's ink of aircraft `index` seen from both ends, above the
    // horizon.
    COLORREF RingColourOf(int index) const;
    // Called with a chosen aircraft's number.
    void OnChoose(Chooser chooser) { chooser_ = std::move(chooser); }
    // Keys the window around the view acts on (F2, Tab); true when taken.
    void OnKey(KeyHandler handler) { keys_ = std::move(handler); }
    // A right click or the keyboard's menu key (WM_CONTEXTMENU's point).
    void OnContextMenu(std::function<void(LPARAM at)> handler) { contextMenu_ = std::move(handler); }

    SkyRange Range() const { return frame_.range; }
    const SkyFrame& Frame() const { return frame_; }
    int Chosen() const { return chosen_; }
    int Count() const { return static_cast<int>(aircraft_.size()); }
    // Chooses an aircraft by its place in the list: what a click on it or
    // Enter on it does.
    void Choose(int index);

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Relayout();
    void PlacePoints();
    void DrawBackground();
    void DrawMarks(HDC dc) const;
    void DrawMarginLegend(HDC dc, COLORREF text) const;
    void Paint(HDC target);
    void SetCurrent(int index);
    void UpdateText();
    void FreeBitmaps();

    HWND view_ = nullptr;
    Chooser chooser_;
    KeyHandler keys_;
    std::function<void(LPARAM)> contextMenu_;
    std::vector<SkyMark> aircraft_;
    SkyPlacement placement_;
    int chosen_ = 0;
    int current_ = -1;
    std::optional<double> scatterAzimuth_;
    std::optional<SkyAngles> rotator_;
    std::optional<double> dxAzimuth_;
    std::vector<SkyAngles> horizon_;
    bool marginLegend_ = false;
    SkyFrame frame_;
    int width_ = 0;
    int height_ = 0;
    HBITMAP background_ = nullptr; // the rings, for this size and range
    HBITMAP buffer_ = nullptr;     // the picture being put together
    HFONT labelFont_ = nullptr;
    HFONT boldFont_ = nullptr;
    std::wstring text_;
};
