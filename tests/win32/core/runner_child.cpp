// A child for the Win32 runner's tests: what it does is named by its first
// argument.
//   args              each further argument as the hex of its UTF-8 bytes
//   lines             "a", CR LF, "b" on stdout; "e1", LF, "e2", CR on stderr
//   exit N            ends with status N
//   sleep MS          sleeps, then ends with 0
//   flood N           writes N bytes of 'x' to stdout
//   errors N          writes N lines of 1023 'e' to stderr
//   echo              copies standard input to stdout
//   crash             dies of an access violation
//   family FILE       starts a grandchild (sleep 60000) holding the pipes,
//                     writes its process id into FILE, then sleeps
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

void Write(DWORD which, const std::string& bytes)
{
    const HANDLE handle = GetStdHandle(which);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr))
            ExitProcess(90);
        done += written;
    }
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

int Family(const std::vector<std::string>& args)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep 60000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        return 91;
    const std::string id = std::to_string(started.dwProcessId);
    const HANDLE file = CreateFileA(args.at(2).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
    CloseHandle(file);
    Sleep(60000);
    return 0;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    if (args.size() < 2)
        return 99;
    const std::string& what = args[1];
    if (what == "args") {
        for (std::size_t i = 2; i < args.size(); ++i)
            Write(STD_OUTPUT_HANDLE, Hex(args[i]) + "\n");
        return 0;
    }
    if (what == "lines") {
        Write(STD_OUTPUT_HANDLE, "a\r\nb");
        Write(STD_ERROR_HANDLE, "e1\ne2\r");
        return 0;
    }
    if (what == "exit")
        return std::atoi(args.at(2).c_str());
    if (what == "sleep") {
        Sleep(static_cast<DWORD>(std::atoi(args.at(2).c_str())));
        return 0;
    }
    if (what == "flood") {
        const long long total = std::atoll(args.at(2).c_str());
        const std::string chunk(4096, 'x');
        for (long long done = 0; done < total; done += static_cast<long long>(chunk.size()))
            Write(STD_OUTPUT_HANDLE, chunk.substr(0, static_cast<std::size_t>(std::min<long long>(4096, total - done))));
        return 0;
    }
    if (what == "errors") {
        const std::string line = std::string(1023, 'e') + "\n";
        for (int i = std::atoi(args.at(2).c_str()); i > 0; --i)
            Write(STD_ERROR_HANDLE, line);
        return 0;
    }
    if (what == "echo") {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0)
            Write(STD_OUTPUT_HANDLE, std::string(buffer, got));
        return 0;
    }
    if (what == "crash") {
        // Ends the process with the exception's code, as Windows does for an
        // unhandled one once error reporting is done, and without wine's
        // debugger.
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
        *static_cast<volatile int*>(nullptr) = 1;
        return 0;
    }
    if (what == "family")
        return Family(args);
    return 98;
}
