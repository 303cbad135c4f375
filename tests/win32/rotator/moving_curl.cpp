// Stands in for curl.exe in the rotator's scenario: one aircraft, reported a
// second ago, flying at 230 m/s close to the station, so that its look
// angles turn by about a degree a second and prediction has steering to do.
// Each call is counted in curl_calls.txt in the current folder; the start's
// `--version` is answered as a recent curl and not counted.
#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("curl 8.5.0 (x86_64-w64-mingw32) libcurl/8.5.0 Schannel\n");
        return 0;
    }
    if (std::FILE* record = std::fopen("curl_calls.txt", "ab")) {
        std::fprintf(record, "call %lld\n", static_cast<long long>(std::time(nullptr)));
        std::fclose(record);
    }
    const long long now = static_cast<long long>(std::time(nullptr));
    std::printf("{\"time\":%lld,\"states\":["
                "[\"3c6444\",\"DLH4AB  \",\"Germany\",%lld,%lld,11.0500,46.1000,10668.0,false,230.1,45.2,0,"
                "null,10972.8,\"1000\",false,0]]}\n",
                now, now - 1, now - 1);
    return 0;
}
