// The path's figures for a whole poll: 10,000 aircraft in a box of about 3
// degrees around the middle of a 700 km path, at 8 to 12 km, most with their
// motion and many in common view. Also one point's offset from the path
// alone, and the setting up of the path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "look_angles.h"
#include "observer_frame.h"
#include "path_figures.h"
#include "path_watch.h"

namespace {

// About 700 km from the Alps to the north-west of France.
constexpr TGeoPos kOwn{46.0, 11.0, 650.0};
constexpr TGeoPos kDx{49.3, 2.6, 120.0};
constexpr double kFrequencyHz = 144.3e6;
constexpr std::size_t kAircraft = 10000;

PathLine Line()
{
    PathRefusal why = PathRefusal::None;
    return *PathLine::Between(kOwn, kDx, why);
}

std::vector<AircraftRecord> Poll()
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> lat(47.65 - 1.5, 47.65 + 1.5);
    std::uniform_real_distribution<double> lon(6.8 - 2.2, 6.8 + 2.2);
    std::uniform_real_distribution<double> height(8000, 12000);
    std::uniform_real_distribution<double> speed(150, 260);
    std::uniform_real_distribution<double> track(0, 360);
    std::uniform_real_distribution<double> climb(-10, 10);
    std::uniform_real_distribution<double> share(0, 1);
    const ObserverFrame own(kOwn.lat, kOwn.lon, kOwn.height);
    std::vector<AircraftRecord> poll(kAircraft);
    for (std::size_t i = 0; i < kAircraft; ++i) {
        AircraftRecord& a = poll[i];
        a.number = static_cast<std::int32_t>(i + 1);
        a.latitude = lat(random);
        a.longitude = lon(random);
        a.altitude = height(random);
        const TLookAngles look = own.LookAt(a.latitude, a.longitude, a.altitude);
        a.azimuth = look.azimuth;
        a.elevation = look.elevation;
        a.distance = look.distance;
        // One in ten sends no motion; of the rest, a third no vertical rate.
        if (share(random) < 0.9) {
            a.groundSpeed = speed(random);
            a.track = track(random);
            if (share(random) < 0.67)
                a.verticalRate = climb(random);
        }
    }
    return poll;
}

// A horizon of rolling hills, one point every tenth of a degree, from about
// 0.6 degrees below the lowest elevation that counts to 0.8 above it: it
// hides some of the aircraft seen without it and cuts the time in common
// view of many more.
std::vector<HorizonPoint> Hills(double minElevation, double phase)
{
    std::vector<HorizonPoint> points;
    for (int i = 0; i < 3600; ++i) {
        const double x = i * std::numbers::pi / 1800.0;
        points.push_back({i / 10.0, minElevation + 0.1 + 0.4 * std::sin(3 * x + phase) + 0.2 * std::sin(11 * x) +
                                        0.1 * std::sin(47 * x + phase)});
    }
    return points;
}

// The same, written to a file for the watch to read.
std::string HillsFile(const char* name, double minElevation, double phase)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream out(path);
    out << "azimuth elevation\n";
    for (const HorizonPoint& p : Hills(minElevation, phase))
        out << p.azimuth << ' ' << p.elevation << '\n';
    return path.string();
}

// The argument: the lowest elevation that counts, in tenths of a degree. At
// 0 the two ends share only the middle of the box; at -1 degree (stations on
// hills) most of it, and every one of those has its common view worked out.
// The second: 1 with the hills below at both ends, 2 with them and k = 4/3.
void BM_PathFiguresPoll(benchmark::State& state)
{
    const double minElevation = static_cast<double>(state.range(0)) / 10;
    PathSight sight;
    if (state.range(1) >= 1)
        sight = PathSight{std::make_shared<const HorizonProfile>(Hills(minElevation, 0.0)),
                          std::make_shared<const HorizonProfile>(Hills(minElevation, 2.0)),
                          state.range(1) == 2 ? 4.0 / 3.0 : 1.0};
    const PathGeometry geometry(Line(), kOwn, kDx, minElevation, kFrequencyHz, sight);
    const std::vector<AircraftRecord> poll = Poll();
    std::size_t both = 0, ahead = 0;
    for (const AircraftRecord& a : poll) {
        const PathFigures f = geometry.FiguresOf(a);
        both += f.seenFromBoth;
        ahead += f.crossing == Crossing::Ahead;
    }
    for (auto _ : state) {
        for (const AircraftRecord& a : poll)
            benchmark::DoNotOptimize(geometry.FiguresOf(a));
    }
    state.counters["aircraft"] = static_cast<double>(poll.size());
    state.counters["seen_from_both"] = static_cast<double>(both);
    state.counters["crossing_ahead"] = static_cast<double>(ahead);
}
BENCHMARK(BM_PathFiguresPoll)
    ->ArgNames({"min_el_tenths", "horizons"})
    ->Args({0, 0})
    ->Args({-10, 0})
    ->Args({0, 1})
    ->Args({-10, 1})
    ->Args({0, 2})
    ->Args({-10, 2})
    ->Unit(benchmark::kMillisecond);

