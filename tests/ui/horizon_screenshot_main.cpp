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

std::vector<StateVector> Traffic()
{
    return StateVectorsOf({
        {"3c6589", "DLH4CK  ", "46.4123", "11.2871", "11277.6"}, {"440168", "AUA583  ", "46.9877", "11.8802", "10652.8"},
        {"4b1805", "SWR87J  ", "46.6615", "11.5034", "11887.2"}, {"3c4b2a", "EWG9AB  ", "47.2146", "12.0911", "9448.8"},
        {"4ca7b8", "RYR45TZ ", "46.1408", "10.7957", "11582.4"}, {"471f54", "WZZ1234 ", "46.8832", "11.0385", "10972.8"},
        {"484506", "KLM1672 ", "47.3311", "11.6420", "11277.6"}, {"400a1b", "BAW2LF  ", "46.5002", "12.2249", "11582.4"},
        {"39856a", "AFR82MT ", "45.1290", "9.7713", "10363.2"},  {"4ba9c1", "THY1VU  ", "47.9757", "13.6080", "11887.2"},
        {"896474", "UAE71   ", "48.8568", "14.3346", "12192.0"}, {"06a0e1", "QTR9QC  ", "44.5981", "8.9342", "11582.4"},
        {"4d2228", "AMC412  ", "50.1200", "16.1000", "10972.8"}, {"4b17e5", "EDW24K  ", "45.6100", "12.6000", "11000.0"},
    });
}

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
    server.Serve(kStatesPath, {AnswerJson(Traffic())});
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
