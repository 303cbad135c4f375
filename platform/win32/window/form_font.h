#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "form_layout.h"

// The window's font: kFontName at kFontPixelHeight, as the places of
// form_layout.h were made for. Where the system gives a wider font for
// that name (wine does), it is narrowed until every label's text fits its
// place in one line. The caller deletes it.
HFONT CreateFormFont(std::span<const Component> components);

// The width of `text` in `font`, in pixels.
int TextWidth(HFONT font, std::string_view text);
