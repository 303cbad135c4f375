// Makes the README's picture of the sky view with the own station's horizon:
// the program at its default station in the Alps, with a profile of the
// mountains around it in Horizon, polls a loopback server that answers with
// aircraft around the scatter point; those behind the mountains are dimmed.
// The sky window draws itself into a PNG. Run under Xvfb or with
// QT_QPA_PLATFORM=offscreen:
//   avistrel_horizon_screenshot docs/sky-horizon.png
#include <QApplication>
#include <QFile>
#include <QTest>
#include <cmath>
#include <numbers>

#include "screenshot_support.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "window_session.h"

namespace {

// A valley station's horizon, one point every 5 degrees: ridges of 6 to 9
// degrees to the south and west, a pass to the north-east.
QByteArray AlpineProfile()
{
    QByteArray text = "# azimuth elevation, from the roof\n";
    for (int az = 0; az < 360; az += 5) {
        const double x = az * std::numbers::pi / 180.0;
        const double ridge = 4.5 - 2.5 * std::cos(x - 3.6) + 1.2 * std::sin(3 * x + 0.7) + 0.6 * std::sin(7 * x);
        const double pass = az >= 30 && az <= 60 ? -2.0 * std::sin((az - 30) * std::numbers::pi / 30.0) : 0.0;
        text += QByteArray::number(az) + ' ' + QByteArray::number(std::max(0.3, ridge + pass), 'f', 1) + '\n';
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!HasPngArgument(argc, argv))
        return 2;
    HttpFixture server;
    server.Serve(kStatesPath, {AnswerJson(SkyTraffic())});
    WindowSession session(SettingsFor(server) +
                          "SkyOpen=1\r\nSkyGeometry=100,100,460,500\r\nSkyRange=30\r\nHorizon=alps.hrz\r\n");
    QFile profile(session.Path("alps.hrz"));
    if (!profile.open(QIODevice::WriteOnly) || profile.write(AlpineProfile()) < 0)
        return 1;
    profile.close();
    if (!session.Show())
        return 1;
    session.Click("Memo1");
    SkyWindow& sky = session.form->sky().window();
    if (!QTest::qWaitForWindowExposed(&sky))
        return 1;
    QTest::qWait(100);
    return SavePng(sky, argv);
}