// What a poll costs the window: every aircraft's figures, on both cores, and
// the ranking, measured as time on the clock. The DX is JN19HH, whose centre
// lies 1.5 km from the DX above. The second argument: 1 with a 3,600-point
// horizon at each end, 0 without; 2 with them and k = 4/3, which also
// admits more aircraft. The third: the link budget on, ranked by margin
// (1), or off (0, a power that cannot be used).
void BM_PathWatchUpdate(benchmark::State& state)
{
    StationState own;
    own.QthLat = kOwn.lat;
    own.QthLon = kOwn.lon;
    own.QthAlt = kOwn.height;
    PathWatch watch;
    const std::string minElevation = state.range(0) == 0 ? "0.0" : "-1.0";
    PathSettings settings{"JN19HH", "120", minElevation, "144.300", "0"};
    if (state.range(1) >= 1) {
        if (state.range(1) == 2)
            settings.refraction = "4/3";
        const double lowest = static_cast<double>(state.range(0)) / 10.0;
        settings.horizon = HillsFile("avistrel-bench-own.hrz", lowest, 0.0);
        settings.dxHorizon = HillsFile("avistrel-bench-dx.hrz", lowest, 2.0);
    }
    watch.Configure(settings);
    BudgetSettings budget;
    budget.pathRank = "margin";
    if (state.range(2) == 0)
        budget.txPowerW = "";
    watch.ConfigureBudget(budget);
    std::vector<AircraftRecord> poll = Poll();
    // A size class for most, as receivers send it.
    for (AircraftRecord& a : poll)
        a.category = static_cast<EmitterCategory>(a.number % 7);
    watch.Update(own, poll, 0);
    for (auto _ : state) {
        watch.Update(own, poll, 0);
        benchmark::DoNotOptimize(watch.Ranked().data());
    }
    if (watch.BudgetOn() != (state.range(2) == 1))
        state.SkipWithError("the budget is not as asked");
    state.counters["aircraft"] = static_cast<double>(watch.Rows().size());
    state.counters["seen_from_both"] = static_cast<double>(watch.Ranked().size());
}
BENCHMARK(BM_PathWatchUpdate)
    ->ArgNames({"min_el_tenths", "horizons", "budget"})
    ->Args({0, 0, 0})
    ->Args({-10, 0, 0})
    ->Args({0, 1, 0})
    ->Args({-10, 1, 0})
    ->Args({0, 2, 0})
    ->Args({-10, 2, 0})
    ->Args({0, 0, 1})
    ->Args({-10, 0, 1})
    ->Args({0, 1, 1})
    ->Args({-10, 1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_PathOffsetOf(benchmark::State& state)
{
    const PathLine line = Line();
    const std::vector<AircraftRecord> poll = Poll();
    std::size_t i = 0;
    for (auto _ : state) {
        const AircraftRecord& a = poll[i];
        benchmark::DoNotOptimize(line.OffsetOf(a.latitude, a.longitude));
        i = (i + 1) % poll.size();
    }
}
BENCHMARK(BM_PathOffsetOf)->Unit(benchmark::kNanosecond);

void BM_PathBetween(benchmark::State& state)
{
    for (auto _ : state) {
        PathRefusal why = PathRefusal::None;
        benchmark::DoNotOptimize(PathLine::Between(kOwn, kDx, why));
    }
}
BENCHMARK(BM_PathBetween)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
