#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <optional>

#include "aim_predictor.h"
#include "aim_rules.h"
#include "angle_text.h"
#include "fake_rotctld.h"
#include "real_rotctld.h"
#include "rotator_client.h"
#include "rotator_dialog.h"
#include "rotator_panel.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "window_session.h"

namespace {

WallTime At(double unixSeconds)
{
    return WallTime(std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(unixSeconds)));
}

bool Near(const std::optional<Aim>& position, const Aim& target)
{
    return position && WrappedDifference(position->azimuth, target.azimuth) < 0.05 &&
           std::fabs(position->elevation - target.elevation) < 0.05;
}

} // namespace

// The real window, curl against a loopback fixture, and hamlib's dummy
// rotator: what the operator chooses is where the antenna turns.
class RotatorWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpFixture> server;

private slots:
    void initTestCase()
    {
        server = std::make_unique<HttpFixture>();
        server->Serve(kStatesPath, {AnswerJson(FourAircraft())});
    }

    void theDummyRotatorFollowsTheChosenAircraftAndStaysWhenOff()
    {
        RealRotctld rotctld;
        QVERIFY(rotctld.Ready());
        WindowSession session(SettingsFor(*server) + "Rotator=" + rotctld.Address() + "\r\nRotMinEl=2\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->text().startsWith(QStringLiteral("Rotator: connected, at 0.0")), 10000);

        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        const std::string published = session.Published();
        QVERIFY2(published.rfind("BBB222/", 0) == 0, published.c_str());
        const std::optional<Aim> angles = AnglesOfPublishedValue(published);
        QVERIFY(angles);
        const Aim target{angles->azimuth, std::max(angles->elevation, 2.0)};

        // The dummy turns at a few degrees a second.
        QVERIFY(QTest::qWaitFor([&] { return Near(rotctld.Position(), target); }, 60000));
        const QString shown = QStringLiteral("\u2192 %1\u00B0 / %2\u00B0, at %1\u00B0 / %2\u00B0")
                                  .arg(target.azimuth, 0, 'f', 1)
                                  .arg(target.elevation, 0, 'f', 1);
        QTRY_COMPARE_WITH_TIMEOUT(panel->text(), QStringLiteral("Rotator: ") + shown, 5000);
        QCOMPARE(panel->accessibleDescription(),
                 panel->text() + QStringLiteral(" (") + QString::fromStdString(rotctld.Address()) + ")");

        // Switched off, the aircraft moves on and the antenna does not.
        session.Click("Memo1");
        std::vector<StateVector> moved = FourAircraft();
        moved[1].longitude = "10.2";
        server->Serve(kStatesPath, {AnswerJson(moved)});
        QTest::qWait(3000);
        QVERIFY(Near(rotctld.Position(), target));
        QCOMPARE(panel->client().state(), RotatorClient::State::Ready);
        server->Serve(kStatesPath, {AnswerJson(FourAircraft())});
    }

    // Between polls the panel and the rotator follow the predicted position;
    // the track list and the published value stay those of the poll.
    void thePanelShowsThePredictedPositionWhileTheListStays()
    {
        FakeRotctld daemon;
        QVERIFY(daemon.Listen());
        WindowSession session(SettingsFor(*server) + "Rotator=" + daemon.Address() +
                              "\r\nRotStep=0.1\r\nSkyOpen=1\r\n");
        constexpr double kReported = 1700000000; // the vectors' time of position
        double now = kReported + 3;
        Station& station = session.form->station();
        station.clock = [&now] { return ServiceTime::Moved(At(now)); };
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QTRY_COMPARE_WITH_TIMEOUT(panel->client().state(), RotatorClient::State::Ready, 10000);

        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        const std::string published = session.Published();
        QVERIFY2(published.rfind("BBB222/", 0) == 0, published.c_str());
        const QStringList tracks = session.Lines("Memo2");
        QCOMPARE(tracks.size(), 4);
        QVERIFY(tracks[1].contains(QStringLiteral("BBB222")));
        QCOMPARE(station.aircraft.size(), std::size_t{4});
        const AircraftRecord record = station.aircraft[1];

        auto predicted = [&](double at) {
            const TPrediction p = PredictPosition(
                {record.latitude, record.longitude, record.altitude},
                TMotion{*record.positionTime, *record.groundSpeed, *record.track, *record.verticalRate}, at, 30);
            const TLookAngles a = LookAngleValues(station.state.QthLat, station.state.QthLon, station.state.QthAlt,
                                                  p.position.lat, p.position.lon, p.position.height);
            return Aim{a.azimuth, a.elevation};
        };
        auto lastTarget = [&daemon] {
            const std::vector<std::string> targets = daemon.Targets();
            return targets.empty() ? std::string() : targets.back();
        };
        auto command = [](const Aim& aim) {
            return QString::asprintf("P %.2f %.2f", aim.azimuth, aim.elevation).toStdString();
        };
        for (const double ahead : {3.0, 12.0, 21.0}) {
            now = kReported + ahead;
            const Aim aim = predicted(now);
            const QString shown = QStringLiteral("; predicted ") + QString::fromStdString(AngleText(aim));
            QTRY_VERIFY2_WITH_TIMEOUT(panel->text().endsWith(shown), qPrintable(panel->text() + " / " + shown), 3000);
            QVERIFY(panel->accessibleDescription().contains(shown + QStringLiteral(" for BBB222")));
            QTRY_COMPARE_WITH_TIMEOUT(lastTarget(), command(aim), 3000);
            // The sky view's marker of the followed aircraft is there too.
            const SkyView& view = session.form->sky().window().view();
            QCOMPARE(view.chosen(), 2);
            QCOMPARE(view.count(), 4);
            QTRY_COMPARE_WITH_TIMEOUT(view.aircraftAt(1).azimuth, aim.azimuth, 3000);
            QCOMPARE(view.aircraftAt(1).elevation, aim.elevation);
            QCOMPARE(view.aircraftAt(0).azimuth, station.aircraft[0].azimuth); // the others as polled
            QCOMPARE(session.Lines("Memo2"), tracks);
            QCOMPARE(session.Published(), published);
        }
        // The published angles are the poll's: 21 s of flight away from these
        // (it flies away from the station, so the elevation shows it).
        const std::optional<Aim> polled = AnglesOfPublishedValue(published);
        QVERIFY(polled);
        QVERIFY(polled->elevation - predicted(now).elevation > 1.0);

        // Past PredictMaxSeconds the antenna stays and the panel claims nothing.
        const std::size_t sent = daemon.Targets().size();
        now = kReported + 40;
        QTRY_VERIFY_WITH_TIMEOUT(!panel->text().contains(QStringLiteral("predicted")), 3000);
        QVERIFY(panel->toolTip().contains(QStringLiteral("Not predicted for BBB222")));
        QTRY_COMPARE_WITH_TIMEOUT(session.form->sky().window().view().aircraftAt(1).azimuth, record.azimuth, 3000);
        QCOMPARE(daemon.Targets().size(), sent);
        QCOMPARE(session.Lines("Memo2"), tracks);
    }

    // The sky view marks where the antenna points while the rotator is on,
    // and nothing once it is off.
    void theSkyViewShowsWhereTheAntennaPoints()
    {
        RealRotctld rotctld;
        QVERIFY(rotctld.Ready());
        WindowSession session(SettingsFor(*server) + "Rotator=" + rotctld.Address() + "\r\nSkyOpen=1\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        SkyView& view = session.form->sky().window().view();
        QVERIFY(session.form->sky().window().isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(view.rotator().has_value(), 10000);
        QCOMPARE(view.rotator()->azimuth, panel->client().Position()->azimuth);
        QCOMPARE(view.rotator()->elevation, panel->client().Position()->elevation);

        panel->client().SwitchOff();
        QTRY_VERIFY(!view.rotator().has_value());
    }

    void theDialogTestsAndSwitchesTheRotatorOff()
    {
        RealRotctld rotctld;
        QVERIFY(rotctld.Ready());
        WindowSession session("[Avistrel]\r\nRotator=" + rotctld.Address() + "\r\nRotStep=0.25\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QTRY_COMPARE_WITH_TIMEOUT(panel->client().state(), RotatorClient::State::Ready, 10000);

        QTest::mouseDClick(panel, Qt::LeftButton);
        RotatorDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = session.form->findChild<RotatorDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->findChild<QLineEdit*>("RotatorHost")->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(dialog->findChild<QCheckBox*>("RotatorOn")->isChecked());

        QTest::mouseClick(dialog->findChild<QPushButton*>("RotatorTest"), Qt::LeftButton);
        auto* result = dialog->findChild<QLabel*>("RotatorTestResult");
        QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("at 0.0\u00B0 / 0.0\u00B0"), 5000);

        dialog->findChild<QCheckBox*>("RotatorOn")->setChecked(false);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(panel->text(), QStringLiteral("Rotator: off"));
        QCOMPARE(session.form->station().rotator.address, std::string());
        QCOMPARE(session.form->station().rotator.step, std::string("0.25"));

        QVERIFY(session.form->close());
        QFile file(session.Path("Avistrel.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const char* line : {"\nRotator=\r\n", "\nRotStep=0.25\r\n", "\nRotMinEl=0\r\n"})
            QVERIFY2(text.contains(line), text.constData());
    }
};

QTEST_MAIN(RotatorWindowTest)
#include "rotator_window_test.moc"
