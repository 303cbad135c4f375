// The "Sky" window against the real main window and a loopback server: a
// click or a key in the picture chooses as the track-number field does, the
// track list highlights the followed line, and the window keeps its state.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTextBlock>
#include <QtTest>
#include <cmath>
#include <limits>
#include <numbers>

#include "followed_line.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "status_panel.h"
#include "track_follower.h"
#include "window_session.h"

namespace {

// What a client in another program reads from the item on the session bus.
QByteArray RequestOverBus()
{
    QProcess read;
    read.start("gdbus", {"call", "--session", "--dest", "dde.Avistrel", "--object-path", "/VOK_DATA", "--method",
                         "dde.Conversation.Request", "VOK_SERVER", "1"});
    if (!QTest::qWaitFor([&] { return read.state() == QProcess::NotRunning; }, 10000))
        return "gdbus did not end";
    return read.readAllStandardOutput().trimmed();
}

QByteArray AsGdbusPrints(const std::string& value) { return "(b'" + QByteArray::fromStdString(value) + "\\r\\n',)"; }

SkyView& ViewOf(WindowSession& session) { return session.form->sky().window().view(); }

// Opens the sky window the way the operator does: F2 on the main window.
bool OpenSky(WindowSession& session)
{
    QTest::keyClick(session.form.get(), Qt::Key_F2);
    return QTest::qWaitForWindowExposed(&session.form->sky().window());
}

void ClickOn(SkyView& view, int index)
{
    const auto at = view.pointOf(index);
    QVERIFY(at.has_value());
    QTest::mouseClick(&view, Qt::LeftButton, {}, at->toPoint());
}

int HighlightedLine(WindowSession& session) { return session.Child<TextListView>("Memo2")->HighlightedLine(); }

} // namespace

class SkyWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> server;

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        server = std::make_unique<HttpFixture>();
        server->Serve(kStatesPath, {AnswerJson(FourAircraft())});
    }

    void cleanup() { server.reset(); }

    void aClickChoosesThatTrackAndTheBusPublishesIt()
    {
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);
        QVERIFY(OpenSky(session));
        session.Click("Memo1");
        SkyView& view = ViewOf(session);
        QCOMPARE(view.count(), 4);
        // The picture numbers the aircraft as the track list does.
        const QStringList tracks = session.Lines("Memo2");
        for (int i = 0; i < view.count(); ++i) {
            QCOMPARE(view.aircraftAt(i).number, i + 1);
            QCOMPARE(view.aircraftAt(i).line, tracks[i]);
        }
        QCOMPARE(HighlightedLine(session), 0);

        ClickOn(view, 2);

        QCOMPARE(session.Child<QLineEdit>("Edit7")->text(), QStringLiteral("3"));
        QCOMPARE(QString::fromStdString(session.state().TrackCall.str()), QStringLiteral("CCC333"));
        const std::string value = session.Published();
        QVERIFY2(value.rfind("CCC333/", 0) == 0, value.c_str());
        QCOMPARE(RequestOverBus(), AsGdbusPrints(value));
        QCOMPARE(server->Targets().size(), std::size_t{2}); // the choice polled at once
        QCOMPARE(view.chosen(), 3);
        QCOMPARE(HighlightedLine(session), 3);
        // The highlight is a colour behind the line, not a change of its text.
        QCOMPARE(session.Lines("Memo2"), tracks);
        const auto selections = session.Child<TextListView>("Memo2")->extraSelections();
        QCOMPARE(selections.size(), 1);
        QCOMPARE(selections[0].cursor.block().text(), tracks[2]);
        QVERIFY(selections[0].format.background().style() != Qt::NoBrush);

        // A click on empty sky chooses nothing.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(view.chosen(), 3);
        QCOMPARE(server->Targets().size(), std::size_t{2});
    }

    void keysMoveBetweenAircraftAndEnterChooses()
    {
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);
        QVERIFY(OpenSky(session));
        session.Click("Memo1");
        SkyView& view = ViewOf(session);
        view.setFocus();
        QTRY_VERIFY(view.hasFocus());

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Sky view"));
        QCOMPARE(list->childCount(), 4);
        const QStringList tracks = session.Lines("Memo2");
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface* item = list->child(i);
            QVERIFY(item && item->isValid());
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), tracks[i]);
            QCOMPARE(list->indexOfChild(item), i);
            QCOMPARE(item->parent(), list);
        }

        QTest::keyClick(&view, Qt::Key_Home);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Left);
        QCOMPARE(view.current(), 1);
        QCOMPARE(list->focusChild(), list->child(1));
        QVERIFY(list->child(1)->state().focused);
        QTest::keyClick(&view, Qt::Key_End);
        QTest::keyClick(&view, Qt::Key_Right); // stays on the last
        QCOMPARE(view.current(), 3);
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.current(), 2);
        QTest::keyClick(&view, Qt::Key_Up);

        QTest::keyClick(&view, Qt::Key_Return);

        const std::string value = session.Published();
        QVERIFY2(value.rfind("BBB222/", 0) == 0, value.c_str());
        QCOMPARE(RequestOverBus(), AsGdbusPrints(value));
        QCOMPARE(HighlightedLine(session), 2);
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(!list->child(0)->state().selected);

        // A screen reader's press on an item chooses as well.
        QAccessibleActionInterface* action = list->child(3)->actionInterface();
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(session.Published().rfind("DDD444/", 0) == 0);
        QCOMPARE(HighlightedLine(session), 4);

        // After the next poll the same aircraft is highlighted and drawn, as
        // the follower found it again.
        QMetaObject::invokeMethod(session.Child<QTimer>("OpenSkyTimer"), "timeout", Qt::DirectConnection);
        QTRY_COMPARE(server->Targets().size(), std::size_t{4});
        QTRY_COMPARE(HighlightedLine(session), 4);
        QCOMPARE(view.chosen(), 4);
        QCOMPARE(view.count(), 4);
    }

    void aClickWhileRequestsAreOffOnlySetsTheCaption()
    {
        WindowSession session(SettingsFor(*server));
        QVERIFY(session.Show());
        QVERIFY(OpenSky(session));
        session.Click("Memo1"); // on, to fill the picture
        session.Click("Memo1"); // and off again
        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
        session.form->setWindowTitle(QStringLiteral("changed"));
        SkyView& view = ViewOf(session);
        QCOMPARE(view.count(), 4);

        ClickOn(view, 1);

        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
        QCOMPARE(session.state().TrackNr, 0);
        QCOMPARE(session.Published(), std::string());
        QCOMPARE(server->Targets().size(), std::size_t{1});
        QCOMPARE(HighlightedLine(session), 0);
        QCOMPARE(view.chosen(), 0);
    }

    void f2AndADoubleClickShowAndHideAndTheSettingsKeepIt()
    {
        QString ini;
        {
            WindowSession session(SettingsFor(*server));
            QVERIFY(session.Show());
            SkyWindow& sky = session.form->sky().window();
            QVERIFY(!sky.isVisible());
            QVERIFY(OpenSky(session));
            QTest::keyClick(&sky, Qt::Key_F2); // F2 in the sky window too
            QTRY_VERIFY(!sky.isVisible());
            auto* panel0 = session.Child<StatusPanel>("StatusPanel0");
            QTest::mouseDClick(panel0, Qt::LeftButton);
            QTRY_VERIFY(sky.isVisible());
            sky.resize(333, 377);
            sky.findChild<QComboBox*>("SkyRange")->setCurrentIndex(0);
            QCOMPARE(sky.view().range(), SkyRange::To10);

            QVERIFY(session.form->close());
            QFile file(session.Path("Avistrel.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ini = QString::fromLatin1(file.readAll());
        }
        QVERIFY2(ini.contains("\r\nSkyOpen=1\r\n"), qPrintable(ini));
        QVERIFY2(ini.contains(",333,377\r\n"), qPrintable(ini));
        QVERIFY2(ini.contains("\r\nSkyRange=10\r\nPredict=1\r\nPredictMaxSeconds=30\r\n"), qPrintable(ini));

        WindowSession again(ini.toStdString());
        SkyWindow& sky = again.form->sky().window();
        QVERIFY(sky.isVisible());
        QCOMPARE(sky.size(), QSize(333, 377));
        QCOMPARE(sky.view().range(), SkyRange::To10);
    }

    void unusableSkySettingsGiveTheDefaults_data()
    {
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("range");
        QTest::newRow("words") << "big" << "wide";
        QTest::newRow("three numbers") << "1,2,300" << "45";
        QTest::newRow("too small") << "10,10,20,20" << "";
        QTest::newRow("too large") << "0,0,99999,400" << "-90";
    }

    void unusableSkySettingsGiveTheDefaults()
    {
        QFETCH(QString, geometry);
        QFETCH(QString, range);
        WindowSession session("[Avistrel]\r\nSkyOpen=1\r\nSkyGeometry=" + geometry.toStdString() + "\r\nSkyRange=" +
                              range.toStdString() + "\r\n");
        SkyWindow& sky = session.form->sky().window();
        QVERIFY(sky.isVisible());
        QCOMPARE(sky.size(), QSize(440, 480));
        QCOMPARE(sky.view().range(), SkyRange::To90);
    }

    // The window cannot be made so small that the ring labels run into each
    // other or a call sign leaves the disc: at its smallest, for every range
    // and every side the labels stand on, the drawn labels do not touch and
    // lie inside the picture; on the spoke without a scatter point all of
    // them are drawn.
    void smallestSizeKeepsRingsAndCallSignsReadable()
    {
        SkyWindow sky;
        sky.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sky));
        sky.resize(138, 100);
        QTRY_VERIFY(sky.width() > 138);
        SkyView& view = sky.view();
        QVERIFY(view.width() >= 320 && view.height() >= 320);
        const QRect inside = view.rect();

        const std::pair<SkyRange, int> ranges[] = {{SkyRange::To10, 4}, {SkyRange::To30, 4}, {SkyRange::To90, 5}};
        for (const auto& [range, rings] : ranges) {
            view.setRange(range);
            const QString name = QString::number(static_cast<int>(range));
            view.setScatterAzimuth(std::nullopt);
            QCOMPARE(view.ringLabels().size(), static_cast<std::size_t>(rings + 1));
            for (int scatter = 0; scatter < 360; scatter += 5) {
                view.setScatterAzimuth(scatter);
                const std::vector<SkyRingLabel>& labels = view.ringLabels();
                const QString where = name + QStringLiteral(" at ") + QString::number(scatter);
                QVERIFY2(labels.size() >= 3, qPrintable(where));
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    QVERIFY2(inside.contains(labels[i].box.toAlignedRect()), qPrintable(where));
                    for (std::size_t j = i + 1; j < labels.size(); ++j) {
                        QVERIFY2(!labels[i].box.intersects(labels[j].box),
                                 qPrintable(where + ": " + labels[i].text + " " + labels[j].text));
                    }
                }
            }
        }
        // The longest call sign beside an aircraft at the zenith stays inside
        // the horizon ring; the rings are a few pixels apart at least.
        QVERIFY(view.fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWW")) + 5 < view.horizonRadius());
        QVERIFY(view.horizonRadius() * (SkyRadiusShare(10, SkyRange::To90) - SkyRadiusShare(15, SkyRange::To90)) >= 6);
    }

    // The far end of a path: a line towards the DX station, a ring of its
    // colour around each aircraft both stations see (outside the followed
    // one's dot), and both in what a screen reader hears.
    void pathMarksAreDrawnAndRead()
    {
        const QColor dx(46, 139, 87);
        SkyView view;
        view.resize(420, 420);
        std::vector<SkyAircraft> aircraft(3);
        const double azimuths[] = {60, 150, 300};
        for (int i = 0; i < 3; ++i) {
            aircraft[std::size_t(i)].number = i + 1;
            aircraft[std::size_t(i)].callSign = QStringLiteral("AC%1").arg(i + 1);
            aircraft[std::size_t(i)].azimuth = azimuths[i];
            aircraft[std::size_t(i)].elevation = 20;
        }
        view.setAircraft(aircraft);
        view.setChosen(3);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
        const QString plain = view.accessibleDescription();
        const QImage before = view.grab().toImage();

        view.setPath(200.0, {1, 3});

        QCOMPARE(view.dxAzimuth(), std::optional<double>(200.0));
        QVERIFY2(view.accessibleDescription().contains(QStringLiteral("DX station at azimuth 200.0\u00B0.")),
                 qPrintable(view.accessibleDescription()));
        QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("seen from both ends"));
        QCOMPARE(list->child(1)->text(QAccessible::Description), QString());
        QCOMPARE(list->child(2)->text(QAccessible::Description), QStringLiteral("followed, seen from both ends"));
        const QImage image = view.grab().toImage();
        const auto ringAt = [&](const QImage& picture, int index, int radius) {
            return picture.pixelColor(view.pointOf(index)->toPoint() + QPoint(radius, 0));
        };
        QCOMPARE(ringAt(image, 0, 5), dx);
        QVERIFY(ringAt(image, 1, 5) != dx);
        QVERIFY(ringAt(before, 0, 5) != dx);
        QCOMPARE(ringAt(before, 2, 9), QColor(255, 140, 0));
        QVERIFY(ringAt(image, 2, 9) != QColor(255, 140, 0));
        // The line runs from the centre towards 200 degrees, and only there.
        const auto onLine = [&](const QImage& picture, double azimuth) {
            const double a = azimuth * std::numbers::pi / 180.0;
            int near = 0;
            for (double share = 0.3; share < 0.9; share += 0.05) {
                const QPointF at = QPointF(210, 210) + QPointF(std::sin(a), -std::cos(a)) * view.horizonRadius() * share;
                const QColor seen = picture.pixelColor(at.toPoint());
                if (std::abs(seen.red() - dx.red()) + std::abs(seen.green() - dx.green()) +
                        std::abs(seen.blue() - dx.blue()) < 60)
                    ++near;
            }
            return near;
        };
        QVERIFY2(onLine(image, 200) >= 10, qPrintable(QString::number(onLine(image, 200))));
        QCOMPARE(onLine(image, 20), 0);
        QCOMPARE(onLine(before, 200), 0);

        // No path: no marks; a direction that is no number is none.
        view.setPath(std::numeric_limits<double>::quiet_NaN(), {});
        QVERIFY(!view.dxAzimuth());
        QCOMPARE(view.accessibleDescription(), plain);
        QCOMPARE(list->child(2)->text(QAccessible::Description), QStringLiteral("followed"));
        QCOMPARE(view.grab().toImage(), before);
    }

    // Odd answers, crowds and odd sizes draw without a crash, and what
    // cannot be placed is left out rather than drawn somewhere.
    void badInputDraws()
    {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        SkyView view;
        view.resize(420, 420);
        QCOMPARE(view.grab().size(), QSize(420, 420));
        QSignalSpy chosen(&view, &SkyView::aircraftChosen);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(210, 210));
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(QAccessible::queryAccessibleInterface(&view)->childCount(), 0);

        const struct {
            double azimuth;
            double elevation;
            bool drawn;
        } edges[] = {{0, 5, true},     {90, 5, true},     {360, 5, true},    {123, -90, true}, {45, 90, true},
                     {kNaN, 5, false}, {5, kNaN, false},  {kNaN, kNaN, false}};
        std::vector<SkyAircraft> crowd;
        for (int i = 0; i < 10000; ++i) {
            SkyAircraft a;
            a.number = i + 1;
            a.callSign = QStringLiteral("ABCDEFGH%1").arg(i % 10); // 10 characters
            const auto& edge = edges[static_cast<std::size_t>(i) % std::size(edges)];
            a.azimuth = edge.azimuth;
            a.elevation = edge.elevation;
            crowd.push_back(a);
        }
        view.setAircraft(crowd);
        view.setChosen(1);
        view.setScatterAzimuth(kNaN);
        view.setRotator(SkyAngles{kNaN, 10});
        for (const QSize size : {view.minimumSize(), QSize(4000, 3000), QSize(420, 420)}) {
            view.resize(size);
            QCOMPARE(view.grab().size(), size);
        }
        for (int i = 0; i < static_cast<int>(std::size(edges)); ++i)
            QCOMPARE(view.pointOf(i).has_value(), edges[i].drawn);

        // Below the horizon on the rim; the zenith at the centre.
        const QPointF centre(210, 210);
        const QPointF nadir = *view.pointOf(3);
        const QPointF north = *view.pointOf(0) - centre;
        const double rim = std::hypot(nadir.x() - centre.x(), nadir.y() - centre.y());
        QVERIFY(rim > 150);
        QVERIFY(std::abs(north.x()) < 1e-9 && north.y() < 0);
        QCOMPARE(*view.pointOf(4), centre);
        QCOMPARE(*view.pointOf(2), *view.pointOf(0));

        // The chosen aircraft stands out in its own colour.
        const QImage image = view.grab().toImage();
        const QPointF at = *view.pointOf(0);
        QCOMPARE(image.pixelColor(at.toPoint()), QColor(255, 140, 0));
        // Any other aircraft is drawn in the text colour.
        QCOMPARE(image.pixelColor(view.pointOf(1)->toPoint()), view.palette().color(QPalette::Text));

        QTest::keyClick(&view, Qt::Key_End);
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 10000);
        view.setAircraft({});
        QCOMPARE(view.current(), -1);
        QCOMPARE(view.grab().size(), QSize(420, 420));
    }
};

QTEST_MAIN(SkyWindowTest)
#include "sky_window_test.moc"
