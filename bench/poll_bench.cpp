// The work between curl's end and the follower: joining the output lines,
// the walk, the look angles and the track-list lines.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "poll_answer.h"
#include "state_vectors.h"
#include "text_list.h"
#include "window_port.h"

namespace {

// Keeps the two lists as a real window would; everything else is ignored.
class ListWindow : public WindowPort {
public:
    std::vector<std::string> raw;
    std::vector<std::string> tracks;

    void SetRawText(const std::string& text) override { raw = SplitLines(text); }
    void AppendRawLine(const std::string& line) override { raw.push_back(line); }
    std::vector<std::string> RawLines() const override { return raw; }
    void ClearTrackList() override { tracks.clear(); }
    void AppendTrackLine(const std::string& line) override { tracks.push_back(line); }
    std::vector<std::string> TrackLines() const override { return tracks; }
    void SetStatusText(int, const std::string&) override {}
    std::string FieldText(Field) const override { return {}; }
    void SetFieldText(Field, const std::string&) override {}
    void SetFieldHint(Field, const std::string&) override {}
    void SetInputsEnabled(bool) override {}
    void FocusField(Field) override {}
    void SetCaption(const std::string&) override {}
    void SetRawListHint(const std::string&) override {}
    void SetTimerEnabled(bool) override {}
    void SetDdeItemText(const std::string&) override {}
};

void BM_ReadAnswer(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const TextList output{AnswerJson(ManyVectors(count))};
    ListWindow window;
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
