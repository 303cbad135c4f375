// Stands in for curl.exe in the tests under wine: appends to the file named
// by AVISTREL_CURL_RECORD, per call, a line "call N" (the number of
// arguments), its whole command line as the system hands it over (UTF-8 of
// the wide text), then each argument as the C runtime split it (in the code
// page, after its conversion), one per line (curl_record.h reads them).
// Prints an empty answer of the state-vector service.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    char path[MAX_PATH];
    const DWORD size = GetEnvironmentVariableA("AVISTREL_CURL_RECORD", path, sizeof path);
    if (size == 0 || size >= sizeof path)
        return 2;
    std::FILE* record = std::fopen(path, "ab");
    if (record == nullptr)
        return 3;
    std::fprintf(record, "call %d\n%s\n", argc - 1, Utf8(GetCommandLineW()).c_str());
    for (int i = 1; i < argc; ++i)
        std::fprintf(record, "%s\n", argv[i]);
    std::fclose(record);
    std::printf("{\"time\":1700000005,\"states\":null}\n");
    return 0;
}
