#include "dialog_in_code.h"

#include <algorithm>
#include <vector>

#include "wide_text.h"

void RunDialogInCode(HWND owner, const wchar_t* title, short width, short height, DLGPROC proc, LPARAM self)
{
    std::vector<WORD> bytes(64, 0);
    auto* form = reinterpret_cast<DLGTEMPLATE*>(bytes.data());
    form->style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    form->cdit = 0;
    form->cx = width;
    form->cy = height;
    WORD* at = reinterpret_cast<WORD*>(form + 1);
    *at++ = 0; // no menu
    *at++ = 0; // the dialog class
    for (const wchar_t* c = title; *c; ++c)
        *at++ = static_cast<WORD>(*c);
    *at++ = 0;
    *at++ = 8; // point size
    for (const wchar_t* c = L"MS Shell Dlg"; *c; ++c)
        *at++ = static_cast<WORD>(*c);
    *at++ = 0;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form, owner, proc, self);
}

std::string ControlText(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return Utf8FromWide(text);
}

HWND AddDialogControl(HWND dialog, HFONT font, const wchar_t* windowClass, const std::string& text, DWORD style,
                      int id, int x, int y, int width, int height, DWORD exStyle)
{
    RECT place{x, y, x + width, y + height};
    MapDialogRect(dialog, &place);
    HWND control = CreateWindowExW(exStyle, windowClass, WideFromUtf8(text).value_or(L"").c_str(),
                                   WS_CHILD | WS_VISIBLE | style, place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}
