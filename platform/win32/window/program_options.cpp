#include "program_options.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "credential_store.h"
#include "credentials.h"

namespace {

constexpr const char* kImport = "--import-credentials";
constexpr const char* kForget = "--forget-credentials";

bool AsksForCommandLineWork(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help" || argument == "--help-all" || argument == "-v" ||
            argument == "--version" || argument == kForget || argument.rfind(kImport, 0) == 0)
            return true;
    }
    return false;
}

std::string Said(const std::string& text) { return "Avistrel: " + text + "\n"; }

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
    if (!read.credentials) {
        output.err(Said(read.problem + "; nothing stored"));
        return 1;
    }
    const CredentialStore::Result result = CredentialStore::Save(*read.credentials);
    if (result.outcome != CredentialStore::Outcome::Done) {
        output.err(Said(result.message + "; nothing stored"));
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
    if (stored.outcome == CredentialStore::Outcome::NoStore) {
        output.err(Said(stored.message));
        return 1;
    }
    const CredentialStore::Result removed = CredentialStore::Forget();
    switch (removed.outcome) {
    case CredentialStore::Outcome::Done: output.out(Said("removed the credentials from the secret store")); return 0;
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
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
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
    if (!AsksForCommandLineWork(arguments))
        return std::nullopt;
    bool import = false;
    bool forget = false;
    bool help = false;
    bool version = false;
    std::string path;
    // A mistake anywhere is reported before any help, as on Linux; then the
    // version, then the help.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "-h" || argument == "--help" || argument == "--help-all") {
            help = true;
        } else if (argument == "-v" || argument == "--version") {
            version = true;
        } else if (argument == kForget) {
            forget = true;
        } else if (argument == kImport) {
            if (i + 1 >= arguments.size()) {
                output.err("Missing value after '" + argument + "'.\n");
                return 1;
            }
            import = true;
            path = arguments[++i];
        } else if (argument.rfind(std::string(kImport) + "=", 0) == 0) {
            import = true;
            path = argument.substr(std::string(kImport).size() + 1);
        } else if (argument == "--") {
            break; // the rest are no options
        } else if (argument.size() < 2 || argument[0] != '-') {
            continue; // a plain word: nobody asks for one, nobody minds it
        } else {
            output.err("Unknown option '" + argument.substr(argument.find_first_not_of('-')) + "'.\n");
            return 1;
        }
    }
    if (version) {
        output.out(std::string("Avistrel ") + AVISTREL_VERSION + "\n");
        return 0;
    }
    if (help) {
        output.out(HelpText(arguments));
        return 0;
    }
    if (import && forget) {
        output.err(Said("--import-credentials and --forget-credentials exclude each other"));
        return 2;
    }
    if (import)
        return Import(path, output);
    return Forget(output);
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
    if (!AsksForCommandLineWork(arguments))
        return std::nullopt;

    // Redirected by whoever started us, the handles are used as they are;
    // otherwise the console we were started from, if any.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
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
    bool toBox = !Usable(out) && !Usable(err);
    OptionOutput output;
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
    if (toBox && !boxText.empty())
        MessageBoxA(nullptr, boxText.c_str(), "Avistrel", MB_OK | (code.value_or(0) == 0 ? MB_ICONINFORMATION
                                                                                          : MB_ICONERROR));
    return code;
}
