// The dialogs made in code: their templates hold titles and items of any
// length whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_in_code.h"

namespace {

// Holds what ReadAndEnd reads back from a dialog: its caption, and the text of the control with id
// 300.
struct Seen {
    std::wstring title;
    std::wstring item;
};

// Reads the caption and item 300 into a 1024-character buffer when the dialog starts, then ends it
// at once so the modal call returns; lParam is the Seen passed by the test.
INT_PTR CALLBACK ReadAndEnd(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* seen = reinterpret_cast<Seen*>(lParam);
    wchar_t text[1024] = {};
    GetWindowTextW(dialog, text, 1024);
    seen->title = text;
    text[0] = L'\0';
    GetDlgItemTextW(dialog, 300, text, 1024);
    seen->item = text;
    EndDialog(dialog, IDOK);
    return TRUE;
}

TEST(DialogInCode, TitlesOfAnyLengthComeWhole)
{
    // Includes lengths 38 and 39, a non-ASCII degree sign, and a title of over 400 characters that
    // still fits ReadAndEnd's 1024-character buffer.
    for (const std::wstring& title : {std::wstring(L"Rotator"), std::wstring(38, L'r'), std::wstring(39, L'r'),
                                      std::wstring(L"DX station \u00B0 ") + std::wstring(400, L'x')}) {
        Seen seen;
        RunDialogInCode(nullptr, title.c_str(), 120, 60, ReadAndEnd, reinterpret_cast<LPARAM>(&seen));
        EXPECT_EQ(seen.title, title) << title.size();
    }
}

TEST(DialogInCode, ItemsFollowALongTitle)
{
    const std::string title(300, 't');
    const std::string text = "Client &ID: " + std::string(200, 'i');
    DialogTemplate form(title, 200, 80);
    form.Item("STATIC", "first", 299, SS_LEFT, 4, 4, 100, 10);
    // Id 300 is the item ReadAndEnd reads back; it sits after a 300-character title and a first
    // item.
    form.Item("STATIC", text.c_str(), 300, SS_LEFT, 4, 20, 180, 10);
    EXPECT_EQ(form.Get()->cdit, 2);
    Seen seen;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.Get(), nullptr, ReadAndEnd,
                            reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen.title, std::wstring(title.begin(), title.end()));
    EXPECT_EQ(seen.item, std::wstring(text.begin(), text.end()));
}

} // namespace
