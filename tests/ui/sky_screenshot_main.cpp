// Makes the README's picture of the sky view: the program polls a loopback
// server that answers with a fixture of aircraft around the default scatter
// point, one is chosen by a click in the picture, and the sky window draws
// itself into a PNG. Run with QT_QPA_PLATFORM=offscreen:
//   avistrel_sky_screenshot docs/sky.png
#include <QApplication>
#include <QTest>

#include "screenshot_support.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "window_session.h"


int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!HasPngArgument(argc, argv))
        return 2;
    HttpFixture server;
    server.Serve(kStatesPath, {AnswerJson(SkyTraffic())});
    WindowSession session(SettingsFor(server) + "SkyOpen=1\r\nSkyGeometry=100,100,460,500\r\n");
    if (!session.Show())
        return 1;
    session.Click("Memo1");
    SkyWindow& sky = session.form->sky().window();
    if (!QTest::qWaitForWindowExposed(&sky))
        return 1;
    const auto at = sky.view().pointOf(2);
    if (!at)
        return 1;
    QTest::mouseClick(&sky.view(), Qt::LeftButton, {}, at->toPoint());
    QTest::qWait(50);
    return SavePng(sky, argv);
}
