// Reading a receiver's aircraft.json: the reader alone, and the poll's whole
// reading step into the lists and records.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include <string>

#include "answer_text.h"
#include "fake_window.h"
#include "feed_poll.h"
#include "readsb_answers.h"
#include "receiver_answer.h"
#include "test_receiver_view.h"
#include "test_station.h"
#include "text_list.h"

namespace {

constexpr double kNow = 1765000000.0;

// Every aircraft inside the box, so each one is listed.
void BM_ReadReceiverAnswer(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string answer = JoinAnswerLines(SplitLines(ReadsbAnswer(kNow, ManyReadsbAircraft(count))));
    const ReceiverView view = TestReceiverView();
    std::size_t listed = 0;
    for (auto _ : state) {
        const ReceiverReading reading = ReadReceiverAnswer(answer, view, kNow + 0.5);
        listed = reading.listed.size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != count)
        state.SkipWithError("not every aircraft was listed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
}

BENCHMARK(BM_ReadReceiverAnswer)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same answer with every aircraft outside the box: reading and checking
// only, no look angles and no texts.
void BM_ReadReceiverAnswerNoneInBox(benchmark::State& state)
{
    const std::string answer = JoinAnswerLines(SplitLines(ReadsbAnswer(kNow, ManyReadsbAircraft(10000))));
    ReceiverView view = TestReceiverView();
    view.scatterLat = -46.7;
    for (auto _ : state) {
        const ReceiverReading reading = ReadReceiverAnswer(answer, view, kNow + 0.5);
        if (reading.total != 10000 || !reading.listed.empty())
            state.SkipWithError("read wrongly");
    }
}

BENCHMARK(BM_ReadReceiverAnswerNoneInBox)->Unit(benchmark::kMillisecond);

// From curl's output lines to both lists, the records and the panel.
void BM_ReadFeedAnswer(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    RunResult fetch;
    fetch.outcome = RunOutcome::Exited;
    fetch.output = SplitLines(ReadsbAnswer(now, ManyReadsbAircraft(count)));
    FakeWindow window;
    Station station(window);
    SetUpTestStation(station);
    station.state.QueryBase = "file:///run/readsb/aircraft.json";
    ReceiverClock ages;

    for (auto _ : state) {
        window.raw.clear();
        window.tracks.clear();
        ReadFeedAnswer(station, fetch, now + 0.5, ages);
        benchmark::DoNotOptimize(window.tracks.data());
    }
    if (window.tracks.size() != count)
        state.SkipWithError("not every aircraft was listed");
}

BENCHMARK(BM_ReadFeedAnswer)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
