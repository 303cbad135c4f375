/*
 * Runs Avistrel's command-line options that work without a window: ScanOptions reads the
 * arguments, and unless they ask for the window, the chosen work (help, version, importing or
 * forgetting the stored API credentials) writes its texts through an OptionOutput pair and yields
 * an exit code. The form without arguments reads the process's own command line as UTF-8 and picks
 * where the texts go: redirected standard handles, the parent's console, or one message box at the
 * end. It then calls the form that takes arguments. Import and Forget talk only to CredentialStore
 * and report failures on the error output with exit code 1.
 */
#include "program_options.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "credential_store.h"
#include "credentials.h"
#include "option_scan.h"

namespace {

// Each message line gets the program's prefix and a newline: Said("x") gives "Avistrel: x\n".
std::string Said(const std::string& text) { return "Avistrel: " + text + "\n"; }

// Keeps the text after the last backslash or slash of the first argument, so
// "C:\Tools\Avistrel.exe" gives "Avistrel.exe"; a name without separators is returned whole.
std::string ProgramName(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return "Avistrel.exe";
    const std::string& path = arguments.front();
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HelpText(const std::vector<std::string>& arguments)
{
    struct Entry {
        const char* names;
        const char* text;
    };
    static const Entry entries[] = {
        {"-h, --help", "Displays help on commandline options."},
        {"--help-all", "Displays help including Qt specific options."},
        {"-v, --version", "Displays version information."},
        {"--import-credentials <file>",
         "Stores the API client of <file> (the service's credentials.json) in the system's secret store, then exits."},
        {"--forget-credentials", "Removes the stored API client from the secret store, then exits."},
    };
    std::size_t width = 0;
    for (const Entry& entry : entries)
        width = std::max(width, std::string(entry.names).size());
    std::string text = "Usage: " + ProgramName(arguments) + " [options]\n"
                       "Lists the aircraft near a scatter point with their look angles and publishes the chosen "
                       "one.\n\nOptions:\n";
    for (const Entry& entry : entries) {
        std::string names = entry.names;
        names.resize(width, ' ');
        text += "  " + names + "  " + entry.text + "\n";
    }
    return text;
}

int Import(const std::string& path, const OptionOutput& output)
{
    const CredentialsRead read = ReadCredentialsFile(path);
    // A file that cannot be read or parsed leaves credentials empty, and the reader's problem text
    // says why; the store is not touched.
    if (!read.credentials) {
        output.err(Said(read.problem + "; nothing stored"));
        return 1;
    }
    const CredentialStore::Result result = CredentialStore::Save(*read.credentials);
    if (result.outcome != CredentialStore::Outcome::Done) {
        output.err(Said(result.message + "; nothing stored"));
        // Without a secret store, a hint at the one-run alternative follows the error.
        if (result.outcome == CredentialStore::Outcome::NoStore)
            output.err(Said("without a secret store, the account dialog (double-click the service panel) "
                            "can use the credentials for one run only"));
        return 1;
    }
    output.out(Said("stored the credentials of API client \"" + read.credentials->clientId +
                    "\" in the secret store; Avistrel signs in with them from its next start"));
    return 0;
}

int Forget(const OptionOutput& output)
{
    // Asked first: removing what is not there must read as nothing removed.
    const CredentialStore::Result stored = CredentialStore::Load();
    if (stored.outcome == CredentialStore::Outcome::NotFound) {
        output.out(Said("no credentials were stored; nothing to remove"));
        return 0;
    }
    // A missing store fails here with its own message; any other load outcome goes on to the
    // removal.
    if (stored.outcome == CredentialStore::Outcome::NoStore) {
        output.err(Said(stored.message));
        return 1;
    }
    const CredentialStore::Result removed = CredentialStore::Forget();
    switch (removed.outcome) {
    case CredentialStore::Outcome::Done: output.out(Said("removed the credentials from the secret store")); return 0;
    // The entry can be gone by the time of the removal; that still reads as nothing removed and
    // succeeds.
    case CredentialStore::Outcome::NotFound:
        output.out(Said("no credentials were stored; nothing to remove"));
        return 0;
    default: output.err(Said(removed.message)); return 1;
    }
}

// A handle that leads somewhere: a file, a pipe or a console.
bool Usable(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void Write(HANDLE handle, const std::string& text)
{
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Utf8(const wchar_t* text)
{
    // The first call only measures; with -1 as the length the count includes the terminating null,
    // so L"ab" needs 3 bytes, and the resize below drops the last.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // A count of 1 is an empty text and 0 a failed conversion; both give an empty string.
    if (length <= 1)
        return {};
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length - 1));
    return bytes;
}

} // namespace

std::optional<int> RunProgramOptions(const std::vector<std::string>& arguments, const OptionOutput& output)
{
    const OptionScan scan = ScanOptions(arguments);
    switch (scan.work) {
    case OptionScan::Work::Window: return std::nullopt;
    // The message and the exit code of a mistake come from the scan itself.
    case OptionScan::Work::Mistake: output.err(scan.message); return scan.exitCode;
    case OptionScan::Work::Version: output.out(std::string("Avistrel ") + AVISTREL_VERSION + "\n"); return 0;
    case OptionScan::Work::Help: output.out(HelpText(arguments)); return 0;
    case OptionScan::Work::Import: return Import(scan.path, output);
    case OptionScan::Work::Forget: return Forget(output);
    }
    // Reached only for a work value outside the cases above, which then starts the window.
    return std::nullopt;
}

std::optional<int> RunProgramOptions()
{
    std::vector<std::string> arguments;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.push_back(Utf8(wide[i]));
        LocalFree(wide);
    }
    // Scanned here once only so that starting the window leaves the standard handles and the
    // console untouched; the call below scans again.
    if (ScanOptions(arguments).work == OptionScan::Work::Window)
        return std::nullopt;

    // Redirected by whoever started us, the handles are used as they are;
    // otherwise the console we were started from, if any.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // Only when neither handle leads anywhere is the parent's console attached, and both outputs
    // then share its one handle.
    if (!Usable(out) && !Usable(err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
        err = out;
        // The C runtime's streams too, for whatever writes through them.
        FILE* reopened = nullptr;
        freopen_s(&reopened, "CONOUT$", "w", stdout);
        freopen_s(&reopened, "CONOUT$", "w", stderr);
    }
    std::string boxText;
    // When not even a console gave a usable handle, every text is gathered for the message box.
    bool toBox = !Usable(out) && !Usable(err);
    OptionOutput output;
    // Each stream falls back to the other when only one handle is usable; the lambdas refer to
    // these locals and are used only within the call below.
    output.out = [&](const std::string& text) {
        if (toBox)
            boxText += text;
        else
            Write(Usable(out) ? out : err, text);
    };
    output.err = [&](const std::string& text) {
        if (toBox)
            boxText += text;
        else
            Write(Usable(err) ? err : out, text);
    };
    const std::optional<int> code = RunProgramOptions(arguments, output);
    // The box's icon follows the exit code: information for 0 or no code, error otherwise.
    if (toBox && !boxText.empty())
        MessageBoxA(nullptr, boxText.c_str(), "Avistrel", MB_OK | (code.value_or(0) == 0 ? MB_ICONINFORMATION
                                                                                          : MB_ICONERROR));
    return code;
}
