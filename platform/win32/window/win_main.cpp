#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

#include "ddeml_server.h"
#include "main_window.h"
#include "program_options.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    // --help, --version and the credentials' options end here, windowless.
    if (const std::optional<int> code = RunProgramOptions())
        return *code;

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    // Clients find the service before the window exists.
    DdemlServer server(ProgramServiceName());
    std::string reason;
    const bool serving = server.Start(reason);

    TForm1 Form1([&server](const std::string& text) { server.Publish(text); });
    if (!Form1.Create(instance, show)) {
        MessageBoxA(nullptr, "The main window could not be created.", "Avistrel", MB_OK | MB_ICONERROR);
        return 1;
    }
    // The lists still work without DDE; the operator must know that no
    // other program receives the value.
    if (!serving) {
        const std::string text = "DDE is not available, so other programs cannot read the published value.\n\n" +
                                 reason;
        MessageBoxA(Form1.Window(), text.c_str(), "Avistrel", MB_OK | MB_ICONWARNING);
    }

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
