// The real window filled by polls of many aircraft: the whole poll as a
// timer tick runs it (curl against a loopback server, the 100 ms wait, the
// walk, the follower, the widgets), and the window's own share of it.
#include <benchmark/benchmark.h>


#include "poll_answer.h"
#include "polling_control.h"
#include "track_follower.h"
#include "window_session.h"

namespace {

constexpr double kLargeRadius = 20.0;

void Prepare(WindowSession& session)
{
    session.state().ScatterRadius = kLargeRadius;
    session.state().TrackNr = 3;
    session.state().TrackCall = "AVS2";
}

// A timer tick: fetch, wait, walk, follow, and both lists shown.
void BM_PollFillsTheWindow(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    HttpFixture server;
    server.Serve(kStatesPath, {AnswerJson(ManyVectors(count))});
    WindowSession session(SettingsFor(server));
    Prepare(session);
    for (auto _ : state) {
        RunPoll(session.form->station());
        session.form->ShowLists();
    }
    if (session.Child<TextListView>("Memo2")->blockCount() != static_cast<int>(count))
        state.SkipWithError("the track list does not show every aircraft");
    if (session.Published().rfind("AVS2/", 0) != 0)
        state.SkipWithError("the chosen track was not published");
}
BENCHMARK(BM_PollFillsTheWindow)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same poll without the fetch and its fixed wait: what reading the
// answer into the window and showing it costs.
void BM_AnswerIntoTheWindow(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const TextList output{AnswerJson(ManyVectors(count))};
    WindowSession session;
    Prepare(session);
    Station& station = session.form->station();
    for (auto _ : state) {
        station.window.SetRawText("query");
        station.window.ClearTrackList();
        ReadAnswer(station, output);
        FollowTrack(station);
        session.form->ShowLists();
    }
    if (session.Child<TextListView>("Memo2")->blockCount() != static_cast<int>(count))
        state.SkipWithError("the track list does not show every aircraft");
}
BENCHMARK(BM_AnswerIntoTheWindow)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// Only the widgets: lines the station already holds, shown in one go.
void BM_ShowLists(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const TextList output{AnswerJson(ManyVectors(count))};
    WindowSession session;
    Prepare(session);
    Station& station = session.form->station();
    ReadAnswer(station, output);
    const auto raw = station.window.RawLines();
    const auto tracks = station.window.TrackLines();
    for (auto _ : state) {
        state.PauseTiming();
        station.window.SetRawText("query");
        station.window.ClearTrackList();
        for (const auto& line : raw)
            station.window.AppendRawLine(line);
        for (const auto& line : tracks)
            station.window.AppendTrackLine(line);
        state.ResumeTiming();
        session.form->ShowLists();
    }
}
BENCHMARK(BM_ShowLists)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
