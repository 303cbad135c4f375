// The sky view redrawn with many aircraft: a repaint (the cached background
// and the markers), and a poll's update (new aircraft, then the repaint).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "sky_view.h"

namespace {

std::vector<SkyAircraft> Crowd(int count)
{
    std::vector<SkyAircraft> crowd;
    for (int i = 0; i < count; ++i) {
        SkyAircraft a;
        a.number = i + 1;
        a.callSign = QStringLiteral("AVS%1").arg(i);
        // Spread over the sky, most of them low, as scatter traffic is.
        a.azimuth = std::fmod(i * 137.508, 360.0);
        // Elevations run from -5 to just under 35 degrees, so some aircraft sit below the horizon;
        // at i = 3 the azimuth is 412.524 mod 360 = 52.524 and the elevation 21.93 - 5 = 16.93.
        a.elevation = std::fmod(i * 7.31, 40.0) - 5.0;
        a.line = QStringLiteral("%1: AVS%1").arg(i);
        crowd.push_back(a);
    }
    return crowd;
}

void Render(SkyView& view, QImage& image)
{
    // The painter ends when Render returns, so each iteration's drawing is finished before the
    // next starts.
    QPainter painter(&image);
    view.render(&painter);
}

void BM_SkyRepaint(benchmark::State& state)
{
    SkyView view;
    view.resize(600, 600);
    view.setAircraft(Crowd(static_cast<int>(state.range(0))));
    // Number 3 is the aircraft built at i = 2: azimuth 275.016, elevation 9.62, above the horizon.
    view.setChosen(3);
    view.setScatterAzimuth(40);
    view.setRotator(SkyAngles{38, 4});
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        Render(view, image);
    if (!view.pointOf(2))
        state.SkipWithError("the chosen aircraft is not drawn");
}
BENCHMARK(BM_SkyRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SkyNewPollAndRepaint(benchmark::State& state)
{
    SkyView view;
    view.resize(600, 600);
    const std::vector<SkyAircraft> crowd = Crowd(static_cast<int>(state.range(0)));
    // The image is made once, outside the timed loop, so its allocation is not measured.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Setting the aircraft inside the loop makes each iteration pay for the update as well as
        // the repaint.
        view.setAircraft(crowd);
        view.setChosen(3);
        Render(view, image);
    }
}
BENCHMARK(BM_SkyNewPollAndRepaint)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen lets the widgets draw without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
