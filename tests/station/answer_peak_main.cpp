// The memory a huge answer of the service takes to read, as the poll reads
// it: curl's output lines, an answer indented over lines (as a proxy or jq
// passes it on), through the feed's reading into the lists. The window here
// keeps no lines, so that what is measured is the reading's own copies.
//
// avistrel_answer_peak MEGABYTES [indented|compact] [LIMIT]: prints the
// answer's size and the most heap the reading held above the answer's lines
// (counted by this program's operator new), less the aircraft records it
// leaves and their vector's growth: the answer's copies. With LIMIT, exits 1
// when those pass LIMIT times the answer.
// "compact" sends the answer as the service does, on one line. Run under
// /usr/bin/time -v for the whole program's peak resident memory.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "fake_window.h"
#include "feed_poll.h"
#include "receiver_clock.h"
#include "test_station.h"

// Every heap byte the program holds, and the most it held.
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    const long long live = gLive += static_cast<long long>(malloc_usable_size(block));
    for (long long peak = gPeak; live > peak && !gPeak.compare_exchange_weak(peak, live);) {
    }
    return block;
}

void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    gLive -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

class NullWindow : public FakeWindow {
public:
    std::size_t rawLines = 0;
    std::size_t trackLines = 0;
    void AppendRawLine(const std::string&) override { ++rawLines; }
    void AppendTrackLine(const std::string&) override { ++trackLines; }
    void SetAircraft(const std::vector<AircraftRecord>&) override {}
};

// One state vector as jq prints it: each value on a line of its own.
void AppendVector(TextList& lines, int i)
{
    char icao[16];
    std::snprintf(icao, sizeof icao, "\"%06x\",", i & 0xffffff);
    const char* values[] = {icao, "\"SWR123  \",", "\"Switzerland\",", "1700000000,", "1700000004,",
                            "11.5,", "46.5,", "10000.0,", "false,", "230.1,", "45.2,", "0,", "null,",
                            "10050.0,", "\"1000\",", "false,", "0"};
    lines.emplace_back("    [");
    for (const char* value : values)
        lines.emplace_back(std::string("      ") + value);
    lines.emplace_back("    ],");
}

} // namespace

int main(int argc, char** argv)
{
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 200;
    const bool compact = argc > 2 && std::string(argv[2]) == "compact";
    const double limit = argc > 3 ? std::atof(argv[3]) : 0;
    RunResult fetch;
    fetch.outcome = RunOutcome::Exited;
    TextList& lines = fetch.output;
    lines = {"{", "  \"time\": 1700000004,", "  \"states\": ["};
    std::size_t bytes = 0;
    for (int i = 0; bytes < static_cast<std::size_t>(megabytes) * 1000 * 1000; ++i) {
        const std::size_t before = lines.size();
        AppendVector(lines, i);
        for (std::size_t k = before; k < lines.size(); ++k)
            bytes += lines[k].size() + 1;
    }
    lines.back() = "    ]";
    lines.emplace_back("  ]");
    lines.emplace_back("}");
    if (compact) {
        std::string line;
        line.reserve(bytes);
        for (std::string& part : lines) {
            const std::size_t start = part.find_first_not_of(' ');
            line.append(part, start == std::string::npos ? part.size() : start);
            std::string().swap(part);
        }
        TextList{}.swap(lines);
        lines.push_back(std::move(line));
        bytes = lines[0].size();
    }
    fetch.outputBytes = static_cast<std::int64_t>(bytes);

    NullWindow window;
    Station station(window);
    SetUpTestStation(station);
    station.state.QueryBase = "https://opensky-network.org/api/states/all?";
    ReceiverClock ages;
    const long long before = gLive;
    gPeak = before;
    ReadFeedAnswer(station, fetch, 1700000005.0, ages);
    // What stays is the product, the aircraft records; their vector held its
    // last half beside it while it grew. The rest is the answer's copies.
    const double held = static_cast<double>(gPeak - before);
    const double kept = static_cast<double>(gLive - before);
    const double growth = static_cast<double>(station.aircraft.capacity() / 2 * sizeof(AircraftRecord));
    const double answer = static_cast<double>(bytes);
    const double copies = held - kept - growth;
    std::printf("answer %.1f MB in %zu lines (%.1f MB of heap as lines); %zu raw lines, %zu listed; heap peak of "
                "the reading %.1f MB above the lines: the aircraft records %.1f MB and their last growth %.1f MB, "
                "the answer's copies %.1f MB = %.2f times the answer\n",
                answer / 1e6, lines.size(), static_cast<double>(before) / 1e6, window.rawLines, window.trackLines,
                held / 1e6, kept / 1e6, growth / 1e6, copies / 1e6, copies / answer);
    if (window.rawLines == 0 || window.trackLines == 0)
        return 1;
    return limit > 0 && copies > limit * answer ? 1 : 0;
}
