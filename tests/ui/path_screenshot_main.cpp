// Makes the README's picture of a path on Linux: the program polls a
// receiver on loopback whose aircraft carry their size class, with a DX
// station at JO62QM, a frequency, the order by margin and auto-follow; the
// main window, the sky view and the Path window draw themselves into one PNG,
// placed as on a screen. Run with QT_QPA_PLATFORM=offscreen:
//   avistrel_path_screenshot docs/path-linux.png
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

#include "path_link.h"
#include "path_window.h"
#include "readsb_answers.h"
#include "screenshot_support.h"
#include "sky_link.h"
#include "sky_window.h"
#include "window_session.h"

namespace {

constexpr const char* kReceiverPath = "/data/aircraft.json";

struct Flight {
    const char* hex;
    const char* call;
    const char* lat;
    const char* lon;
    const char* feet;
    const char* track;   // nullptr: no motion sent
    const char* category; // nullptr: none sent
};

// Around the middle of the path from JN58MA to JO62QM, most at cruise
// height; two near the own station that the DX cannot see.
constexpr Flight kTraffic[] = {
    {"3c6444", "DLH4AB  ", "50.27", "12.2", "36000", "20", "A3"},
    {"4b1805", "SWR38K  ", "50.687", "10.193", "38000", "290", "A3"},
    {"406a93", "BAW256  ", "49.937", "13.806", "35000", "280", "A5"},
    {"3c4dc5", "EWG7TM  ", "50.437", "11.397", "34000", "200", "A3"},
    {"44cd41", "BEL7PB  ", "49.714", "14.876", "37000", "120", "A2"},
    {"471f85", "WZZ1WY  ", "50.103", "13.003", "33000", nullptr, nullptr},
    {"484cb8", "KLM1862 ", "49.85", "11.9", "36000", "340", "A3"},
    {"3c5ef1", "DLH9KM  ", "47.6", "10.6", "36000", "250", "A3"},
    {"4ca1f2", "RYR83QA ", "48.4", "11.6", "30000", "60", "A3"},
    {"3c65a1", "CFG1TX  ", "52.2", "13.9", "35000", "180", "A3"},
    {"440c41", "AUA61Y  ", "49.1", "12.8", "39000", "150", "A1"},
};

std::string Answer()
{
    std::vector<ReadsbAircraft> aircraft;
    for (const Flight& f : kTraffic) {
        ReadsbAircraft a = Airliner(f.hex, f.call, f.lat, f.lon, f.feet);
        if (f.track) {
            a.Set("track", f.track).Set("geom_rate", "0").Set("baro_rate", "0");
        } else {
            a.Drop("gs").Drop("track").Drop("geom_rate").Drop("baro_rate");
        }
        if (f.category)
            a.Set("category", std::string("\"") + f.category + "\"");
        else
            a.Drop("category");
        aircraft.push_back(a);
    }
    return ReadsbAnswer(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0, aircraft);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!HasPngArgument(argc, argv))
        return 2;
    // Before the session moves into a folder of its own.
    const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    HttpFixture receiver;
    receiver.Serve(kReceiverPath, {Answer()});
    WindowSession session("[Avistrel]\r\nAdd=" + receiver.BaseUrl() + kReceiverPath +
                          "\r\nQth_Lat=48.0208\r\nQth_Lon=11.0417\r\nQth_Alt=500\r\nScP=JO60CH\r\nRadius=3.0\r\n"
                          "PollSeconds=3600\r\nSkyOpen=1\r\nSkyGeometry=712,10,448,478\r\nSkyRange=10\r\n"
                          "DxLoc=JO62QM\r\nFrequencyMHz=144.3\r\nAutoFollow=1\r\nRequiredSnrDb=-24\r\n"
                          "PathRank=margin\r\n");
    if (!session.Show())
        return 1;
    session.Click("Memo1");
    session.form->path().Toggle();
    PathWindow& path = session.form->path().window();
    SkyWindow& sky = session.form->sky().window();
    if (!QTest::qWaitForWindowExposed(&path) || !QTest::qWaitForWindowExposed(&sky))
        return 1;
    path.resize(1148, 300);
    QTest::qWait(100);

    // As they would stand on a screen: the main window top left, the sky on
    // its right, the Path window below both.
    const QPixmap main = session.form->grab();
    const QPixmap skyPicture = sky.grab();
    const QPixmap pathPicture = path.grab();
    const int top = std::max(main.height(), skyPicture.height()) + 10;
    QPixmap screen(std::max(main.width() + 16 + skyPicture.width(), pathPicture.width()) + 12,
                   top + pathPicture.height() + 6);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    painter.drawPixmap(6, 6, main);
    painter.drawPixmap(main.width() + 16, 6, skyPicture);
    painter.drawPixmap(6, top, pathPicture);
    painter.end();
    if (!screen.save(target, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
