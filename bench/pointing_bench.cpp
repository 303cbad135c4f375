// How far the antenna points from a crossing aircraft, with prediction on
// and off. A simulated aircraft flies a straight line (a geodesic) at
// 250 m/s and 10,000 m, crossing the line of sight 100 km east of the
// station half-way through. The state-vector service (loopback, real curl)
// answers every 10 s with the aircraft as it was 5 s earlier; a scripted
// rotctld records every command. Each simulated second the antenna's target
// (the last command received) is compared with the true look angles of that
// moment, for 3 minutes. The time is the station's injected clock, so the
// run takes seconds, not minutes; the figures are counters, not timings.
//
// The true path is integrated here from the geodesic equations on the WGS 84
// ellipsoid, independently of the prediction's own arithmetic.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "aim_predictor.h"
#include "aim_rules.h"
#include "fake_rotctld.h"
#include "fake_window.h"
#include "http_fixture.h"
#include "look_angles.h"
#include "poll.h"
#include "rotator_client.h"
#include "predict_settings.h"
#include "rotator_options.h"
#include "rotctld_protocol.h"

namespace {

constexpr double kObserverLat = 46.0;
constexpr double kObserverLon = 11.0;
constexpr double kObserverHeight = 650.0;
constexpr double kSpeed = 250.0;     // m/s
constexpr double kHeight = 10000.0;  // m
constexpr double kCrossingKm = 100.0;
constexpr int kRunSeconds = 180;
constexpr int kLeadIn = 10;          // a first poll before the measured run
constexpr int kPollSeconds = 10;
constexpr int kDataAge = 5;
constexpr double kEpoch = 1'765'000'000.0;

struct PathPoint {
    double lat, lon, azimuth; // degrees; azimuth: the geodesic's heading
};

// One step of a geodesic at height `h` (radii of curvature raised by it).
void GeodesicStep(double& lat, double& lon, double& az, double ds)
{
    auto rates = [](double p, double a, double out[3]) {
        const double e2 = wgs84::kEccentricitySquared;
        const double w2 = 1.0 - e2 * std::sin(p) * std::sin(p);
        const double n = wgs84::kEquatorialRadius / std::sqrt(w2) + kHeight;
        const double m = wgs84::kEquatorialRadius * (1.0 - e2) / (w2 * std::sqrt(w2)) + kHeight;
        out[0] = std::cos(a) / m;
        out[1] = std::sin(a) / (n * std::cos(p));
        out[2] = std::sin(a) * std::tan(p) / n;
    };
    double k1[3], k2[3], k3[3], k4[3];
    rates(lat, az, k1);
    rates(lat + ds / 2 * k1[0], az + ds / 2 * k1[2], k2);
    rates(lat + ds / 2 * k2[0], az + ds / 2 * k2[2], k3);
    rates(lat + ds * k3[0], az + ds * k3[2], k4);
    lat += ds / 6 * (k1[0] + 2 * k2[0] + 2 * k3[0] + k4[0]);
    lon += ds / 6 * (k1[1] + 2 * k2[1] + 2 * k3[1] + k4[1]);
    az += ds / 6 * (k1[2] + 2 * k2[2] + 2 * k3[2] + k4[2]);
}

// The aircraft's position at each whole second 0..seconds, crossing the
// station's east at the middle second, flying north.
std::vector<PathPoint> TruePath(int seconds)
{
    constexpr int kSubSteps = 50;
    // The crossing point: due east of the station (a geodesic east, 100 km).
    double lat = DegToRad(kObserverLat), lon = DegToRad(kObserverLon), az = DegToRad(90.0);
    for (int i = 0; i < 1000; ++i)
        GeodesicStep(lat, lon, az, kCrossingKm * 1000.0 / 1000);
    // The aircraft heads north across that line; go back half the run.
    az = DegToRad(180.0);
    for (int i = 0; i < seconds / 2 * kSubSteps; ++i)
        GeodesicStep(lat, lon, az, kSpeed / kSubSteps);
    az += std::numbers::pi;
    std::vector<PathPoint> path;
    for (int t = 0; t <= seconds; ++t) {
        path.push_back({RadToDeg(lat), RadToDeg(lon), std::fmod(RadToDeg(az) + 720.0, 360.0)});
        for (int i = 0; i < kSubSteps; ++i)
            GeodesicStep(lat, lon, az, kSpeed / kSubSteps);
    }
    return path;
}

// The service's answer at `now` for the position of second `t`, with the
// precision it sends: 4 decimals of position, 2 of speed and track.
std::string Answer(const PathPoint& p, double now, double positionTime)
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "{\"time\":%.0f,\"states\":[[\"4b1899\",\"SIM250  \",\"Switzerland\",%.0f,%.0f,%.4f,%.4f,"
                  "%.1f,false,%.2f,%.2f,0,null,%.1f,\"1000\",false,0]]}",
                  now, positionTime, now, p.lon, p.lat, kHeight - 250, kSpeed, p.azimuth, kHeight);
    return text;
}

