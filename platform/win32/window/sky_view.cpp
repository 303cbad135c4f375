/*
 * Draws a polar sky picture of azimuth and elevation into a child window with GDI, and makes it
 * usable by keyboard and screen reader. The setters store state and invalidate the window. Those
 * that change the rings, labels or horizon (scatter azimuth, horizon, range, size) redraw a cached
 * background bitmap. The marks are drawn on each paint over a copy of that background in a second
 * buffer. PlacePoints maps aircraft to screen points through the frame, which Relayout fits to the
 * window size, and UpdateText keeps the window text as a spoken summary led by the keyboard's
 * current aircraft.
 */
#include "sky_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// GDI draws no transparency: the faint and dimmed inks are the text's
// colour blended into the background by these shares of 255.
constexpr int kFaintAlpha = 70;
// Fades the chosen mark, and a both-ends ring, when they are below the horizon or hidden.
constexpr int kChosenBelowAlpha = 160;

constexpr COLORREF Rgb(SkyColour colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

constexpr COLORREF kChosenColour = Rgb(kSkyChosenColour);
constexpr COLORREF kScatterColour = Rgb(kSkyScatterColour);
constexpr COLORREF kRotatorColour = Rgb(kSkyRotatorColour);
constexpr COLORREF kDxColour = Rgb(kSkyDxColour);
constexpr COLORREF kHorizonColour = Rgb(kSkyHorizonColour);
// The rim as a polygon for the silhouette's fill: corners this many degrees apart.
constexpr int kRimStepDegrees = 2;

// A linear mix per channel: alpha 255 gives the ink and 0 the paper; e.g. ink 0, paper 255, alpha
// 70 gives 255 + (0 - 255) * 70 / 255 = 185.
COLORREF Blend(COLORREF ink, COLORREF paper, int alpha)
{
    const auto mix = [alpha](int a, int b) { return static_cast<BYTE>(b + (a - b) * alpha / 255); };
    return RGB(mix(GetRValue(ink), GetRValue(paper)), mix(GetGValue(ink), GetGValue(paper)),
               mix(GetBValue(ink), GetBValue(paper)));
}

int Round(double value) { return static_cast<int>(std::lround(value)); }

struct DPoint {
    double x = 0;
    double y = 0;
};

void Line(HDC dc, DPoint from, DPoint to)
{
    MoveToEx(dc, Round(from.x), Round(from.y), nullptr);
    LineTo(dc, Round(to.x), Round(to.y));
}

void Circle(HDC dc, DPoint centre, double radius)
{
    // Ellipse leaves out the right and bottom edges of its box, hence the +1 so the circle spans
    // the full centre ± radius.
    Ellipse(dc, Round(centre.x - radius), Round(centre.y - radius), Round(centre.x + radius) + 1,
            Round(centre.y + radius) + 1);
}

// Selects a pen or brush for one scope and deletes it afterwards.
class Selected {
public:
    // Pass owned false for stock objects and the view's long-lived fonts; the previous object is
    // put back before deleting, because a selected object cannot be deleted.
    Selected(HDC dc, HGDIOBJ object, bool owned = true)
        : dc_(dc), object_(object), previous_(SelectObject(dc, object)), owned_(owned)
    {
    }
    ~Selected()
    {
        SelectObject(dc_, previous_);
        if (owned_)
            DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
    bool owned_;
};

// A geometric pen with round caps so thick line ends look rounded; StyledPen uses flat caps for
// dashed lines.
HPEN SolidPen(COLORREF colour, int width)
{
    LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, static_cast<DWORD>(width), &brush, 0, nullptr);
}

HPEN StyledPen(COLORREF colour, int width, DWORD style)
{
    LOGBRUSH brush{BS_SOLID, colour, 0};
    return ExtCreatePen(PS_GEOMETRIC | style | PS_ENDCAP_FLAT, static_cast<DWORD>(width), &brush, 0, nullptr);
}

// A negative height asks for a character height of that many pixels rather than a cell height.
HFONT MakeFont(int pixels, int weight)
{
    return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

// Baseline alignment lets callers place text by its baseline, as the ring labels and the chosen
// label do.
void TextAt(HDC dc, double x, double baseline, const std::wstring& text)
{
    SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
    TextOutW(dc, Round(x), Round(baseline), text.c_str(), static_cast<int>(text.size()));
}

// The style's labels are plain ASCII.
std::wstring WideLabel(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// CS_DBLCLKS lets the view receive double clicks; a class already registered by an earlier view
// counts as success.
bool Register(HINSTANCE instance, WNDPROC proc)
{
    WNDCLASSEXW view{};
    view.cbSize = sizeof view;
    view.style = CS_DBLCLKS;
    view.lpfnWndProc = proc;
    view.hInstance = instance;
    view.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // No background brush: every pixel comes from the back buffer.
    view.lpszClassName = kSkyViewClassName;
    return RegisterClassExW(&view) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

// The window is destroyed before the bitmaps and fonts it paints with are freed.
SkyView::~SkyView()
{
    if (view_ && IsWindow(view_))
        DestroyWindow(view_);
    FreeBitmaps();
    for (HFONT font : {labelFont_, boldFont_}) {
        if (font)
            DeleteObject(font);
    }
}

HWND SkyView::Create(HWND parent, int id, HINSTANCE instance)
{
    // When registration fails, nothing is created and the fonts stay null.
    if (!Register(instance, Proc))
        return nullptr;
    labelFont_ = MakeFont(12, FW_NORMAL);
    boldFont_ = MakeFont(12, FW_BOLD);
    // this travels in lpCreateParams, and Proc stores it and sets view_ at WM_NCCREATE, which is
    // why view_ is returned rather than this call's result.
    CreateWindowExW(0, kSkyViewClassName, L"Sky view", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
    // Called once the window exists, so the summary is set as its window text.
    UpdateText();
    return view_;
}

void SkyView::SetAircraft(std::vector<SkyMark> aircraft)
{
    aircraft_ = std::move(aircraft);
    // Keeps the keyboard's index inside the new list; an empty list makes it -1.
    if (current_ >= Count())
        current_ = Count() - 1;
    PlacePoints();
    UpdateText();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

void SkyView::SetChosen(int number)
{
    if (chosen_ == number)
        return;
    chosen_ = number;
    UpdateText();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

void SkyView::SetScatterAzimuth(std::optional<double> azimuth)
{
    // NaN never equals NaN, so two NaN azimuths are tested apart, and a repeated NaN does not
    // redraw the background.
    if (scatterAzimuth_ == azimuth ||
        (azimuth && scatterAzimuth_ && std::isnan(*azimuth) && std::isnan(*scatterAzimuth_)))
        return;
    scatterAzimuth_ = azimuth;
    // The ring labels stand on the side away from the scatter point.
    DrawBackground();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

void SkyView::SetRotator(std::optional<SkyAngles> position)
{
    // No comparison here: each position invalidates, and only the marks are redrawn, not the
    // background.
    rotator_ = position;
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

void SkyView::SetDxAzimuth(std::optional<double> azimuth)
{
    if (dxAzimuth_ == azimuth)
        return;
    dxAzimuth_ = azimuth;
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

void SkyView::SetHorizon(std::vector<SkyAngles> outline)
{
    // Only a changed outline redraws the background.
    if (SameSkyOutline(outline, horizon_))
        return;
    horizon_ = std::move(outline);
    DrawBackground();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

void SkyView::SetMarginLegend(bool on)
{
    if (marginLegend_ == on)
        return;
    marginLegend_ = on;
    UpdateText();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

COLORREF SkyView::RingColourOf(int index) const
{
    // A mark that is out of range or has no shade uses the DX colour.
    if (index < 0 || index >= Count())
        return kDxColour;
    const SkyMark& mark = aircraft_[static_cast<std::size_t>(index)];
    if (!mark.shade)
        return kDxColour;
    const MarginShadeStyle& style = StyleOf(*mark.shade);
    return RGB(style.red, style.green, style.blue);
}

void SkyView::DrawMarginLegend(HDC dc, COLORREF text) const
{
    if (!marginLegend_)
        return;
    // The bottom left corner, outside the horizon ring's widest part.
    const Selected font(dc, labelFont_, false);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Each legend row is at least as tall as a both-ends ring plus 4 pixels, or the font's height
    // if that is taller.
    const int line = std::max<int>(metrics.tmHeight, static_cast<int>(2 * kSkyBothEndsRadius) + 4);
    const int count = static_cast<int>(std::size(kMarginShades));
    // The title plus one row per shade, stacked up from 6 pixels above the bottom edge; e.g. with
    // 3 shades and 16-pixel rows, the title's top is height - 70.
    int top = height_ - 6 - line * (count + 1);
    SetTextColor(dc, text);
    SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const std::wstring title = WideLabel(kMarginLegendTitle);
    TextOutW(dc, 6, top + (line - metrics.tmHeight) / 2, title.c_str(), static_cast<int>(title.size()));
    // A hollow brush, so each Circle below draws only its ring.
    const Selected noFill(dc, GetStockObject(NULL_BRUSH), false);
    for (const MarginShadeStyle& style : kMarginShades) {
        top += line;
        {
            const Selected pen(dc, SolidPen(RGB(style.red, style.green, style.blue), 2));
            Circle(dc, {6 + kSkyBothEndsRadius + 1, top + line / 2.0}, kSkyBothEndsRadius);
        }
        const std::wstring legend = WideLabel(style.legend);
        // The legend text starts 6 pixels past the ring's box and is centred vertically in its row
        // like the title.
        TextOutW(dc, 6 + static_cast<int>(2 * kSkyBothEndsRadius) + 6, top + (line - metrics.tmHeight) / 2,
                 legend.c_str(), static_cast<int>(legend.size()));
    }
}

void SkyView::SetRange(SkyRange range)
{
    if (frame_.range == range)
        return;
    frame_.range = range;
    Relayout();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

// Sets the current index, then hands the track number to the chooser, as a click, Enter or Space
// does.
void SkyView::Choose(int index)
{
    if (index < 0 || index >= Count())
        return;
    SetCurrent(index);
    if (chooser_)
        chooser_(aircraft_[static_cast<std::size_t>(index)].number);
}

void SkyView::SetCurrent(int index)
{
    if (index < 0 || index >= Count())
        return;
    current_ = index;
    // A new text is announced by the system as a change of the name.
    UpdateText();
    if (view_)
        InvalidateRect(view_, nullptr, FALSE);
}

// "Sky view, 2 aircraft: 1: DLH4AB: ...; 2: SWR123: ... (followed)", led by
// the aircraft the keyboard is on.
void SkyView::UpdateText()
{
    // An aircraft's spoken line is its list line, or its call sign when it has none; a chosen_ of
    // 0 is never marked as followed.
    const auto lineOf = [this](std::size_t i) {
        const SkyMark& a = aircraft_[i];
        std::wstring line = a.line.empty() ? a.callSign : a.line;
        if (a.seenFromBoth)
            line += L" (seen from both ends)";
        if (a.number == chosen_ && chosen_ != 0)
            line += L" (followed)";
        return line;
    };
    std::wstring text;
    if (current_ >= 0 && current_ < Count())
        text = lineOf(static_cast<std::size_t>(current_)) + L". ";
    text += L"Sky view, " + std::to_wstring(aircraft_.size()) + L" aircraft";
    for (std::size_t i = 0; i < aircraft_.size(); ++i)
        text += (i == 0 ? L": " : L"; ") + lineOf(i);
    if (marginLegend_)
        text += WideLabel(MarginLegendSentence().c_str());
    // The same text is not set again, so the system announces only real changes.
    if (text == text_)
        return;
    text_ = std::move(text);
    if (view_)
        SetWindowTextW(view_, text_.c_str());
}

void SkyView::FreeBitmaps()
{
    // Both bitmaps are freed and nulled together; Paint then falls back to a plain fill until
    // DrawBackground makes them again.
    for (HBITMAP* bitmap : {&background_, &buffer_}) {
        if (*bitmap)
            DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
}

void SkyView::Relayout()
{
    // The background and the points both depend on the frame, so both follow a new fit.
    FitSkyFrame(frame_, width_, height_, kSkyMargin);
    DrawBackground();
    PlacePoints();
}

void SkyView::PlacePoints() { placement_.Place(frame_, aircraft_); }

void SkyView::DrawBackground()
{
    FreeBitmaps();
    // With no window, or a zero width or height, the bitmaps stay null.
    if (!view_ || width_ <= 0 || height_ <= 0)
        return;
    HDC screen = GetDC(view_);
    background_ = CreateCompatibleBitmap(screen, width_, height_);
    // buffer_ is only created here; Paint copies the background into it and draws the marks over
    // it.
    buffer_ = CreateCompatibleBitmap(screen, width_, height_);
    HDC dc = CreateCompatibleDC(screen);
    // The memory DC is compatible with the screen, so the screen DC can be released at once.
    ReleaseDC(view_, screen);
    if (!dc)
        return;
    const HGDIOBJ previousBitmap = SelectObject(dc, background_);
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    const COLORREF line = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF faint = Blend(line, paper, kFaintAlpha);
    RECT all{0, 0, width_, height_};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);

    if (frame_.radius > 0) {
        const DPoint centre{frame_.centreX, frame_.centreY};
        const double r = frame_.radius;
        // The horizon's silhouette under the rings: the ground between the
        // rim and the profile, filled by the alternate rule.
        if (horizon_.size() >= 2) {
            std::vector<POINT> corners;
            // The rim becomes a closed polygon of 180 corners, 2 degrees apart, clockwise from
            // north: x grows with sin and y falls with cos, so azimuth 90 lies to the right.
            for (int az = 0; az < 360; az += kRimStepDegrees) {
                const double a = az * std::numbers::pi / 180.0;
                corners.push_back({Round(centre.x + r * std::sin(a)), Round(centre.y - r * std::cos(a))});
            }
            const INT rimCount = static_cast<INT>(corners.size());
            for (const SkyAngles& at : horizon_)
                if (const auto p = SkyPointOf(frame_, at.azimuth, at.elevation))
                    corners.push_back({Round(p->x), Round(p->y)});
            // Two polygons, the rim and the outline; ALTERNATE fills only what lies inside one of
            // them and not both, which is the ground between them.
            const INT counts[2] = {rimCount, static_cast<INT>(corners.size()) - rimCount};
            if (counts[1] >= 2) {
                const Selected noPen(dc, GetStockObject(NULL_PEN), false);
                const Selected brush(dc, CreateSolidBrush(Blend(kHorizonColour, paper, kSkyHorizonAlpha)));
                SetPolyFillMode(dc, ALTERNATE);
                PolyPolygon(dc, corners.data(), counts, 2);
                const Selected pen(dc, SolidPen(kHorizonColour, 2));
                // The outline is then stroked as an open line, not closed back to its start.
                Polyline(dc, corners.data() + rimCount, counts[1]);
            }
        }
        const Selected hollow(dc, GetStockObject(NULL_BRUSH), false);
        {
            const Selected pen(dc, SolidPen(line, 2));
            Circle(dc, centre, r);
        }

        // Ring labels on a spoke away from the scatter point's direction,
        // where the aircraft of interest are, and off the compass points.
        double labelAzimuth = 225;
        // With no finite scatter azimuth the spoke stays at 225; otherwise it is 200 degrees
        // round, so scatter 90 gives 290, and a result within 10 degrees of a compass point moves
        // on by 20, so scatter 160 gives 0 and then 20.
        if (scatterAzimuth_ && std::isfinite(*scatterAzimuth_))
            labelAzimuth = std::fmod(*scatterAzimuth_ + 200.0, 360.0);
        if (std::fmod(labelAzimuth, 90.0) < 10 || std::fmod(labelAzimuth, 90.0) > 80)
            labelAzimuth += 20;
        const double labelAngle = labelAzimuth * std::numbers::pi / 180.0;
        const DPoint labelDirection{std::sin(labelAngle), -std::cos(labelAngle)};

        // The label font scales with the radius, r / 16 clamped to 8..13 pixels, e.g. radius 160
        // gives 10; Selected owns it and deletes it at the end of the scope.
        const HFONT small = MakeFont(std::clamp(static_cast<int>(r / 16), 8, 13), FW_NORMAL);
        const Selected font(dc, small);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        // The glyphs' height above the baseline without internal leading, used as the top of each
        // label's box.
        const int inkHeight = metrics.tmAscent - metrics.tmInternalLeading;
        // The centre's label first; a ring's label that would touch one
        // already placed is left out rather than drawn over it.
        std::vector<RECT> placed;
        const auto place = [&](const std::wstring& text, double x, double baseline) {
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            // The box runs from the ink's top to one pixel below the baseline, so labels overlap
            // only where their ink would.
            const RECT box{Round(x), Round(baseline) - inkHeight, Round(x) + extent.cx, Round(baseline) + 1};
            for (const RECT& other : placed) {
                RECT overlap;
                if (IntersectRect(&overlap, &other, &box))
                    return;
            }
            placed.push_back(box);
            SetTextColor(dc, line);
            TextAt(dc, x, baseline, text);
        };
        // The centre's label shows the range itself, just right of and above the centre.
        place(std::to_wstring(static_cast<int>(frame_.range)) + L"\u00B0", frame_.centreX + 3, frame_.centreY - 3);
        for (int elevation : SkyRingsOf(frame_.range)) {
            // SkyRadiusShare gives the ring's fraction of the rim radius for that elevation and
            // range.
            const double ring = r * SkyRadiusShare(elevation, frame_.range);
            {
                const Selected pen(dc, SolidPen(faint, 1));
                Circle(dc, centre, ring);
            }
            place(std::to_wstring(elevation) + L"\u00B0", centre.x + labelDirection.x * ring + 2,
                  centre.y + labelDirection.y * ring - 2);
        }

        // Ticks every 10 degrees; each 30-degree tick is longer, starting at 93% of the radius,
        // and is drawn in the line colour, while each 90-degree tick also gets a dotted spoke from
        // the centre.
        for (int az = 0; az < 360; az += 10) {
            const double a = az * std::numbers::pi / 180.0;
            const double inner = az % 30 == 0 ? r * 0.93 : r * 0.97;
            const DPoint direction{std::sin(a), -std::cos(a)};
            {
                const Selected pen(dc, SolidPen(az % 30 == 0 ? line : faint, 1));
                Line(dc, {centre.x + direction.x * inner, centre.y + direction.y * inner},
                     {centre.x + direction.x * r, centre.y + direction.y * r});
            }
            if (az % 90 == 0) {
                const Selected pen(dc, CreatePen(PS_DOT, 1, faint));
                Line(dc, centre, {centre.x + direction.x * inner, centre.y + direction.y * inner});
            }
        }

        const Selected bold(dc, boldFont_, false);
        SetTextColor(dc, line);
        const std::array<std::pair<int, const wchar_t*>, 4> compass = {{{0, L"N"}, {90, L"E"}, {180, L"S"}, {270, L"W"}}};
        for (const auto& [az, name] : compass) {
            const double a = az * std::numbers::pi / 180.0;
            // The compass letters sit halfway into the margin outside the rim, centred in a
            // 16-pixel box.
            const DPoint at{centre.x + std::sin(a) * (r + kSkyMargin / 2), centre.y - std::cos(a) * (r + kSkyMargin / 2)};
            RECT box{Round(at.x - 8), Round(at.y - 8), Round(at.x + 8), Round(at.y + 8)};
            SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
            DrawTextW(dc, name, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        }
    }
    // The bitmap is deselected before the DC is deleted, so it stays usable for Paint.
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
}

// Draws in order the scatter line, the DX line, the ordinary aircraft, the chosen one, the
// rotator, the legend and the focus rectangle, each later item covering the earlier ones.
void SkyView::DrawMarks(HDC dc) const
{
    const COLORREF paper = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const DPoint centre{frame_.centreX, frame_.centreY};
    SetBkMode(dc, TRANSPARENT);
    const Selected hollow(dc, GetStockObject(NULL_BRUSH), false);

    if (scatterAzimuth_) {
        // Elevation 0 gives the rim point; when SkyPointOf returns none, nothing is drawn.
        if (const auto rim = SkyPointOf(frame_, *scatterAzimuth_, 0)) {
            const DPoint at{rim->x, rim->y};
            {
                const Selected pen(dc, StyledPen(kScatterColour, 2, PS_DASH));
                Line(dc, centre, at);
            }
            // A wedge outside the rim, pointing in.
            const DPoint out{(at.x - centre.x) / frame_.radius, (at.y - centre.y) / frame_.radius};
            const DPoint side{-out.y, out.x};
            const POINT wedge[] = {
                {Round(at.x), Round(at.y)},
                {Round(at.x + out.x * 10 + side.x * 5), Round(at.y + out.y * 10 + side.y * 5)},
                {Round(at.x + out.x * 10 - side.x * 5), Round(at.y + out.y * 10 - side.y * 5)},
            };
            const Selected pen(dc, CreatePen(PS_SOLID, 1, kScatterColour));
            const Selected brush(dc, CreateSolidBrush(kScatterColour));
            Polygon(dc, wedge, 3);
        }
    }

    // The DX station's direction: a solid line to the horizon, named there.
    if (dxAzimuth_) {
        if (const auto rim = SkyPointOf(frame_, *dxAzimuth_, 0)) {
            const DPoint at{rim->x, rim->y};
            {
                const Selected pen(dc, SolidPen(kDxColour, 2));
                Line(dc, centre, at);
            }
            const DPoint out{(at.x - centre.x) / frame_.radius, (at.y - centre.y) / frame_.radius};
            const Selected bold(dc, boldFont_, false);
            SetTextColor(dc, kDxColour);
            // Beside the line, high in the sky: the aircraft of a path and
            // the scatter point's wedge crowd the horizon end.
            const DPoint place{centre.x + out.x * frame_.radius * 0.4 - out.y * 13,
                               centre.y + out.y * frame_.radius * 0.4 + out.x * 13};
            RECT box{Round(place.x - 12), Round(place.y - 8), Round(place.x + 12), Round(place.y + 8)};
            SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
            const std::wstring label = WideLabel(kSkyDxLabel);
            DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &box,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        }
    }

    const COLORREF dimmed = Blend(text, paper, kSkyDimmedAlpha);
    // The both-ends ring below the horizon is faded as the chosen mark is.
    const auto dxInk = [this, paper](int index, bool below) {
        // The ring takes the mark's shade colour, faded when the point is below the horizon.
        const COLORREF ink = RingColourOf(index);
        return below ? Blend(ink, paper, kChosenBelowAlpha) : ink;
    };
    const Selected font(dc, labelFont_, false);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const double labelDrop = metrics.tmHeight / 2.0;
    int chosenIndex = -1;
    // drawn holds only placed points, and drawnIndex maps each back to aircraft_; the chosen
    // aircraft is skipped here and drawn afterwards, on top.
    for (std::size_t k = 0; k < placement_.drawn.size(); ++k) {
        const SkyPoint& p = placement_.drawn[k];
        const auto i = static_cast<std::size_t>(placement_.drawnIndex[k]);
        if (aircraft_[i].number == chosen_) {
            chosenIndex = placement_.drawnIndex[k]; // drawn last, on top
            continue;
        }
        // A point below the horizon or behind the station's horizon gets a dimmed dot and label.
        const COLORREF colour = p.belowHorizon || aircraft_[i].hidden ? dimmed : text;
        const RECT dot{Round(p.x - kSkyPointRadius), Round(p.y - kSkyPointRadius), Round(p.x + kSkyPointRadius),
                       Round(p.y + kSkyPointRadius)};
        // FillRect takes the brush without selecting it, so it is deleted right after.
        const HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &dot, brush);
        DeleteObject(brush);
        if (aircraft_[i].seenFromBoth) {
            // The both-ends ring fades only below the horizon, not when hidden, while the dot
            // fades in both cases.
            const Selected pen(dc, SolidPen(dxInk(placement_.drawnIndex[k], p.belowHorizon), 2));
            Circle(dc, {p.x, p.y}, kSkyBothEndsRadius);
        }
        SetTextColor(dc, colour);
        SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        const std::wstring& label = aircraft_[i].callSign;
        TextOutW(dc, Round(p.x + kSkyPointRadius + 2), Round(p.y - labelDrop), label.c_str(),
                 static_cast<int>(label.size()));
    }

    if (chosenIndex >= 0) {
        // points is indexed by aircraft; the chosen entry came from drawn, so it has a point.
        const SkyPoint& p = *placement_.points[static_cast<std::size_t>(chosenIndex)];
        const DPoint at{p.x, p.y};
        const bool dim = p.belowHorizon || aircraft_[static_cast<std::size_t>(chosenIndex)].hidden;
        const COLORREF colour = dim ? Blend(kChosenColour, paper, kChosenBelowAlpha) : kChosenColour;
        const Selected pen(dc, SolidPen(colour, 2));
        {
            const Selected brush(dc, CreateSolidBrush(colour));
            // The filled dot is 2 pixels inside the chosen radius; the outer ring at +3 reuses the
            // pen with the hollow brush restored by then.
            Circle(dc, at, kSkyChosenRadius - 2);
        }
        // Seen from both ends: the DX ring between the dot and the outer ring.
        if (aircraft_[static_cast<std::size_t>(chosenIndex)].seenFromBoth) {
            const Selected ring(dc, SolidPen(dxInk(chosenIndex, p.belowHorizon), 2));
            Circle(dc, at, kSkyChosenRadius + 0.5);
        }
        Circle(dc, at, kSkyChosenRadius + 3);
        const Selected bold(dc, boldFont_, false);
        SetTextColor(dc, colour);
        const std::wstring& label = aircraft_[static_cast<std::size_t>(chosenIndex)].callSign;
        // The label's baseline drops by half the ink height, so the ink is centred on the mark.
        TextAt(dc, at.x + kSkyChosenRadius + 5, at.y + (metrics.tmAscent - metrics.tmInternalLeading) / 2.0, label);
    }

    if (rotator_) {
        if (const auto p = SkyPointOf(frame_, rotator_->azimuth, rotator_->elevation)) {
            const DPoint at{p->x, p->y};
            const Selected pen(dc, SolidPen(kRotatorColour, 2));
            // The rotator is a circle of radius 8 under a cross 24 pixels wide.
            Circle(dc, at, 8);
            Line(dc, {at.x - 12, at.y}, {at.x + 12, at.y});
            Line(dc, {at.x, at.y - 12}, {at.x, at.y + 12});
        }
    }

    DrawMarginLegend(dc, text);

    // The focus rectangle shows only while the view has the keyboard focus and the current
    // aircraft has a placed point.
    if (view_ && GetFocus() == view_ && current_ >= 0 && placement_.points[static_cast<std::size_t>(current_)]) {
        const SkyPoint& p = *placement_.points[static_cast<std::size_t>(current_)];
        const Selected pen(dc, CreatePen(PS_DOT, 1, text));
        Rectangle(dc, Round(p.x - 11), Round(p.y - 11), Round(p.x + 11), Round(p.y + 11));
    }
}

void SkyView::Paint(HDC target)
{
    // Before the first size, or when a bitmap could not be made, the window is only filled with
    // the background colour.
    if (!background_ || !buffer_) {
        RECT all{0, 0, width_, height_};
        FillRect(target, &all, GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    HDC rings = CreateCompatibleDC(target);
    HDC picture = CreateCompatibleDC(target);
    const HGDIOBJ previousRings = SelectObject(rings, background_);
    const HGDIOBJ previousPicture = SelectObject(picture, buffer_);
    // The background is copied into the buffer and the marks are drawn there, then the whole
    // picture goes to the target in one copy.
    BitBlt(picture, 0, 0, width_, height_, rings, 0, 0, SRCCOPY);
    if (frame_.radius > 0)
        DrawMarks(picture);
    BitBlt(target, 0, 0, width_, height_, picture, 0, 0, SRCCOPY);
    SelectObject(rings, previousRings);
    SelectObject(picture, previousPicture);
    DeleteDC(rings);
    DeleteDC(picture);
}

LRESULT CALLBACK SkyView::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // From WM_NCCREATE on, the object is found through GWLP_USERDATA; messages that arrive before
    // it go to DefWindowProc.
    if (message == WM_NCCREATE) {
        auto* view = static_cast<SkyView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        view->view_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    auto* view = reinterpret_cast<SkyView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view)
        return DefWindowProcW(window, message, wParam, lParam);
    // The link is cut both ways, so the destructor does not destroy a window that is already gone.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        view->view_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return view->OnMessage(message, wParam, lParam);
}

LRESULT SkyView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // Every resize rebuilds the frame, the background and the points.
        width_ = LOWORD(lParam);
        height_ = HIWORD(lParam);
        Relayout();
        InvalidateRect(view_, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers everything
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(view_, &paint);
        Paint(dc);
        EndPaint(view_, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(view_);
        // Cast through short so that coordinates left of or above the window come out negative.
        const double x = static_cast<short>(LOWORD(lParam));
        const double y = static_cast<short>(HIWORD(lParam));
        // AircraftAt finds a point within kSkyClickReach of the click.
        if (const auto index = placement_.AircraftAt(x, y, kSkyClickReach))
            Choose(*index);
        return 0;
    }
    case WM_GETDLGCODE:
        // Asks the dialog manager to pass the arrow keys, so they reach WM_KEYDOWN here.
        return DLGC_WANTARROWS;
    case WM_CONTEXTMENU:
        if (contextMenu_) {
            // The handler receives the message's lParam with its coordinates; without a handler
            // the message goes to DefWindowProc.
            contextMenu_(lParam);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (current_ < 0 && Count() > 0) {
            // Start on the followed aircraft when there is one.
            current_ = 0;
            // The loop keeps the last match; with no match the first aircraft stays current.
            for (int i = 0; i < Count(); ++i) {
                if (aircraft_[static_cast<std::size_t>(i)].number == chosen_)
                    current_ = i;
            }
        }
        SetCurrent(current_);
        InvalidateRect(view_, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(view_, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN: {
        // keys_ sees every key first, and returning true stops the handling here.
        if (keys_ && keys_(wParam))
            return 0;
        if (Count() == 0)
            break;
        const int last = Count() - 1;
        switch (wParam) {
        case VK_RIGHT:
        // Moves stop at both ends; with no current aircraft, any arrow starts at the first one.
        case VK_DOWN: SetCurrent(current_ < 0 ? 0 : std::min(current_ + 1, last)); return 0;
        case VK_LEFT:
        case VK_UP: SetCurrent(current_ < 0 ? 0 : std::max(current_ - 1, 0)); return 0;
        case VK_HOME: SetCurrent(0); return 0;
        case VK_END: SetCurrent(last); return 0;
        case VK_RETURN:
        // Enter and Space choose the current aircraft, or the first one when none is current.
        case VK_SPACE: Choose(current_ < 0 ? 0 : current_); return 0;
        default: break;
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(view_, message, wParam, lParam);
}
