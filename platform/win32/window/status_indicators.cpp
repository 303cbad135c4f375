/*
 * Keeps the status bar's parts after panel 0 and panel 1, one per indicator, each with a short
 * mark, an optional coloured square, a tooltip and an action. Attach stores the bar, tooltip and
 * form and lays the bar out; Add appends an indicator, gives it a system menu command and a
 * tooltip tool keyed by its part number; Set changes what a part shows and lays the bar out again
 * only when the part's width changes. Layout works out every part's edge and then moves each
 * tooltip tool over its part. DoubleClicked and SystemCommand map a part or a menu command back to
 * the indicator's action. The squares are made once per condition, kept in icons_ and destroyed
 * with the object.
 */
#include "status_indicators.h"

#include <commctrl.h>

#include <algorithm>

#include "form_font.h"
#include "form_layout.h"
#include "wide_text.h"

namespace {

// A part's edges and the bar's margin around its text. Compact, so that
// panel 1 keeps its room at the window's first size with more indicators.
constexpr int kTextPadding = 10;
// Fallback width for a part, also what a part gets before any bar is attached.
constexpr int kIndicatorMinWidth = 16;
constexpr int kIconSize = 12;
// The square plus a 4 pixel gap before the mark: 12 + 4 = 16.
constexpr int kIconRoom = kIconSize + 4;

// Off and None share the grey of the fallback below.
COLORREF ColourOf(StatusIndicators::Condition condition)
{
    switch (condition) {
    case StatusIndicators::Condition::Good: return RGB(46, 160, 67);
    case StatusIndicators::Condition::Waiting: return RGB(235, 170, 0);
    case StatusIndicators::Condition::Fault: return RGB(215, 45, 45);
    case StatusIndicators::Condition::Off:
    case StatusIndicators::Condition::None: break;
    }
    return RGB(160, 160, 160);
}

// The colour bitmap is filled with the colour and framed in grey; the mask is all black, so every
// pixel of the icon is opaque.
HICON SquareIcon(COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    HBITMAP image = CreateCompatibleBitmap(screen, kIconSize, kIconSize);
    HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, image);
    const RECT all{0, 0, kIconSize, kIconSize};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    SelectObject(dc, mask);
    PatBlt(dc, 0, 0, kIconSize, kIconSize, BLACKNESS); // all opaque
    // The DC's first bitmap goes back before DeleteDC, so neither image nor mask is still selected
    // into a DC when they are deleted below.
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = image;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect keeps its own copies of the bitmaps, so these can go.
    DeleteObject(image);
    DeleteObject(mask);
    return icon;
}

// A tooltip tool over one part of the bar, by the part's number.
TTTOOLINFOA PartTool(HWND bar, int part)
{
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = bar;
    // The tool's id is the part number, so Add, Set and UpdateTools all address the same tool for
    // one indicator.
    tool.uId = static_cast<UINT_PTR>(part);
    return tool;
}

} // namespace

StatusIndicators::~StatusIndicators()
{
    // Only conditions that were ever shown have an icon; the others stay null.
    for (HICON icon : icons_)
        if (icon)
            DestroyIcon(icon);
}

HICON StatusIndicators::IconOf(Condition condition)
{
    // icons_ has one slot per Condition, indexed by its value; the square is made on first use.
    HICON& icon = icons_[static_cast<int>(condition)];
    if (!icon)
        icon = SquareIcon(ColourOf(condition));
    return icon;
}

void StatusIndicators::Attach(HWND statusBar, HWND tooltip, HWND form)
{
    bar_ = statusBar;
    tooltip_ = tooltip;
    form_ = form;
    Layout();
}

