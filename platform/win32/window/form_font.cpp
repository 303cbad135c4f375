#include "form_font.h"

#include <algorithm>

namespace {

HFONT CreateNamedFont(int averageWidth)
{
    return CreateFontA(-kFontPixelHeight, averageWidth, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontName);
}

// The smallest ratio of a label's place to its text's width: 1 or more
// when every label fits.
double RoomForLabels(HFONT font, std::span<const Component> components)
{
    double room = 1.0;
    for (const Component& component : components) {
        if (component.kind != ComponentKind::Label)
            continue;
        const int width = TextWidth(font, component.text);
        if (width > component.place.width)
            room = std::min(room, static_cast<double>(component.place.width) / width);
    }
    return room;
}

int AverageWidth(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(metrics.tmAveCharWidth);
}

} // namespace

int TextWidth(HFONT font, std::string_view text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(size.cx);
}

HFONT CreateFormFont(std::span<const Component> components)
{
    HFONT font = CreateNamedFont(0);
    const double room = RoomForLabels(font, components);
    if (room >= 1.0)
        return font;
    // Scaled in one step to about the width that fits, then narrower by a
    // pixel of average width at a time until it does.
    const int natural = AverageWidth(font);
    for (int width = std::max(1, static_cast<int>(natural * room)); width >= 1; --width) {
        HFONT narrower = CreateNamedFont(width);
        if (!narrower)
            break;
        DeleteObject(font);
        font = narrower;
        if (RoomForLabels(font, components) >= 1.0)
            break;
    }
    return font;
}
