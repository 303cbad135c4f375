#include "status_indicators.h"

#include <commctrl.h>

#include "wide_text.h"

namespace {

constexpr int kIconSize = 12;
// The first part index the indicators take: after panels 0 and 1.
constexpr int kFirstPart = 2;
// Tool ids in the shared tooltip control, clear of the window handles that
// the form's hints use as ids.
constexpr UINT_PTR kToolBase = 0x5100;

COLORREF ColourOf(StatusIndicators::Condition condition)
{
    switch (condition) {
    case StatusIndicators::Condition::Good: return RGB(46, 160, 67);
    case StatusIndicators::Condition::Waiting: return RGB(235, 170, 0);
    case StatusIndicators::Condition::Fault: return RGB(215, 45, 45);
    case StatusIndicators::Condition::Off: break;
    }
    return RGB(160, 160, 160);
}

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
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = image;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(image);
    DeleteObject(mask);
    return icon;
}

} // namespace

StatusIndicators::~StatusIndicators()
{
    for (HICON icon : icons_)
        if (icon)
            DestroyIcon(icon);
}

void StatusIndicators::Attach(HWND statusBar, HWND tooltip, int panel0Width)
{
    bar_ = statusBar;
    tooltip_ = tooltip;
    panel0Width_ = panel0Width;
    // The full texts have lines of their own.
    if (tooltip_)
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
}

HICON StatusIndicators::IconOf(Condition condition)
{
    HICON& icon = icons_[static_cast<int>(condition)];
    if (!icon)
        icon = SquareIcon(ColourOf(condition));
    return icon;
}

int StatusIndicators::Add(const std::string& mark, int width, std::function<void()> onDoubleClick)
{
    const int part = kFirstPart + static_cast<int>(indicators_.size());
    indicators_.push_back({part, mark, width, std::move(onDoubleClick), {}, Condition::Off});
    Layout();
    if (tooltip_ && bar_) {
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = bar_;
        tool.uId = kToolBase + static_cast<UINT_PTR>(part);
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(bar_, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&tool.rect));
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    Show(part, Condition::Off, mark);
    return part;
}

void StatusIndicators::Show(int part, Condition condition, const std::string& full)
{
    for (Indicator& indicator : indicators_) {
        if (indicator.part != part)
            continue;
        indicator.condition = condition;
        indicator.full = full;
        if (!bar_)
            return;
        const std::wstring mark = WideFromUtf8(indicator.mark).value_or(L"");
        SendMessageW(bar_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(mark.c_str()));
        SendMessageW(bar_, SB_SETICON, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(IconOf(condition)));
        std::wstring tip = WideFromUtf8(full).value_or(L"");
        if (tooltip_) {
            TTTOOLINFOW tool{};
            tool.cbSize = TTTOOLINFOW_V2_SIZE;
            tool.hwnd = bar_;
            tool.uId = kToolBase + static_cast<UINT_PTR>(part);
            tool.lpszText = tip.data();
            SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        return;
    }
}

void StatusIndicators::Layout()
{
    if (!bar_ || indicators_.empty())
        return;
    RECT client;
    GetClientRect(bar_, &client);
    std::vector<int> edges{panel0Width_};
    int right = client.right;
    for (const Indicator& indicator : indicators_)
        right -= indicator.width;
    // Panel 1 takes what the indicators leave, and at least nothing.
    edges.push_back(right > panel0Width_ ? right : panel0Width_);
    for (std::size_t i = 0; i + 1 < indicators_.size(); ++i) {
        right += indicators_[i].width;
        edges.push_back(right);
    }
    edges.push_back(-1);
    SendMessageW(bar_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    if (!tooltip_)
        return;
    for (const Indicator& indicator : indicators_) {
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = bar_;
        tool.uId = kToolBase + static_cast<UINT_PTR>(indicator.part);
        SendMessageW(bar_, SB_GETRECT, static_cast<WPARAM>(indicator.part), reinterpret_cast<LPARAM>(&tool.rect));
        SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool StatusIndicators::OnNotify(const NMHDR& header)
{
    if (header.hwndFrom != bar_ || header.code != NM_DBLCLK)
        return false;
    const auto& mouse = reinterpret_cast<const NMMOUSE&>(header);
    const Indicator* indicator = Find(static_cast<int>(mouse.dwItemSpec));
    if (!indicator || !indicator->onDoubleClick)
        return false;
    // A copy: the dialog it opens may add or change indicators.
    std::function<void()> run = indicator->onDoubleClick;
    run();
    return true;
}

std::string StatusIndicators::FullText(int part) const
{
    const Indicator* indicator = Find(part);
    return indicator ? indicator->full : std::string();
}

const StatusIndicators::Indicator* StatusIndicators::Find(int part) const
{
    for (const Indicator& indicator : indicators_)
        if (indicator.part == part)
            return &indicator;
    return nullptr;
}