int StatusIndicators::Add(const std::string& menuEntry, const std::string& tipNote, Action action)
{
    Indicator indicator;
    indicator.tipNote = tipNote;
    indicator.action = std::move(action);
    const int index = Count();
    if (!menuEntry.empty() && form_) {
        // Commands 0x10 apart, as the low four bits belong to Windows: index 0 gets 0x7100, index
        // 2 gets 0x7120.
        indicator.command = kFirstCommand + static_cast<UINT>(index) * 0x10U;
        if (HMENU menu = GetSystemMenu(form_, FALSE)) {
            // The separator comes only with index 0, and only when that indicator has a menu
            // entry.
            if (index == 0)
                AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(menu, MF_STRING, indicator.command, menuEntry.c_str());
        }
    }
    indicators_.push_back(std::move(indicator));
    if (tooltip_ && bar_) {
        TTTOOLINFOA tool = PartTool(bar_, kFirstPart + index);
        tool.uFlags = TTF_SUBCLASS;
        // No text yet; Set fills it in, and Layout (through UpdateTools) gives the tool its
        // rectangle.
        tool.lpszText = const_cast<char*>("");
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        // Several lines: the full text and what a double click does.
        SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    Layout();
    return index;
}

void StatusIndicators::Set(int index, const std::string& mark, const std::string& fullText, Condition condition)
{
    if (index < 0 || index >= Count())
        return;
    Indicator& indicator = indicators_[static_cast<std::size_t>(index)];
    // Values are stored even without a bar, so a later Layout sizes the part from them.
    if (indicator.mark == mark && indicator.fullText == fullText && indicator.condition == condition)
        return;
    // Measured before the change, so Layout runs only when the part's width really moves.
    const int oldWidth = MarkWidth(indicator);
    indicator.mark = mark;
    indicator.fullText = fullText;
    indicator.condition = condition;
    if (!bar_)
        return;
    const WPARAM part = static_cast<WPARAM>(kFirstPart + index);
    SendMessageA(bar_, SB_SETTEXTA, part, reinterpret_cast<LPARAM>(mark.c_str()));
    SendMessageA(bar_, SB_SETICON, part,
                 reinterpret_cast<LPARAM>(condition == Condition::None ? nullptr : IconOf(condition)));
    if (tooltip_) {
        // Wide: the rotator's texts hold degree signs and arrows.
        const std::string tip = indicator.tipNote.empty() ? fullText : fullText + "\n" + indicator.tipNote;
        // Text that is not valid UTF-8 leaves an empty tip; wide stays alive until SendMessageW
        // returns.
        std::wstring wide = WideFromUtf8(tip).value_or(L"");
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = bar_;
        tool.uId = static_cast<UINT_PTR>(kFirstPart + index);
        tool.lpszText = wide.data();
        SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    if (MarkWidth(indicator) != oldWidth)
        Layout();
}

std::string StatusIndicators::Mark(int index) const
{
    return index >= 0 && index < Count() ? indicators_[static_cast<std::size_t>(index)].mark : std::string();
}

std::string StatusIndicators::FullText(int index) const
{
    return index >= 0 && index < Count() ? indicators_[static_cast<std::size_t>(index)].fullText : std::string();
}

int StatusIndicators::TextWidth(const std::string& text) const
{
    // Measured in the bar's current font.
    return ::TextWidth(reinterpret_cast<HFONT>(SendMessageA(bar_, WM_GETFONT, 0, 0)), text);
}

int StatusIndicators::MarkWidth(const Indicator& indicator) const
{
    // Nothing to show and nothing to say (a receiver not in use): no room.
    if (indicator.mark.empty() && indicator.fullText.empty() && indicator.condition == Condition::None)
        return 0;
    // Before a bar is attached: a fixed 16 pixels, or 32 with a square.
    if (!bar_)
        return kIndicatorMinWidth + (indicator.condition == Condition::None ? 0 : kIconRoom);
    // The bar draws a part's icon as tall as the part (wine) or at the
    // small icon size (Windows): room as wide as the part is tall.
    RECT part{};
    // Part 0's rectangle gives the height shared by all parts.
    SendMessageA(bar_, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    // For a part 22 pixels high and a 16 pixel small icon: max(16, 20, 24) = 24 pixels for the
    // square.
    const int icon = indicator.condition == Condition::None
                         ? 0
                         : std::max({kIconRoom, GetSystemMetrics(SM_CXSMICON) + 4,
                                     static_cast<int>(part.bottom - part.top) + 2});
    // A mark 30 pixels wide with that square takes max(16, 30 + 10) + 24 = 64 pixels.
    return std::max(kIndicatorMinWidth, TextWidth(indicator.mark) + kTextPadding) + icon;
}

void StatusIndicators::Layout()
{
    if (!bar_)
        return;
    RECT client;
    GetClientRect(bar_, &client);
    // The size grip's corner stays free of the last indicator's mark.
    const int right = client.right - GetSystemMetrics(SM_CXVSCROLL);
    std::vector<int> widths;
    int indicatorsWidth = 0;
    for (const Indicator& indicator : indicators_) {
        widths.push_back(MarkWidth(indicator));
        indicatorsWidth += widths.back();
    }
    // Panel 1 keeps the published value whole, and at least its first
    // width; panel 0 yields up to its own, then panel 1 takes the rest.
    const auto length = LOWORD(SendMessageA(bar_, SB_GETTEXTLENGTHA, 1, 0));
    std::string published(length + 1u, '\0');
    SendMessageA(bar_, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(published.data()));
    published.resize(length);
    // Panel 1's width from the text it shows now, read back from the bar.
    const int panel1 = std::max(kStatusPanel1Width, TextWidth(published) + kTextPadding);
    // For right 800, indicators 150 and panel 1 at 200, panel 0 gets min(450, kStatusPanel0Width);
    // on a narrow bar it shrinks down to 0.
    const int panel0 = std::clamp(right - indicatorsWidth - panel1, 0, kStatusPanel0Width);
    // Panel 1 ends where the indicators begin, or later if panel 0 and panel 1 need more than the
    // bar has.
    std::vector<int> edges{panel0, std::max(panel0 + panel1, right - indicatorsWidth)};
    for (int width : widths)
        edges.push_back(edges.back() + width);
    // -1 makes the last part reach the bar's right edge; with no indicators that is panel 1.
    edges.back() = -1;
    // Unchanged parts are not set again: panel 1's text comes with every
    // publication.
    std::vector<int> current(edges.size() + 1);
    // One slot more than needed, so a bar with more parts shows up in the count returned.
    const auto parts = SendMessageA(bar_, SB_GETPARTS, current.size(), reinterpret_cast<LPARAM>(current.data()));
    current.resize(edges.size());
    if (static_cast<std::size_t>(parts) != edges.size() || current != edges)
        SendMessageA(bar_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Tools follow every layout, as the parts may have moved even when the edges were not set
    // again.
    UpdateTools();
}

void StatusIndicators::UpdateTools()
{
    if (!tooltip_)
        return;
    for (int index = 0; index < Count(); ++index) {
        TTTOOLINFOA tool = PartTool(bar_, kFirstPart + index);
        // The tool's rectangle becomes its part's current rectangle on the bar.
        SendMessageA(bar_, SB_GETRECT, static_cast<WPARAM>(kFirstPart + index), reinterpret_cast<LPARAM>(&tool.rect));
        SendMessageA(tooltip_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// True for an indicator's part even when it has no action, so the caller treats the click as
// handled.
bool StatusIndicators::DoubleClicked(int part)
{
    const int index = part - kFirstPart;
    if (index < 0 || index >= Count())
        return false;
    if (const Action& action = indicators_[static_cast<std::size_t>(index)].action)
        action();
    return true;
}

bool StatusIndicators::SystemCommand(WPARAM command)
{
    // Windows may use the low four bits of a system command, so only the upper bits are compared
    // with the stored command.
    const UINT wanted = static_cast<UINT>(command) & 0xFFF0U;
    for (const Indicator& indicator : indicators_) {
        // Indicators without a menu entry keep command 0 and never match.
        if (indicator.command != 0 && indicator.command == wanted) {
            if (indicator.action)
                indicator.action();
            return true;
        }
    }
    return false;
}
