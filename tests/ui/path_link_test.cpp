// The Linux path link without the main window: a plain widget owns it, and
// what it asks of the main window comes through its callbacks.
#include <QSet>
#include <QWidget>
#include <QtTest>

#include <optional>
#include <vector>

#include "fake_window.h"
#include "observer_frame.h"
#include "path_dialog.h"
#include "path_link.h"
#include "path_settings.h"
#include "path_window.h"
#include "station.h"

namespace {

// Own station near Munich, DX JO62QM (Berlin), about 530 km to the north.
void PlaceStations(Station& station)
{
    station.state.QthLat = 48.0;
    station.state.QthLon = 11.0;
    station.state.QthAlt = 500;
    StorePathSettings(station.settings, PathSettings{"JO62QM", "40", "0.0", "144.300", "0"});
}

AircraftRecord Aircraft(std::int32_t number, double lat, double lon, double height, const StationState& st)
{
    AircraftRecord a;
    a.number = number;
    a.callSign = "AC" + std::to_string(number);
    a.latitude = lat;
    a.longitude = lon;
    a.altitude = height;
    const TLookAngles look = ObserverFrame(st.QthLat, st.QthLon, st.QthAlt).LookAt(lat, lon, height);
    a.azimuth = look.azimuth;
    a.elevation = look.elevation;
    a.distance = look.distance;
    return a;
}

struct Calls {
    int showLists = 0;
    std::vector<std::pair<std::optional<double>, QSet<int>>> marks;
};

} // namespace

class PathLinkTest : public QObject {
    Q_OBJECT

private slots:
    // The sky's marks after the lists are shown; a row's choice goes to the
    // track number as the field's Enter does, and the lists are shown again.
    void MarksAndChoicesGoThroughTheCallbacks()
    {
        FakeWindow port;
        Station station(port);
        PlaceStations(station);
        // 1 in the middle of the path at cruise height; 2 low near the own
        // station, below the DX's horizon.
        station.aircraft = {Aircraft(1, 50.3, 12.2, 11000, station.state), Aircraft(2, 48.2, 11.1, 1500, station.state)};
        QWidget owner;
        Calls calls;
        PathLink link(owner, station,
                      {[&calls] { ++calls.showLists; },
                       [&calls](std::optional<double> dx, QSet<int> both) { calls.marks.emplace_back(dx, both); }});

        link.Refresh();
        QCOMPARE(calls.marks.size(), std::size_t{1});
        QVERIFY(calls.marks[0].first);
        QVERIFY(std::abs(*calls.marks[0].first - 18.6) < 1.5); // the DX's direction
        QCOMPARE(calls.marks[0].second, QSet<int>{1});
        QCOMPARE(calls.showLists, 0);

        emit link.window().rowChosen(1);
        QCOMPARE(calls.showLists, 1);
        QCOMPARE(port.fields[Field::Edit7], std::string("1"));
    }

    // The DX station's dialog: OK keeps its texts, the watch takes them, and
    // the lists are shown again; no path, no marks.
    void TheDialogsChoiceReachesTheWatchAndTheLists()
    {
        FakeWindow port;
        Station station(port);
        PlaceStations(station);
        QWidget owner;
        Calls calls;
        PathLink link(owner, station,
                      {[&calls] { ++calls.showLists; },
                       [&calls](std::optional<double> dx, QSet<int> both) { calls.marks.emplace_back(dx, both); }});
        link.Refresh();
        QVERIFY(link.watch().On());

        link.OpenDialog(&owner);
        QVERIFY(link.dialog());
        emit link.dialog()->Chosen(PathSettings{"", "0", "0.0", "0", "0"});
        QCOMPARE(calls.showLists, 1);
        QCOMPARE(LoadPathSettings(station.settings).dxLocator, std::string());
        link.Refresh();
        QCOMPARE(calls.marks.size(), std::size_t{2});
        QVERIFY(calls.marks[0].first);
        QVERIFY(!calls.marks[1].first);
        QVERIFY(calls.marks[1].second.isEmpty());
    }
};

QTEST_MAIN(PathLinkTest)
#include "path_link_test.moc"
