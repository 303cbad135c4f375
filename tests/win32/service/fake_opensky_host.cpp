// The loopback fake service as a native process of its own, for the
// Windows program's tests under wine (wine programs reach the host's
// loopback). Runs one service per scenario and writes their addresses,
// one line each ("name states-base token-url"), to the file named by its
// argument. When its standard input ends, it prints each service's counts
// ("name tokens N states M refused R") and exits.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "fake_opensky.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ADDRESS-FILE\n", argv[0]);
        return 2;
    }
    FakeOpenSky renewal;
    renewal.AddClient("field-day-client", "Zq8-secret-on-standard-input");
    renewal.SetBody("{\"time\":1700000005,\"states\":[[\"4b1815\",\"SWR123  \",\"Switzerland\",1700000000,"
                    "1700000004,11.5,46.5,9800.0,false,210.5,-3.1,0,null,10000.0,\"1000\",false,0]]}");
    FakeOpenSky quota;
    quota.SetCredits(0, 0);
    quota.SetRetryAfter(600);
    FakeOpenSky down;
    down.SetDown(true);
    // Beside a receiver: one query's credits, then a 429.
    FakeOpenSky both;
    both.SetCredits(1, 0);
    both.SetRetryAfter(600);
    both.SetBody("{\"time\":1700000005,\"states\":[[\"4b1815\",\"SWR123  \",\"Switzerland\",1700000000,"
                 "1700000004,11.5,46.5,9800.0,false,210.5,-3.1,0,null,10000.0,\"1000\",false,0]]}");

    const struct {
        const char* name;
        FakeOpenSky& service;
    } services[] = {{"renewal", renewal}, {"quota", quota}, {"down", down}, {"both", both}};
    {
        const std::string partial = std::string(argv[1]) + ".partial";
        std::ofstream file(partial);
        for (const auto& [name, service] : services)
            file << name << ' ' << service.StatesBase() << ' ' << service.TokenUrl() << '\n';
        file.close();
        // Whole or not at all for the reader.
        std::rename(partial.c_str(), argv[1]);
    }
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const auto& [name, service] : services)
        std::printf("%s tokens %d states %d refused %d\n", name, service.TokenRequests(), service.StatesRequests(),
                    service.RefusedTokens());
    return 0;
}