struct Errors {
    double largest = 0;
    double sum = 0;
    int count = 0;
    void Add(double e)
    {
        largest = std::max(largest, e);
        sum += e;
        ++count;
    }
    double Mean() const { return count ? sum / count : 0; }
};

// The angle between two directions given as azimuth and elevation.
double Separation(double az1, double el1, double az2, double el2)
{
    const double a1 = DegToRad(az1), e1 = DegToRad(el1), a2 = DegToRad(az2), e2 = DegToRad(el2);
    const double c = std::sin(e1) * std::sin(e2) + std::cos(e1) * std::cos(e2) * std::cos(a1 - a2);
    return RadToDeg(std::acos(std::clamp(c, -1.0, 1.0)));
}

void BM_PointingError(benchmark::State& state)
{
    const bool predict = state.range(0) != 0;
    const std::string step = state.range(1) == 10 ? "1.0" : "0.1";
    const int total = kLeadIn + kRunSeconds;
    const std::vector<PathPoint> path = TruePath(total + kPollSeconds);

    HttpFixture server;
    FakeRotctld daemon;
    if (!daemon.Listen()) {
        state.SkipWithError("the scripted rotctld did not listen");
        return;
    }
    FakeWindow window;
    Station station(window);
    StationState& st = station.state;
    st.QthLat = kObserverLat;
    st.QthLon = kObserverLon;
    st.QthAlt = kObserverHeight;
    st.ScatterLat = 46.0;
    st.ScatterLon = 12.3;
    st.ScatterRadius = 0.7;
    st.QueryBase = server.BaseUrl() + "/api/states/all?";
    st.Running = true;
    st.TrackNr = 1;
    st.TrackCall = "SIM250";
    StorePredictSettings(station.settings, {predict ? "1" : "0", "30"});
    double now = kEpoch;
    station.clock = [&now] {
        return ServiceTime::Moved(
            WallTime(std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(now))));
    };

    RotatorClient::Timing timing;
    timing.pollMs = 60000; // position reads only add noise to the record
    RotatorClient client(timing);
    AimPredictor predictor(station, client);
    station.publicationListener = &predictor.steering();
    client.Configure(ReadRotatorOptions(RotatorSettings{daemon.Address(), "0", step, {}}));
    if (!QTest::qWaitFor([&] { return client.state() == RotatorClient::State::Ready; }, 5000)) {
        state.SkipWithError(client.FullText().c_str());
        return;
    }

    Errors pointing, commands;
    for (auto _ : state) {
        for (int t = 0; t < total; ++t) {
            now = kEpoch + t;
            const std::size_t before = daemon.Targets().size();
            if (t % kPollSeconds == 0) {
                const int seen = std::max(t - kDataAge, 0);
                server.Serve("/api/states/all", {Answer(path[seen], now, kEpoch + seen)});
                OpenSkyTimerTimer(station);
            } else {
                predictor.Tick();
            }
            // Until the daemon has what the client means to send: nothing new
            // when the step rule or the lack of prediction holds it back.
            (void)QTest::qWaitFor(
                [&] {
                    const std::optional<Aim> meant = client.Commanded();
                    const std::vector<std::string> sent = daemon.Targets();
                    return daemon.owed == 0 && (!meant || (!sent.empty() && sent.back() + "\n" ==
                                                           SetPositionCommand(meant->azimuth, meant->elevation)));
                },
                2000);
            const std::vector<std::string> targets = daemon.Targets();
            if (t < kLeadIn || targets.empty())
                continue;
            const TLookAngles truth = LookAngleValues(kObserverLat, kObserverLon, kObserverHeight, path[t].lat,
                                                      path[t].lon, kHeight);
            double az = 0, el = 0;
            std::sscanf(targets.back().c_str(), "P %lf %lf", &az, &el);
            const double error = Separation(az, el, truth.azimuth, truth.elevation);
            pointing.Add(error);
            if (targets.size() > before)
                commands.Add(error);
        }
    }
    state.counters["largest_deg"] = pointing.largest;
    state.counters["mean_deg"] = pointing.Mean();
    state.counters["seconds"] = pointing.count;
    state.counters["commands"] = commands.count;
    state.counters["cmd_largest_deg"] = commands.largest;
    state.counters["cmd_mean_deg"] = commands.Mean();
}
// Arguments: prediction on (1) or off (0); RotStep in tenths of a degree.
BENCHMARK(BM_PointingError)
    ->ArgNames({"predict", "step_tenths"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 10})
    ->Args({0, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
