/*
 * Builds a dialog template in memory as a vector of WORDs: the header, menu and class words, the
 * title, the font, then each item aligned to a DWORD with its class, text and creation-data words.
 * The item count in the header goes up by one per item. RunDialogInCode shows a template with no
 * items, whose procedure makes the controls with AddDialogControl; ControlText reads them back as
 * UTF-8.
 */
#include "dialog_in_code.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "wide_text.h"

DialogTemplate::DialogTemplate(std::wstring_view title, short width, short height)
{
    Begin(width, height);
    Text(title);
    // DS_SETFONT requires the point size and face name right after the title.
    End();
}

DialogTemplate::DialogTemplate(std::string_view title, short width, short height)
{
    Begin(width, height);
    Text(title);
    End();
}

void DialogTemplate::Begin(short width, short height)
{
    DLGTEMPLATE head{};
    head.style = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    head.cx = width;
    head.cy = height;
    // cdit starts at zero; Item counts each item it appends.
    Add(&head, sizeof head);
    Word(0); // no menu
    Word(0); // the standard class
}

void DialogTemplate::End()
{
    Word(8); // point size
    Text(std::wstring_view(L"MS Shell Dlg"));
}

void DialogTemplate::Item(const char* windowClass, const char* text, int id, DWORD style, short x, short y, short cx,
                          short cy, DWORD exStyle)
{
    AlignToDword();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.dwExtendedStyle = exStyle;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.id = static_cast<WORD>(id);
    Add(&item, sizeof item);
    Text(std::string_view(windowClass));
    Text(std::string_view(text));
    Word(0); // no creation data
    // The header is looked up again after the appends, since resizing may have moved the buffer.
    auto* head = reinterpret_cast<DLGTEMPLATE*>(words_.data());
    ++head->cdit;
}

void DialogTemplate::Add(const void* data, std::size_t size)
{
    // Every part is a whole number of words.
    const std::size_t at = words_.size();
    words_.resize(at + size / sizeof(WORD));
    std::memcpy(words_.data() + at, data, size);
}

void DialogTemplate::Text(std::string_view text)
{
    // Each byte becomes one UTF-16 unit of the same unsigned value, so 0xE9 stays 0xE9. A zero
    // word ends the text.
    for (const char c : text)
        Word(static_cast<WORD>(static_cast<unsigned char>(c)));
    Word(0);
}

void DialogTemplate::Text(std::wstring_view text)
{
    for (const wchar_t c : text)
        Word(static_cast<WORD>(c));
    Word(0);
}

void DialogTemplate::AlignToDword()
{
    // An odd word count is two bytes past a DWORD boundary; one zero word pads it out.
    if (words_.size() % 2 != 0)
        Word(0);
}

void RunDialogInCode(HWND owner, const wchar_t* title, short width, short height, DLGPROC proc, LPARAM self)
{
    const DialogTemplate form(std::wstring_view(title), width, height);
    // The template is shown with the module of the process's executable.
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.Get(), owner, proc, self);
}

std::string ControlText(HWND control)
{
    const int length = GetWindowTextLengthW(control);
    // One extra character for the terminating zero, then cut to what was copied; a failed read
    // gives an empty text.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int copied = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return Utf8FromWide(text);
}

HWND AddDialogControl(HWND dialog, HFONT font, const wchar_t* windowClass, const std::string& text, DWORD style,
                      int id, int x, int y, int width, int height, DWORD exStyle)
{
    RECT place{x, y, x + width, y + height};
    // Converted from dialog units to pixels using the dialog's own font.
    MapDialogRect(dialog, &place);
    // A caption that is not valid UTF-8 becomes empty.
    HWND control = CreateWindowExW(exStyle, windowClass, WideFromUtf8(text).value_or(L"").c_str(),
                                   WS_CHILD | WS_VISIBLE | style, place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}
