#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QHostInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <cmath>
#include <optional>

#include "aim_predictor.h"
#include "aim_rules.h"
#include "angle_text.h"
#include "bus_clients.h"
#include "fake_rotctld.h"
#include "polling_control.h"
#include "real_rotctld.h"
#include "rotator_client.h"
#include "rotator_settings.h"
#include "rotator_dialog.h"
#include "rotator_panel.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "track_follower.h"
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

// What the follower publishes for a track-list line as the window shows it,
// read here by pattern: call sign, azimuth, elevation, distance.
std::string ValueOfLine(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d+: ([^:]*):   Az= *([^\u00B0]*)\u00B0   El= *([^\u00B0]*)\u00B0   Dis= *([^k]*)km"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return "no match: " + line.toStdString();
    return QStringList{match.captured(1), match.captured(2), match.captured(3), match.captured(4)}
        .join('/')
        .toStdString();
}

// The "P" command the client sends for a published value, as rotctld reads it.
std::string CommandFor(const std::string& value)
{
    const std::optional<Aim> aim = AnglesOfPublishedValue(value);
    return aim ? QString::asprintf("P %.2f %.2f", aim->azimuth, aim->elevation).toStdString() : "no angles";
}

// This computer's own name, when it stands for a loopback address: Qt asks
// no proxy for "localhost" or a loopback number, but it does for a name, so
// the daemon can be reached past a proxy without leaving this computer.
// Empty when the name resolves elsewhere.
struct LoopbackName {
    QString name;
    QString address;
};
std::optional<LoopbackName> OwnNameOnLoopback()
{
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty() || name == QStringLiteral("localhost") || !QHostAddress(name).isNull())
        return std::nullopt;
    const QList<QHostAddress> addresses = QHostInfo::fromName(name).addresses();
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback())
            return LoopbackName{name, address.toString()};
    return std::nullopt;
}

