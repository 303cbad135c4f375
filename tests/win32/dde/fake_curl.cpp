// Stands in for curl.exe in the tests of the Windows program: prints one
// answer of the state-vector service and exits 0. The arguments it got go to
// curl_args.txt in the current folder, for the test to check: per call a
// line "call N" (the number of arguments), then each argument on a line.
// With AVISTREL_FAKE_CURL_VERSION set it is a curl from before 7.63:
// `--version` prints that version as curl's first line does, and a
// --write-out text goes to standard output after the answer, as such a curl
// writes it (no %{stderr}, %{exitcode} nor %header{...}).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Two aircraft in the box around jn56tr (46.73 N, 11.63 E), one line as the
// service sends it.
constexpr const char* kAnswer =
    "{\"time\":1700000005,\"states\":["
    "[\"3c6444\",\"DLH4AB  \",\"Germany\",1700000000,1700000004,11.5000,46.9000,10668.0,false,230.1,45.2,0,"
    "null,10972.8,\"1000\",false,0],"
    "[\"4b1815\",\"SWR123  \",\"Switzerland\",1700000000,1700000004,11.8000,46.5000,8839.2,false,210.5,-3.1,0,"
    "null,9144.0,\"1000\",false,0]"
    "]}";

// --write-out as curl 7.55 renders it: \n and \t, %{http_code} and
// %{num_redirects}; a variable it does not know is dropped with a warning,
// and "%header{" is no variable to it.
std::string OldWriteOut(const std::string& format)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\\' && i + 1 < format.size() && (format[i + 1] == 'n' || format[i + 1] == 't')) {
            out += format[++i] == 'n' ? '\n' : '\t';
        } else if (format.compare(i, 2, "%{") == 0 && format.find('}', i) != std::string::npos) {
            const std::size_t end = format.find('}', i);
            const std::string name = format.substr(i + 2, end - i - 2);
            if (name == "http_code")
                out += "200";
            else if (name == "num_redirects")
                out += "0";
            else
                std::fprintf(stderr, "curl: unknown --write-out variable: '%s'\n", name.c_str());
            i = end;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const char* version = std::getenv("AVISTREL_FAKE_CURL_VERSION");
    if (version != nullptr && *version != '\0' && argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("curl %s (x86_64-pc-win32) libcurl/%s Schannel WinIDN\n", version, version);
        std::printf("Protocols: dict file ftp ftps http https imap imaps pop3 pop3s smtp smtps telnet tftp\n");
        return 0;
    }
    if (std::FILE* record = std::fopen("curl_args.txt", "ab")) {
        std::fprintf(record, "call %d\n", argc - 1);
        for (int i = 1; i < argc; ++i)
            std::fprintf(record, "%s\n", argv[i]);
        std::fclose(record);
    }
    std::printf("%s\n", kAnswer);
    for (int i = 1; version != nullptr && *version != '\0' && i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-out") == 0)
            std::fputs(OldWriteOut(argv[i + 1]).c_str(), stdout);
    }
    return 0;
}
