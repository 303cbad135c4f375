// The Linux path link without the main window: a plain widget owns it, and
// what it asks of the main window comes through its callbacks.
#include <QSet>
#include <QWidget>
#include <QtTest>

#include <optional>
#include <vector>

#include "fake_window.h"
#include "looked_at_aircraft.h"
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

// The link as the main window makes it, its callbacks counted.
struct LinkRig {
    FakeWindow port;
    Station station{port};
    // Before the link, which reads the path's keys when it is made.
    bool placed = (PlaceStations(station), true);
    QWidget owner;
    int showLists = 0;
    std::vector<std::pair<std::optional<double>, QSet<int>>> marks;
    std::vector<std::vector<SkyAngles>> outlines;
    std::vector<std::pair<bool, qsizetype>> shadings;
    PathLink link{owner, station,
                  {[this] { ++showLists; },
                   [this](std::optional<double> dx, QSet<int> both) { marks.emplace_back(dx, both); },
                   [this](std::vector<SkyAngles> outline, const std::function<bool(double, double, double)>& behind) {
                       QVERIFY(behind);
                       outlines.push_back(std::move(outline));
                   },
                   [this](bool budgetOn, const QHash<int, MarginShade>& shades) {
                       shadings.emplace_back(budgetOn, shades.size());
                   }}};
};

} // namespace

class PathLinkTest : public QObject {
    Q_OBJECT

private slots:
    // The sky's marks after the lists are shown; a row's choice goes to the
    // track number as the field's Enter does, and the lists are shown again.
    void MarksAndChoicesGoThroughTheCallbacks()
    {
        LinkRig rig;
        // 1 in the middle of the path at cruise height; 2 low near the own
        // station, below the DX's horizon.
        rig.station.aircraft = {LookedAtAircraft(1, 50.3, 12.2, 11000, rig.station.state),
                                LookedAtAircraft(2, 48.2, 11.1, 1500, rig.station.state)};
        rig.link.Refresh();
        QCOMPARE(rig.marks.size(), std::size_t{1});
        QVERIFY(rig.marks[0].first);
        QVERIFY(std::abs(*rig.marks[0].first - 18.6) < 1.5); // the DX's direction
        QCOMPARE(rig.marks[0].second, QSet<int>{1});
        // No horizon file: the sky gets an empty silhouette with each refresh.
        QCOMPARE(rig.outlines.size(), std::size_t{1});
        QVERIFY(rig.outlines[0].empty());
        // The budget's keys at their defaults with 144.3 MHz: on, one shade.
        QCOMPARE(rig.shadings.size(), std::size_t{1});
        QCOMPARE(rig.shadings[0], (std::pair<bool, qsizetype>{true, 1}));
        QCOMPARE(rig.showLists, 0);

        emit rig.link.window().rowChosen(1);
        QCOMPARE(rig.showLists, 1);
        QCOMPARE(rig.port.fields[Field::Edit7], std::string("1"));
    }

    // The DX station's dialog: OK keeps its texts, the watch takes them, and
    // the lists are shown again; no path, no marks.
    void TheDialogsChoiceReachesTheWatchAndTheLists()
    {
        LinkRig rig;
        rig.link.Refresh();
        QVERIFY(rig.link.watch().On());

        rig.link.OpenDialog(&rig.owner);
        QVERIFY(rig.link.dialog());
        emit rig.link.dialog()->Chosen(PathSettings{"", "0", "0.0", "0", "0"});
        QCOMPARE(rig.showLists, 1);
        QCOMPARE(LoadPathSettings(rig.station.settings).dxLocator, std::string());
        rig.link.Refresh();
        QCOMPARE(rig.marks.size(), std::size_t{2});
        QVERIFY(rig.marks[0].first);
        QVERIFY(!rig.marks[1].first);
        QVERIFY(rig.marks[1].second.isEmpty());
    }
};

QTEST_MAIN(PathLinkTest)
#include "path_link_test.moc"