// Sets an environment variable for one test's time.
class EnvironmentFor {
public:
    EnvironmentFor(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentFor()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvironmentFor(const EnvironmentFor&) = delete;
    EnvironmentFor& operator=(const EnvironmentFor&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

RotatorDialog* OpenRotatorDialog(WindowSession& session)
{
    auto* panel = session.Child<RotatorPanel>("RotatorPanel");
    QTest::mouseDClick(panel, Qt::LeftButton);
    RotatorDialog* dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = session.form->findChild<RotatorDialog*>()) && dialog->isVisible(); }))
        return nullptr;
    return dialog;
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

    // Switched off, the rotator keeps its address for the next time, in a key
    // that a program knowing only "Rotator" does not read as on. A test
    // result goes when the host or the port it was for changes.
    void theDialogTestsAndSwitchesTheRotatorOff()
    {
        RealRotctld rotctld;
        QVERIFY(rotctld.Ready());
        WindowSession session("[Avistrel]\r\nRotator=" + rotctld.Address() + "\r\nRotStep=0.25\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QTRY_COMPARE_WITH_TIMEOUT(panel->client().state(), RotatorClient::State::Ready, 10000);

        RotatorDialog* dialog = OpenRotatorDialog(session);
        QVERIFY(dialog);
        auto* hostField = dialog->findChild<QLineEdit*>("RotatorHost");
        auto* portField = dialog->findChild<QSpinBox*>("RotatorPort");
        QCOMPARE(hostField->text(), QStringLiteral("127.0.0.1"));
        QVERIFY(dialog->findChild<QCheckBox*>("RotatorOn")->isChecked());

        auto* test = dialog->findChild<QPushButton*>("RotatorTest");
        auto* result = dialog->findChild<QLabel*>("RotatorTestResult");
        const QString found = QStringLiteral("at 0.0\u00B0 / 0.0\u00B0");
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(result->text(), found, 5000);
        QCOMPARE(result->accessibleDescription(), found);
        const int port = portField->value();
        portField->setValue(port + 1);
        QCOMPARE(result->text(), QString());
        QCOMPARE(result->accessibleDescription(), QString());
        portField->setValue(port);
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(result->text(), found, 5000);
        hostField->setText(QStringLiteral("localhost"));
        QCOMPARE(result->text(), QString());
        hostField->setText(QStringLiteral("127.0.0.1"));

        dialog->findChild<QCheckBox*>("RotatorOn")->setChecked(false);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(panel->text(), QStringLiteral("Rotator: off"));
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).address, std::string());
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).keptAddress, rotctld.Address());
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).step, std::string("0.25"));

        QVERIFY(session.form->close());
        QFile file(session.Path("Avistrel.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const std::string kept = "\nRotatorKept=" + rotctld.Address() + "\r\n";
        for (const char* line : {"\nRotator=\r\n", "\nRotStep=0.25\r\n", "\nRotMinEl=0\r\n", kept.c_str()})
            QVERIFY2(text.contains(line), text.constData());

        // The next start offers the kept address, and steers again once on.
        WindowSession next(text.toStdString());
        QVERIFY(next.Show());
        auto* nextPanel = next.Child<RotatorPanel>("RotatorPanel");
        QCOMPARE(nextPanel->text(), QStringLiteral("Rotator: off"));
        dialog = OpenRotatorDialog(next);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("RotatorHost")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog->findChild<QSpinBox*>("RotatorPort")->value(), port);
        QVERIFY(!dialog->findChild<QCheckBox*>("RotatorOn")->isChecked());
        dialog->findChild<QCheckBox*>("RotatorOn")->setChecked(true);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(LoadRotatorSettings(next.form->station().settings).address, rotctld.Address());
        QCOMPARE(LoadRotatorSettings(next.form->station().settings).keptAddress, std::string());
        QTRY_COMPARE_WITH_TIMEOUT(nextPanel->client().state(), RotatorClient::State::Ready, 10000);
    }

    // Two aircraft with one call sign: the DDE item gets both values on every
    // poll, as before; the rotator, the sky view and the list's highlight stay
    // on the one the operator chose, found again by its address after it has
    // moved down the list.
    void twoAircraftOfOneCallSignTurnTheAntennaOnlyToTheChosenOne()
    {
        HttpFixture service;
        std::vector<StateVector> vectors = FourAircraft();
        vectors[3].callSign = "BBB222  "; // 4b1813 beside the chosen 4b1811
        vectors[3].longitude = "12.40";
        service.Serve(kStatesPath, {AnswerJson(vectors)});
        FakeRotctld daemon;
        QVERIFY(daemon.Listen());
        // Every target goes out (step 0), as published (no prediction), and
        // no timer polls in between.
        WindowSession session(SettingsFor(service) + "Rotator=" + daemon.Address() +
                              "\r\nRotStep=0\r\nPredict=0\r\nPollSeconds=3600\r\nSkyOpen=1\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QTRY_COMPARE_WITH_TIMEOUT(panel->client().state(), RotatorClient::State::Ready, 10000);
        GdbusMonitor watcher(session.dde.BusName());
        QVERIFY(watcher.Sync([&session](const std::string& value) { session.dde.SetItemText(value); }));

        session.Click("Memo1");
        const QStringList before = session.Lines("Memo2");
        QCOMPARE(before.size(), 4);
        const std::string chosen = ValueOfLine(before[1]);
        const std::string other = ValueOfLine(before[3]);
        QVERIFY2(chosen.rfind("BBB222/", 0) == 0 && other.rfind("BBB222/", 0) == 0, (chosen + " " + other).c_str());
        QVERIFY(CommandFor(chosen) != CommandFor(other));

        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return); // the first poll
        const SkyView& view = session.form->sky().window().view();
        QCOMPARE(view.chosen(), 2);
        Station& station = session.form->station();
        RunPoll(station);
        session.form->ShowLists();
        QCOMPARE(view.chosen(), 2);
        // The chosen aircraft is now listed after the other.
        std::swap(vectors[1], vectors[3]);
        service.Serve(kStatesPath, {AnswerJson(vectors)});
        RunPoll(station);
        session.form->ShowLists();
        QCOMPARE(ValueOfLine(session.Lines("Memo2")[3]), chosen);
        QCOMPARE(view.chosen(), 4);

        const QStringList expectedAdvises = {AdviseLine(kResetValue), AdviseLine(chosen), AdviseLine(other),
                                             AdviseLine(chosen),      AdviseLine(other),  AdviseLine(other),
                                             AdviseLine(chosen)};
        QTRY_COMPARE_WITH_TIMEOUT(watcher.Signals(), expectedAdvises, 20000);
        QCOMPARE(session.Published(), chosen);
        // One target per poll, every one of them the chosen aircraft.
        QTRY_COMPARE_WITH_TIMEOUT(daemon.Targets().size(), std::size_t{3}, 5000);
        QTest::qWait(500);
        const std::string command = CommandFor(chosen);
        QCOMPARE(daemon.Targets(), std::vector<std::string>(3, command));

        // Gone, the chosen aircraft leaves its call sign to the other one.
        vectors.erase(vectors.begin() + 3);
        service.Serve(kStatesPath, {AnswerJson(vectors)});
        RunPoll(station);
        QTRY_COMPARE_WITH_TIMEOUT(daemon.Targets().size(), std::size_t{4}, 5000);
        QCOMPARE(daemon.Targets().back(), CommandFor(other));
    }

    // With prediction on, the antenna and the sky view's marker follow where
    // the chosen one of two aircraft of one call sign is now.
    void thePredictionStaysOnTheChosenOfTwoAircraftOfOneCallSign()
    {
        HttpFixture service;
        std::vector<StateVector> vectors = FourAircraft();
        vectors[3].callSign = "BBB222  ";
        service.Serve(kStatesPath, {AnswerJson(vectors)});
        FakeRotctld daemon;
        QVERIFY(daemon.Listen());
        WindowSession session(SettingsFor(service) + "Rotator=" + daemon.Address() +
                              "\r\nRotStep=0.1\r\nPollSeconds=3600\r\nSkyOpen=1\r\n");
        constexpr double kReported = 1700000000; // the vectors' time of position
        double now = kReported + 5;
        Station& station = session.form->station();
        station.clock = [&now] { return ServiceTime::Moved(At(now)); };
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QTRY_COMPARE_WITH_TIMEOUT(panel->client().state(), RotatorClient::State::Ready, 10000);

        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        QCOMPARE(station.aircraft.size(), std::size_t{4});
        const AircraftRecord record = station.aircraft[1];
        QCOMPARE(QString::fromStdString(record.address), QStringLiteral("4b1811"));
        const TPrediction p = PredictPosition(
            {record.latitude, record.longitude, record.altitude},
            TMotion{*record.positionTime, *record.groundSpeed, *record.track, *record.verticalRate}, now, 30);
        const TLookAngles a = LookAngleValues(station.state.QthLat, station.state.QthLon, station.state.QthAlt,
                                              p.position.lat, p.position.lon, p.position.height);
        const auto& predictor = panel->predictor();
        QTRY_VERIFY_WITH_TIMEOUT(predictor.Latest().has_value(), 3000);
        QCOMPARE(predictor.Latest()->angles.azimuth, a.azimuth);
        QCOMPARE(predictor.Latest()->angles.elevation, a.elevation);
        const SkyView& view = session.form->sky().window().view();
        QCOMPARE(view.chosen(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(view.aircraftAt(1).azimuth, a.azimuth, 3000);
        QCOMPARE(view.aircraftAt(3).azimuth, station.aircraft[3].azimuth);
        const std::string command = QString::asprintf("P %.2f %.2f", a.azimuth, a.elevation).toStdString();
        QTRY_VERIFY_WITH_TIMEOUT(!daemon.Targets().empty(), 3000);
        QTest::qWait(1500); // a tick or two more
        for (const std::string& target : daemon.Targets())
            QCOMPARE(target, command);
    }

    // rotctld is never reached through a proxy, even where the environment
    // names one for the web: a daemon reached by this computer's own name
    // answers both the panel's client and the dialog's test.
    void theRotatorIsReachedPastTheEnvironmentsProxy()
    {
        const std::optional<LoopbackName> own = OwnNameOnLoopback();
        if (!own)
            QSKIP("this computer's name does not stand for a loopback address");
        const QString host = own->name;
        quint16 closed = 0;
        {
            QTcpServer free;
            QVERIFY(free.listen(QHostAddress::LocalHost));
            closed = free.serverPort();
        }
        // A proxy that refuses every connection: through it, nothing arrives.
        const QByteArray proxy = "http://127.0.0.1:" + QByteArray::number(closed);
        EnvironmentFor http("http_proxy", proxy);
        EnvironmentFor all("all_proxy", proxy);
        RealRotctld rotctld(own->address);
        QVERIFY(rotctld.Ready());

        WindowSession session("[Avistrel]\r\nRotator=" + host.toStdString() + ":" + std::to_string(rotctld.Port()) +
                              "\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<RotatorPanel>("RotatorPanel");
        QTRY_VERIFY2_WITH_TIMEOUT(panel->text().startsWith(QStringLiteral("Rotator: connected")),
                                  qPrintable(panel->accessibleDescription()), 10000);

        RotatorDialog* dialog = OpenRotatorDialog(session);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>("RotatorHost")->text(), host);
        QTest::mouseClick(dialog->findChild<QPushButton*>("RotatorTest"), Qt::LeftButton);
        auto* result = dialog->findChild<QLabel*>("RotatorTestResult");
        QTRY_COMPARE_WITH_TIMEOUT(result->text(), QStringLiteral("at 0.0\u00B0 / 0.0\u00B0"), 5000);
    }

    void theDialogRefusesAnUnusableHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "" << "Enter the host that rotctld runs on, such as localhost.";
        QTest::newRow("blanks") << "   " << "Enter the host that rotctld runs on, such as localhost.";
        QTest::newRow("a blank inside") << "my host" << "Host \"my host\" has characters no host name has.";
        QTest::newRow("not IPv6") << ":14533" << "Host \":14533\" is not an IPv6 address.";
        QTest::newRow("an empty part") << "rotor..local" << "Host \"rotor..local\" has an empty part between dots.";
    }

    // OK with the rotator on and a host that cannot be used keeps the dialog
    // open with the reason, and stores nothing; switched off, it is only not
    // kept.
    void theDialogRefusesAnUnusableHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, reason);
        WindowSession session("[Avistrel]\r\nRotator=\r\nRotatorKept=rotor.local:4600\r\n");
        QVERIFY(session.Show());
        RotatorDialog* dialog = OpenRotatorDialog(session);
        QVERIFY(dialog);
        auto* hostField = dialog->findChild<QLineEdit*>("RotatorHost");
        auto* problem = dialog->findChild<QLabel*>("RotatorHostProblem");
        QCOMPARE(hostField->text(), QStringLiteral("rotor.local"));
        QCOMPARE(dialog->findChild<QSpinBox*>("RotatorPort")->value(), 4600);
        QVERIFY(!problem->isVisible());

        dialog->findChild<QCheckBox*>("RotatorOn")->setChecked(true);
        hostField->setText(host);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(problem->text(), reason);
        QVERIFY(problem->isVisible());
        QCOMPARE(hostField->accessibleDescription(), reason);
        QTRY_VERIFY(hostField->hasFocus());
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).address, std::string());
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).keptAddress, std::string("rotor.local:4600"));

        // Typing again takes the complaint away until the next OK.
        hostField->setText(host + " ");
        QVERIFY(!problem->isVisible());

        dialog->findChild<QCheckBox*>("RotatorOn")->setChecked(false);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).address, std::string());
        QCOMPARE(LoadRotatorSettings(session.form->station().settings).keptAddress, std::string("rotor.local:4600"));
    }
};

QTEST_MAIN(RotatorWindowTest)
#include "rotator_window_test.moc"
