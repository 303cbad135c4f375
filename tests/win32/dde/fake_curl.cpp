// Stands in for curl.exe in the tests of the Windows program: prints one
// answer of the state-vector service and exits 0. The arguments it got go to
// curl_args.txt in the current folder, for the test to check: per call a
// line "call N" (the number of arguments), then each argument on a line.
#include <cstdio>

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

} // namespace

int main(int argc, char** argv)
{
    if (std::FILE* record = std::fopen("curl_args.txt", "ab")) {
        std::fprintf(record, "call %d\n", argc - 1);
        for (int i = 1; i < argc; ++i)
            std::fprintf(record, "%s\n", argv[i]);
        std::fclose(record);
    }
    std::printf("%s\n", kAnswer);
    return 0;
}
