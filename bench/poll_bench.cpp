// The work between curl's end and the follower: compaction, joining the
// output lines, the walk, the look angles and the track-list lines; over
// made-up answers of growing size, and over real captures of the service
// kept beside the repository (shared/realdata), when they are there.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fake_window.h"
#include "poll_answer.h"
#include "state_vectors.h"
#include "text_list.h"

namespace {

// Returns the number of track lines.
std::size_t ReadRepeatedly(benchmark::State& state, const TextList& output)
{
    FakeWindow window;
    Station station(window);
    station.state.QthLat = 46.0;
    station.state.QthLon = 11.0;
    station.state.QthAlt = 650;

    for (auto _ : state) {
        window.raw.clear();
        window.tracks.clear();
        ReadAnswer(station, output);
        benchmark::DoNotOptimize(window.tracks.data());
    }
    std::size_t bytes = 0;
    for (const std::string& line : output)
        bytes += line.size() + 1;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["answer_bytes"] = static_cast<double>(bytes);
    state.counters["vectors"] = static_cast<double>(window.raw.size() - 1);
    state.counters["listed"] = static_cast<double>(window.tracks.size());
    return window.tracks.size();
}

void BM_ReadAnswer(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const TextList output{AnswerJson(ManyVectors(count))};
    if (ReadRepeatedly(state, output) != count)
        state.SkipWithError("not every vector was listed");
}

BENCHMARK(BM_ReadAnswer)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A capture's lines as curl would print them: the file as saved, indented
// or not.
void BM_ReadCapture(benchmark::State& state, const TextList& output)
{
    if (ReadRepeatedly(state, output) == 0)
        state.SkipWithError("no aircraft listed");
}

// Each capture present becomes a benchmark; one that is missing is named
// and left out.
void RegisterCaptures()
{
    const std::filesystem::path folder = AVISTREL_REALDATA_DIR;
    for (const char* name : {"opensky-world-1.json", "opensky-world-2.json", "opensky-world-3.json"}) {
        std::ifstream file(folder / name, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "left out: no capture at %s\n", (folder / name).string().c_str());
            continue;
        }
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        benchmark::RegisterBenchmark((std::string("BM_ReadCapture/") + name).c_str(), BM_ReadCapture,
                                     SplitLines(text))
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterCaptures();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
