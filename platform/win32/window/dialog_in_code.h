#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Dialogs that need no resource of the program's.

// An in-memory dialog template (DLGTEMPLATE and its items, in dialog
// units), sized from what it holds. Texts are UTF-16, or single bytes taken
// as Latin-1.
class DialogTemplate {
public:
    DialogTemplate(std::wstring_view title, short width, short height);
    DialogTemplate(std::string_view title, short width, short height);

    void Item(const char* windowClass, const char* text, int id, DWORD style, short x, short y, short cx, short cy,
              DWORD exStyle = 0);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
    // The template's size in bytes.
    std::size_t Size() const { return words_.size() * sizeof(WORD); }

private:
    void Begin(short width, short height);
    void End();
    void Add(const void* data, std::size_t size);
    void Word(WORD value) { Add(&value, sizeof value); }
    void Text(std::string_view text);
    void Text(std::wstring_view text);
    void AlignToDword();

    // In words, so that the template's start is aligned as DLGTEMPLATE
    // needs; DWORD alignment of the items is counted from there.
    std::vector<WORD> words_;
};

// Runs the modal dialog of `width` x `height` dialog units, with an empty
// template; `proc` gets `self` with WM_INITDIALOG and makes the controls.
void RunDialogInCode(HWND owner, const wchar_t* title, short width, short height, DLGPROC proc, LPARAM self);

// A control's text as UTF-8.
std::string ControlText(HWND control);

// One control of such a dialog, placed in dialog units of the dialog's own
// font, its text UTF-8.
HWND AddDialogControl(HWND dialog, HFONT font, const wchar_t* windowClass, const std::string& text, DWORD style,
                      int id, int x, int y, int width, int height, DWORD exStyle = 0);
