// The work between curl's end and the follower: joining the output lines,
// the walk, the look angles and the track-list lines.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "poll_answer.h"
#include "state_vectors.h"
#include "text_list.h"
#include "fake_window.h"

namespace {

void BM_ReadAnswer(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const TextList output{AnswerJson(ManyVectors(count))};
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
    if (window.tracks.size() != count)
        state.SkipWithError("not every vector was listed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output[0].size()));
    state.counters["answer_bytes"] = static_cast<double>(output[0].size());
}

BENCHMARK(BM_ReadAnswer)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
