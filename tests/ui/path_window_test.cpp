// The path to a DX station against the real main window and a receiver on
// loopback: the "Path" window lists the aircraft both stations see, best
// first, and chooses as the track-number field does; the sky view marks
// them; the DX station's dialog keeps what was typed and says why a value
// cannot be used; auto-follow chooses after a poll; a horizon profile hides
// what stands behind it from the list, from auto-follow and in the sky.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <chrono>
#include <cmath>
#include <numbers>

#include "budget_dialog.h"
#include "margin_shade.h"
#include "path_dialog.h"
#include "path_link.h"
#include "path_text.h"
#include "path_window.h"
#include "readsb_answers.h"
#include "sky_link.h"
#include "sky_view.h"
#include "sky_window.h"
#include "status_bar.h"
#include "track_follower.h"
#include "window_session.h"

namespace {

constexpr const char* kReceiverPath = "/data/aircraft.json";
// 11000 m, where airliners cruise.
constexpr const char* kCruiseFeet = "36089";

// The own station at the centre of locator JN58MA, so that a DX there is on
// the own spot; the DX station JO62QM is about 540 km away at 18.6 degrees.
// The box around JO60CH takes in the whole path.
std::string PathSettingsFor(const HttpFixture& receiver, const std::string& more = {})
{
    return "[Avistrel]\r\nAdd=" + receiver.BaseUrl() + kReceiverPath +
           "\r\nQth_Lat=48.0208\r\nQth_Lon=11.0417\r\nQth_Alt=500\r\nScP=JO60CH\r\nRadius=3.0\r\n"
           "PollSeconds=3600\r\nDxLoc=JO62QM\r\n" +
           more;
}

ReadsbAircraft Flying(const std::string& hex, const std::string& flight, const std::string& lat,
                      const std::string& lon, const std::string& track, const std::string& knots = "450")
{
    ReadsbAircraft a = Airliner(hex, flight, lat, lon, kCruiseFeet);
    a.Set("gs", knots).Set("track", track).Set("geom_rate", "0").Set("baro_rate", "0");
    return a;
}

// Near the middle of the path, crossing it at right angles: in common view
// for a long time.
ReadsbAircraft Across() { return Flying("3c0001", "AAA111", "50.28", "12.15", "109"); }
// Near the middle, flying along the path towards the DX: it soon drops below
// the own station's horizon.
ReadsbAircraft Along() { return Flying("3c0002", "BBB222", "50.35", "12.10", "19"); }
// Near the middle with no motion sent: its time in common view is unknown.
ReadsbAircraft Unmoving()
{
    ReadsbAircraft a = Airliner("3c0003", "CCC333", "50.20", "12.25", kCruiseFeet);
    a.Drop("gs").Drop("track").Drop("baro_rate").Drop("geom_rate");
    return a;
}
// South of the own station, 550 km from the DX: below its horizon.
ReadsbAircraft OwnEndOnly() { return Flying("3c0004", "DDD444", "47.60", "10.60", "200"); }
// Crossing the path at its middle, slowly: longer in common view than any.
ReadsbAircraft Slow() { return Flying("3c0005", "EEE555", "50.27", "12.16", "109", "200"); }

std::string Answer(const std::vector<ReadsbAircraft>& aircraft)
{
    return ReadsbAnswer(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0, aircraft);
}

bool OpenSky(WindowSession& session)
{
    session.form->sky().Toggle();
    return QTest::qWaitForWindowExposed(&session.form->sky().window());
}

PathWindow& PathOf(WindowSession& session) { return session.form->path().window(); }
SkyView& SkyOf(WindowSession& session) { return session.form->sky().window().view(); }

// F3 in the main window, as the operator opens it.
bool OpenPath(WindowSession& session)
{
    session.form->activateWindow();
    if (!QTest::qWaitForWindowActive(session.form.get()))
        return false;
    QTest::keyClick(session.form.get(), Qt::Key_F3);
    return QTest::qWaitForWindowExposed(&PathOf(session));
}

std::vector<int> ListedNumbers(PathWindow& path)
{
    std::vector<int> numbers;
    for (int i = 0; i < path.rowCount(); ++i)
        numbers.push_back(path.numberAt(i));
    return numbers;
}

QString Cell(PathWindow& path, int row, int column)
{
    return path.list().model()->index(row, column).data().toString();
}

// "12:34" or "1:02:03" as seconds.
int SecondsOf(const QString& text)
{
    int seconds = 0;
    for (const QString& part : text.split(QLatin1Char(':')))
        seconds = seconds * 60 + part.toInt();
    return seconds;
}

void TriggerMenuEntry(WindowSession& session, const QString& text)
{
    for (QAction* action : session.Child<StatusBar>("StatusBar1")->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable("no menu entry " + text));
}

void Poll(WindowSession& session)
{
    QMetaObject::invokeMethod(session.Child<QTimer>("OpenSkyTimer"), "timeout", Qt::DirectConnection);
}

} // namespace

class PathWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> receiver;

    void Serve(const std::vector<ReadsbAircraft>& aircraft) { receiver->Serve(kReceiverPath, {Answer(aircraft)}); }
    std::size_t Polls() const { return receiver->Targets().size(); }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        receiver = std::make_unique<HttpFixture>();
        Serve({Across(), Along(), Unmoving(), OwnEndOnly()});
    }

    void cleanup() { receiver.reset(); }

    void listsBothEndsBestFirstAndTheSkyMarksThem()
    {
        WindowSession session(PathSettingsFor(*receiver, "FrequencyMHz=144\r\n"));
        QVERIFY(session.Show());
        PathWindow& path = PathOf(session);
        QVERIFY(!path.isVisible());
        QVERIFY(OpenPath(session));
        QVERIFY2(path.statusText().startsWith(QStringLiteral("DX JO62QM: 5")), qPrintable(path.statusText()));
        QCOMPARE(path.rowCount(), 0);

        session.Click("Memo1");

        QCOMPARE(session.Lines("Memo2").size(), 4);
        // The crossing one before the one along the path, the one of unknown
        // motion last; the one only the own station sees not at all.
        QCOMPARE(ListedNumbers(path), (std::vector<int>{1, 2, 3}));
        QAbstractItemModel& model = *path.list().model();
        QCOMPARE(model.columnCount(), 10);
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), QLatin1String(kPathColumns[column]));
        QCOMPARE(Cell(path, 0, 0), QStringLiteral("AAA111"));
        QVERIFY(SecondsOf(Cell(path, 0, 6)) > SecondsOf(Cell(path, 1, 6)) + 60);
        QVERIFY2(Cell(path, 0, 7).endsWith(QStringLiteral(" Hz")), qPrintable(Cell(path, 0, 7)));
        for (int column : {5, 6, 7, 8})
            QCOMPARE(Cell(path, 2, column), QStringLiteral("\u2013"));
        // The budget needs no motion: S/N of every row, an airliner's size known.
        for (int row = 0; row < 3; ++row)
            QVERIFY2(Cell(path, row, 9).endsWith(QStringLiteral(" dB")), qPrintable(Cell(path, row, 9)));
        QVERIFY2(Cell(path, 0, 8).endsWith(QStringLiteral(" Hz/s")), qPrintable(Cell(path, 0, 8)));

        // A screen reader reads each row as its sentence.
        // A reader asks once the list is laid out.
        QTRY_VERIFY(path.list().visualRect(model.index(2, 0)).isValid());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&path.list());
        QVERIFY(list && list->tableInterface());
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Aircraft seen from both ends"));
        const std::vector<PathRow>& ranked = session.form->path().watch().Ranked();
        QCOMPARE(ranked.size(), std::size_t{3});
        for (int row = 0; row < 3; ++row) {
            const QString spoken = QString::fromStdString(PathRowTextOf(ranked[std::size_t(row)], true).spoken);
            QVERIFY(spoken.startsWith(Cell(path, row, 0) + QStringLiteral(": azimuth ")));
            QAccessibleInterface* first = list->tableInterface()->cellAt(row, 0);
            QVERIFY(first);
            QCOMPARE(first->text(QAccessible::Name), spoken);
            QCOMPARE(list->tableInterface()->cellAt(row, 4)->text(QAccessible::Description), spoken);
        }

        // F3 there closes it, the status bar's menu opens it.
        QTest::keyClick(&path, Qt::Key_F3);
        QTRY_VERIFY(!path.isVisible());
        TriggerMenuEntry(session, QStringLiteral("&Path\tF3"));
        QTRY_VERIFY(path.isVisible());
        QCOMPARE(path.rowCount(), 3);

        // The sky view: the DX direction, and which aircraft both stations
        // see.
        QVERIFY(OpenSky(session));
        SkyView& sky = SkyOf(session);
        QVERIFY(sky.dxAzimuth().has_value());
        QVERIFY2(*sky.dxAzimuth() > 17 && *sky.dxAzimuth() < 20, qPrintable(QString::number(*sky.dxAzimuth())));
        QVERIFY2(sky.accessibleDescription().contains(
                     QStringLiteral("DX station at azimuth %1\u00B0.").arg(*sky.dxAzimuth(), 0, 'f', 1)),
                 qPrintable(sky.accessibleDescription()));
        QAccessibleInterface* skyList = QAccessible::queryAccessibleInterface(&sky);
        QCOMPARE(skyList->childCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const bool both = i < 3;
            QCOMPARE(sky.seenFromBothEnds(sky.aircraftAt(i).number), both);
            QCOMPARE(skyList->child(i)->text(QAccessible::Description),
                     both ? QStringLiteral("seen from both ends") : QString());
        }
    }

    void enterOrADoubleClickOnARowChoosesAsTheTrackNumberDoes()
    {
        WindowSession session(PathSettingsFor(*receiver));
        QVERIFY(session.Show());
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);
        session.Click("Memo1");
        QVERIFY(OpenPath(session));
        PathWindow& path = PathOf(session);
        QCOMPARE(path.list().model()->columnCount(), 7); // no frequency, no Doppler
        QTreeView& list = path.list();
        list.setFocus();
        QTRY_VERIFY(list.hasFocus());
        QTest::keyClick(&list, Qt::Key_Home);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(path.currentRow(), 1);

        QTest::keyClick(&list, Qt::Key_Return);

        const std::string byRow = session.Published();
        QVERIFY2(byRow.rfind("BBB222/", 0) == 0, byRow.c_str());
        QCOMPARE(session.Child<QLineEdit>("Edit7")->text(), QStringLiteral("2"));
        QCOMPARE(Polls(), std::size_t{2}); // the choice polled at once
        // The keyboard stays on the same aircraft after that poll.
        QCOMPARE(path.numberAt(path.currentRow()), 2);

        // Typing the number and Enter publishes the same.
        session.Click("Memo1");
        session.Click("Memo1");
        auto* edit = session.Child<QLineEdit>("Edit7");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(session.Published(), byRow);

        // A double click chooses too.
        QRect third;
        QTRY_VERIFY((third = list.visualRect(list.model()->index(2, 0))).isValid());
        // The first click of the two, as the operator's hand makes it.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, third.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, third.center());
        QVERIFY2(session.Published().rfind("CCC333/", 0) == 0, session.Published().c_str());
        QCOMPARE(session.Child<QLineEdit>("Edit7")->text(), QStringLiteral("3"));
        QCOMPARE(path.currentRow(), 2);

        // The next poll lists a better one first: the keyboard stays on the
        // aircraft it was on, a row further down.
        Serve({Slow(), Across(), Along(), Unmoving(), OwnEndOnly()});
        Poll(session);
        QCOMPARE(path.rowCount(), 4);
        QCOMPARE(Cell(path, 0, 0), QStringLiteral("EEE555"));
        QCOMPARE(path.currentRow(), 3);
        QCOMPARE(Cell(path, 3, 0), QStringLiteral("CCC333"));
    }

    // Between polls the followed aircraft's row is measured again each
    // second where it is now; the others stay as the poll left them.
    void theFollowedRowMovesOnBetweenPolls()
    {
        WindowSession session(PathSettingsFor(*receiver, "FrequencyMHz=144\r\n"));
        QVERIFY(session.Show());
        session.Click("Memo1");
        QVERIFY(OpenPath(session));
        PathWindow& path = PathOf(session);
        path.list().setFocus();
        QTest::keyClick(&path.list(), Qt::Key_Home);
        QTest::keyClick(&path.list(), Qt::Key_Return);
        QVERIFY(session.Published().rfind("AAA111/", 0) == 0);
        const QString azimuth = Cell(path, 0, 1);
        const int left = SecondsOf(Cell(path, 0, 6));
        const QString otherLeft = Cell(path, 1, 6);

        // Within the longest extrapolation (30 s).
        const ServiceTime later = ServiceTime::Now() + std::chrono::seconds(20);
        session.form->station().clock = [later] { return later; };
        QMetaObject::invokeMethod(session.form->findChild<QTimer*>("PathFollowedClock"), "timeout",
                                  Qt::DirectConnection);

        const int leftLater = SecondsOf(Cell(path, 0, 6));
        QVERIFY2(left - leftLater >= 15 && left - leftLater <= 25,
                 qPrintable(QString("%1 then %2").arg(left).arg(leftLater)));
        QVERIFY(Cell(path, 0, 1) != azimuth);
        QCOMPARE(Cell(path, 1, 6), otherLeft);
    }

    void anUnusableValueSaysWhyAndTurnsThePathOff_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("why");
        QTest::newRow("locator too short") << "PathDxLocator" << "JO62Q" << "must have six characters";
        QTest::newRow("letter out of range") << "PathDxLocator" << "JZ62QM"
                                             << "character 2 must be a letter A to R";
        QTest::newRow("on the own spot") << "PathDxLocator" << "jn58ma" << "is at your own station";
        QTest::newRow("antipodal") << "PathDxLocator" << "AE51MX" << "nearly opposite yours";
        QTest::newRow("height a word") << "PathDxHeight" << "high" << "DX height \"high\"";
        QTest::newRow("elevation beyond the zenith") << "PathMinElevation" << "91" << "Lowest elevation \"91\"";
        QTest::newRow("negative frequency") << "PathFrequency" << "-1" << "Frequency \"-1\"";
    }

    void anUnusableValueSaysWhyAndTurnsThePathOff()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, why);
        WindowSession session(PathSettingsFor(*receiver));
        QVERIFY(session.Show());
        session.Click("Memo1");
        QVERIFY(OpenPath(session));
        QVERIFY(OpenSky(session));
        PathWindow& path = PathOf(session);
        QCOMPARE(path.rowCount(), 3);
        QVERIFY(SkyOf(session).dxAzimuth().has_value());

        TriggerMenuEntry(session, QStringLiteral("&DX station..."));
        PathDialog* dialog = session.form->path().dialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->StatusText().startsWith(QStringLiteral("DX JO62QM: ")));
        auto* edit = dialog->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QVERIFY2(dialog->StatusText().contains(why), qPrintable(dialog->StatusText()));
        QCOMPARE(edit->text(), typed);

        QTest::keyClick(edit, Qt::Key_Return); // OK

        QTRY_VERIFY(!session.form->path().dialog());
        QCOMPARE(path.statusText(), session.form->path().watch().StatusText().c_str());
        QVERIFY2(path.statusText().contains(why), qPrintable(path.statusText()));
        QCOMPARE(path.rowCount(), 0);
        QVERIFY(!SkyOf(session).dxAzimuth().has_value());
        QVERIFY(!SkyOf(session).seenFromBothEnds(1));
        QVERIFY(!SkyOf(session).accessibleDescription().contains(QStringLiteral("DX")));
        // Kept as typed, not mended.
        const PathSettings kept = LoadPathSettings(session.form->station().settings);
        const std::string* stored[] = {&kept.dxLocator, &kept.dxAltitude, &kept.minElevation, &kept.frequencyMHz};
        const char* names[] = {"PathDxLocator", "PathDxHeight", "PathMinElevation", "PathFrequency"};
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (field == QLatin1String(names[i]))
                QCOMPARE(QString::fromStdString(*stored[i]), typed);
        }
    }

    // From the sky window, Esc changes nothing; from the Path window, the
    // keyboard alone fills every field and OK writes the keys at close.
    void cancelKeepsAndOkWritesTheKeysAtClose()
    {
        QString ini;
        {
            WindowSession session(PathSettingsFor(*receiver, "FrequencyMHz=144\r\n"));
            QVERIFY(session.Show());
            session.Click("Memo1");
            QVERIFY(OpenSky(session));
            SkyWindow& skyWindow = session.form->sky().window();
            QTest::mouseClick(skyWindow.findChild<QPushButton*>("SkyDxStation"), Qt::LeftButton);
            PathDialog* dialog = session.form->path().dialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), &skyWindow);
            QTRY_VERIFY(dialog->isVisible());
            auto* locator = dialog->findChild<QLineEdit*>("PathDxLocator");
            locator->setFocus();
            locator->selectAll();
            QTest::keyClicks(locator, QStringLiteral("JO62QN"));
            QTest::keyClick(locator, Qt::Key_Escape);
            QTRY_VERIFY(!session.form->path().dialog());
            QCOMPARE(LoadPathSettings(session.form->station().settings).dxLocator, std::string("JO62QM"));
            QVERIFY(session.form->path().watch().StatusText().starts_with("DX JO62QM: "));

            QVERIFY(OpenPath(session));
            PathWindow& path = PathOf(session);
            QTest::mouseClick(path.findChild<QPushButton*>("PathDxStation"), Qt::LeftButton);
            dialog = session.form->path().dialog();
            QVERIFY(dialog);
            QTRY_VERIFY(QTest::qWaitForWindowActive(dialog));
            const struct {
                Qt::Key mnemonic;
                const char* field;
                const char* typed;
            } fields[] = {{Qt::Key_L, "PathDxLocator", "jo62qn"},
                          {Qt::Key_H, "PathDxHeight", "120"},
                          {Qt::Key_E, "PathMinElevation", "1.5"},
                          {Qt::Key_F, "PathFrequency", "432.2"}};
            for (const auto& f : fields) {
                QTest::keyClick(QApplication::focusWidget(), f.mnemonic, Qt::AltModifier);
                QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QLineEdit*>(f.field));
                static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(f.typed));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(dialog->findChild<QCheckBox*>("PathAutoFollow")->isChecked());
            QVERIFY2(dialog->StatusText().startsWith(QStringLiteral("DX JO62QN: ")), qPrintable(dialog->StatusText()));
            QTest::keyClick(dialog->findChild<QLineEdit*>("PathFrequency"), Qt::Key_Enter);
            QTRY_VERIFY(!session.form->path().dialog());
            QVERIFY2(path.statusText().startsWith(QStringLiteral("DX JO62QN: ")), qPrintable(path.statusText()));
            QCOMPARE(path.list().model()->columnCount(), 10);

            QVERIFY(session.form->close());
            QFile file(session.Path("Avistrel.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ini = QString::fromLatin1(file.readAll());
        }
        for (const char* line : {"DxLoc=jo62qn", "DxAlt=120", "PathMinEl=1.5", "FrequencyMHz=432.2", "AutoFollow=1"})
            QVERIFY2(ini.contains(QStringLiteral("\r\n%1\r\n").arg(QLatin1String(line))), qPrintable(ini));
    }

    // With PathRank=margin a heavy along the path comes before a light one
    // crossing it, auto-follow takes it, and the sky rings show the margins.
    void theMarginOrdersTheRowsAndShadesTheRings()
    {
        ReadsbAircraft light = Across();
        light.Set("category", "\"A1\"");
        ReadsbAircraft heavy = Along();
        heavy.Set("category", "\"A5\"");
        ReadsbAircraft unknown = Unmoving();
        unknown.Drop("category");
        Serve({light, heavy, unknown, OwnEndOnly()});
        WindowSession session(PathSettingsFor(
            *receiver, "FrequencyMHz=144\r\nAutoFollow=1\r\nPathRank=margin\r\nRequiredSnrDb=-24\r\n"));
        QVERIFY(session.Show());
        session.Click("Memo1");
        QVERIFY(OpenPath(session));
        QVERIFY(OpenSky(session));
        PathWindow& path = PathOf(session);

        QCOMPARE(ListedNumbers(path), (std::vector<int>{2, 3, 1}));
        QVERIFY2(session.Published().rfind("BBB222/", 0) == 0, session.Published().c_str());
        QVERIFY2(Cell(path, 1, 9).endsWith(QStringLiteral(" dB, size unknown")), qPrintable(Cell(path, 1, 9)));
        const std::vector<PathRow>& ranked = session.form->path().watch().Ranked();
        QCOMPARE(ranked.size(), std::size_t{3});
        QVERIFY(ranked[0].figures.link->marginDb > ranked[2].figures.link->marginDb + 20);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&path.list());
        QTRY_VERIFY(path.list().visualRect(path.list().model()->index(0, 0)).isValid());
        const QString spoken = list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name);
        QVERIFY2(spoken.contains(QStringLiteral(", S/N ")) && spoken.contains(QStringLiteral(" dB, margin ")) &&
                     spoken.contains(QStringLiteral(" Hz per second")),
                 qPrintable(spoken));

        SkyView& sky = SkyOf(session);
        QTRY_VERIFY(sky.marginLegendShown());
        QVERIFY2(sky.accessibleDescription().contains(QString::fromStdString(MarginLegendSentence())),
                 qPrintable(sky.accessibleDescription()));
        for (const PathRow& row : ranked) {
            const MarginShadeStyle& style = StyleOf(*ShadeOf(row.figures));
            QCOMPARE(sky.ringColour(row.aircraft.number), QColor(style.red, style.green, style.blue));
        }
        QVERIFY(sky.ringColour(2) != sky.ringColour(1)); // heavy and light not alike

        // Without a frequency: no budget, today's order, rings in the DX colour.
        TriggerMenuEntry(session, QStringLiteral("&DX station..."));
        PathDialog* dialog = session.form->path().dialog();
        QVERIFY(dialog);
        auto* frequency = dialog->findChild<QLineEdit*>("PathFrequency");
        frequency->setText(QStringLiteral("0"));
        QTest::keyClick(frequency, Qt::Key_Return);
        QTRY_VERIFY(!session.form->path().dialog());
        QCOMPARE(ListedNumbers(path), (std::vector<int>{1, 2, 3}));
        QVERIFY(!sky.marginLegendShown());
        QCOMPARE(sky.ringColour(2), sky.ringColour(1));
    }

    // The Link budget dialog from the status bar's menu, the Path window and
    // the sky window; the keyboard alone fills it; an unusable value says
    // why and turns the budget off, not the path; Escape changes nothing.
    void theBudgetDialogSaysWhyAndKeepsThePath()
    {
        QString ini;
        {
            WindowSession session(PathSettingsFor(*receiver, "FrequencyMHz=432\r\n"));
            QVERIFY(session.Show());
            session.Click("Memo1");
            QVERIFY(OpenPath(session));
            PathWindow& path = PathOf(session);
            QCOMPARE(path.rowCount(), 3);

            TriggerMenuEntry(session, QStringLiteral("&Link budget..."));
            BudgetDialog* dialog = session.form->path().budgetDialog();
            QVERIFY(dialog);
            QTRY_VERIFY(QTest::qWaitForWindowActive(dialog));
            QVERIFY2(dialog->StatusText().startsWith(QStringLiteral("At 432.000 MHz: noise -168.0 dBW;")),
                     qPrintable(dialog->StatusText()));
            const struct {
                Qt::Key mnemonic;
                const char* field;
                const char* typed;
            } fields[] = {{Qt::Key_P, "BudgetPower", "400"},       {Qt::Key_G, "BudgetGain", "17.5"},
                          {Qt::Key_X, "BudgetDxGain", "12"},       {Qt::Key_N, "BudgetNoiseFigure", "1"},
                          {Qt::Key_B, "BudgetBandwidth", "2500"},  {Qt::Key_R, "BudgetRequiredSnr", "-21"},
                          {Qt::Key_L, "BudgetLoss", "2"},          {Qt::Key_C, "BudgetCrossSection", "18"}};
            for (const auto& f : fields) {
                QTest::keyClick(QApplication::focusWidget(), f.mnemonic, Qt::AltModifier);
                QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QLineEdit*>(f.field));
                static_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(f.typed));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
            auto* order = dialog->findChild<QComboBox*>("BudgetOrder");
            QTRY_COMPARE(QApplication::focusWidget(), order);
            order->setCurrentIndex(order->findData(QStringLiteral("margin")));
            QTest::keyClick(order, Qt::Key_Enter);
            QTRY_VERIFY(!session.form->path().budgetDialog());
            QCOMPARE(session.form->path().watch().Rule(), RankRule::Margin);

            // From the Path window: an unusable value, with its reason.
            QTest::mouseClick(path.findChild<QPushButton*>("PathBudget"), Qt::LeftButton);
            dialog = session.form->path().budgetDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), &path);
            auto* bandwidth = dialog->findChild<QLineEdit*>("BudgetBandwidth");
            bandwidth->selectAll();
            QTest::keyClicks(bandwidth, QStringLiteral("0"));
            const QString why = QStringLiteral("Bandwidth \"0\" must be a number of Hz above 0 up to 1000000. "
                                               "The link budget is off; the path itself still works.");
            QCOMPARE(dialog->StatusText(), why);
            QTest::keyClick(bandwidth, Qt::Key_Return);
            QTRY_VERIFY(!session.form->path().budgetDialog());
            QVERIFY2(path.statusText().startsWith(QStringLiteral("DX JO62QM: ")) && path.statusText().endsWith(why),
                     qPrintable(path.statusText()));
            QCOMPARE(path.rowCount(), 3);
            QCOMPARE(Cell(path, 0, 9), QStringLiteral("\u2013"));
            QCOMPARE(session.form->path().watch().Rule(), RankRule::View);

            // From the sky window, Escape keeps what was there.
            QVERIFY(OpenSky(session));
            SkyWindow& skyWindow = session.form->sky().window();
            QTest::mouseClick(skyWindow.findChild<QPushButton*>("SkyBudget"), Qt::LeftButton);
            dialog = session.form->path().budgetDialog();
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), &skyWindow);
            QTRY_VERIFY(QTest::qWaitForWindowActive(dialog));
            bandwidth = dialog->findChild<QLineEdit*>("BudgetBandwidth");
            QCOMPARE(bandwidth->text(), QStringLiteral("0"));
            bandwidth->setText(QStringLiteral("50"));
            QTest::keyClick(bandwidth, Qt::Key_Escape);
            QTRY_VERIFY(!session.form->path().budgetDialog());
            QCOMPARE(LoadBudgetSettings(session.form->station().settings).bandwidthHz, std::string("0"));

            QVERIFY(session.form->close());
            QFile file(session.Path("Avistrel.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ini = QString::fromLatin1(file.readAll());
        }
        // After the path's keys, in their order.
        QVERIFY2(ini.contains(QStringLiteral("PathRefraction=1\r\nTxPowerW=400\r\nAntGainDbi=17.5\r\nDxAntGainDbi=12\r\n"
                                             "NoiseFigureDb=1\r\nBandwidthHz=0\r\nRequiredSnrDb=-21\r\n"
                                             "LinkLossDb=2\r\nRcsDbsm=18\r\nPathRank=margin\r\n")),
                 qPrintable(ini));
    }

    void autoFollowChoosesTheBestAndMovesOnWhenItLeavesCommonView()
    {
        Serve({OwnEndOnly()});
        WindowSession session(PathSettingsFor(*receiver, "AutoFollow=1\r\n"));
        QVERIFY(session.Show());
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);
        auto* trackNr = session.Child<QLineEdit>("Edit7");
        const std::string before = session.Published();

        // Nothing both stations see: no choice, the value stays.
        session.Click("Memo1");
        QCOMPARE(Polls(), std::size_t{1});
        QCOMPARE(trackNr->text(), QStringLiteral("0"));
        QCOMPARE(session.Published(), before);

        // The timer's poll finds the path's aircraft: the best is chosen,
        // with one more poll and no further one.
        Serve({Across(), Along(), Unmoving(), OwnEndOnly()});
        Poll(session);
        QCOMPARE(Polls(), std::size_t{3});
        QCOMPARE(trackNr->text(), QStringLiteral("1"));
        QVERIFY2(session.Published().rfind("AAA111/", 0) == 0, session.Published().c_str());
        QCOMPARE(session.Child<TextListView>("Memo2")->HighlightedLine(), 1);

        // A better one comes; the followed one is still seen from both ends.
        Serve({Slow(), Across(), Along(), OwnEndOnly()});
        Poll(session);
        QCOMPARE(Polls(), std::size_t{4});
        QCOMPARE(session.form->path().watch().Ranked().front().aircraft.callSign, std::string("EEE555"));
        QVERIFY2(session.Published().rfind("AAA111/", 0) == 0, session.Published().c_str());

        // The followed one leaves common view: on to the best.
        ReadsbAircraft gone = Across();
        gone.Set("lat", "47.50").Set("lon", "10.50");
        Serve({gone, Along(), Slow(), OwnEndOnly()});
        Poll(session);
        QCOMPARE(Polls(), std::size_t{6});
        QCOMPARE(trackNr->text(), QStringLiteral("3"));
        QVERIFY2(session.Published().rfind("EEE555/", 0) == 0, session.Published().c_str());

        // It is no longer listed, and none is seen from both ends: no choice.
        Serve({gone, OwnEndOnly()});
        Poll(session);
        QCOMPARE(Polls(), std::size_t{7});
        QCOMPARE(trackNr->text(), QStringLiteral("3"));
        QCOMPARE(session.form->path().watch().Ranked().size(), std::size_t{0});
        QCOMPARE(session.Published(), std::string(kResetValue));
    }

    // A narrow peak at 17.4 degrees hides AAA111 (at 17.42 from the own
    // station), the best of the path without it, and nothing else.
    void aProfileHidesTheBestAircraftFromTheListAndFromAutoFollow()
    {
        WindowSession session(PathSettingsFor(*receiver, "AutoFollow=1\r\nHorizon=peak.hrz\r\n"));
        {
            QFile peak(session.Path("peak.hrz"));
            QVERIFY(peak.open(QIODevice::WriteOnly));
            peak.write("# a mast on the ridge\nazimuth;elevation\n0;0\n16.8;0\n17.4;4\n18.0;0\n");
        }
        QVERIFY(session.Show());
        QVERIFY(OpenPath(session));
        PathWindow& path = PathOf(session);
        // Data requests on: a poll, auto-follow's choice and its poll.
        session.Click("Memo1");
        QCOMPARE(Polls(), std::size_t{2});
        // Listed: the other two the DX also sees; followed: the best of them.
        QCOMPARE(session.Lines("Memo2").size(), 4);
        QCOMPARE(path.rowCount(), 2);
        for (int row = 0; row < path.rowCount(); ++row)
            QVERIFY(Cell(path, row, 0) != QStringLiteral("AAA111"));
        QCOMPARE(Cell(path, 0, 0), QStringLiteral("BBB222"));
        QCOMPARE(session.Child<QLineEdit>("Edit7")->text(), QStringLiteral("2"));
        QVERIFY2(session.Published().rfind("BBB222/", 0) == 0, session.Published().c_str());
        QVERIFY2(path.statusText().endsWith(QStringLiteral(". Horizon: peak.hrz. DX horizon: none.")),
                 qPrintable(path.statusText()));

        // The sky: the silhouette, and the hidden one dimmed.
        QVERIFY(OpenSky(session));
        SkyView& sky = SkyOf(session);
        QVERIFY(sky.horizon().size() > 360);
        for (int i = 0; i < sky.count(); ++i)
            QCOMPARE(sky.aircraftAt(i).hidden, sky.aircraftAt(i).callSign == QStringLiteral("AAA111"));

        // The file spoilt while running: read again at the next poll, the
        // path falls back to the lowest elevation and says why; AAA111 is
        // back in the list, and the followed one, still seen, stays.
        {
            QFile peak(session.Path("peak.hrz"));
            QVERIFY(peak.open(QIODevice::WriteOnly));
            peak.write("0;0\n16.8;0\n17.4;x\n18.0;0\n");
        }
        QFile(session.Path("peak.hrz")).setFileTime(QDateTime::currentDateTime().addSecs(5),
                                                     QFileDevice::FileModificationTime);
        Poll(session);
        QCOMPARE(path.rowCount(), 3);
        QCOMPARE(Cell(path, 0, 0), QStringLiteral("AAA111"));
        QVERIFY2(path.statusText().endsWith(QStringLiteral(
                     ". Horizon file \"peak.hrz\", line 3: \"x\" is not an elevation. Your end counts the lowest "
                     "elevation alone. DX horizon: none.")),
                 qPrintable(path.statusText()));
        QVERIFY2(session.Published().rfind("BBB222/", 0) == 0, session.Published().c_str());
        QTRY_VERIFY(sky.horizon().empty());
    }

    // The dialog's horizon fields: reached by their mnemonics, each with its
    // summary under the path's line, kept at OK.
    void theDialogSummarisesEachHorizon()
    {
        QString ini;
        {
            WindowSession session(PathSettingsFor(*receiver));
            {
                QFile file(session.Path("ridge.txt"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("0 1\n90 2.5\n192 8.4\n270 3\n");
            }
            QVERIFY(session.Show());
            session.Click("Memo1");
            QVERIFY(OpenPath(session));
            PathWindow& path = PathOf(session);
            QTest::mouseClick(path.findChild<QPushButton*>("PathDxStation"), Qt::LeftButton);
            PathDialog* dialog = session.form->path().dialog();
            QVERIFY(dialog);
            QTRY_VERIFY(QTest::qWaitForWindowActive(dialog));
            const struct {
                Qt::Key mnemonic;
                const char* field;
                const char* typed;
            } fields[] = {{Qt::Key_R, "PathHorizon", "ridge.txt"},
                          {Qt::Key_Z, "PathDxHorizon", "none.txt"},
                          {Qt::Key_K, "PathRefraction", "4/3"}};
            for (const auto& f : fields) {
                auto* field = dialog->findChild<QLineEdit*>(f.field);
                // Each label's mnemonic leads to its field.
                bool labelled = false;
                for (QLabel* label : dialog->findChildren<QLabel*>())
                    labelled = labelled || (label->buddy() == field &&
                                            QKeySequence::mnemonic(label->text()) == QKeySequence(Qt::ALT | f.mnemonic));
                QVERIFY2(labelled, f.field);
                field->selectAll();
                QTest::keyClicks(field, QLatin1String(f.typed));
            }
            const QStringList lines = dialog->StatusText().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 3);
            QVERIFY2(lines[0].startsWith(QStringLiteral("DX JO62QM: ")) &&
                         lines[0].endsWith(QStringLiteral("Refraction k = 1.333.")),
                     qPrintable(lines[0]));
            QCOMPARE(lines[1], QStringLiteral("Horizon: 4 points, highest 8.4\u00B0 at 192\u00B0"));
            QCOMPARE(lines[2], QStringLiteral("Horizon file \"none.txt\" was not found."));
            QVERIFY(dialog->findChild<QPushButton*>("PathHorizonBrowse"));
            QVERIFY(dialog->findChild<QPushButton*>("PathDxHorizonBrowse"));
            QTest::keyClick(dialog->findChild<QLineEdit*>("PathRefraction"), Qt::Key_Enter);
            QTRY_VERIFY(!session.form->path().dialog());
            QVERIFY(session.form->close());
            QFile file(session.Path("Avistrel.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ini = QString::fromLatin1(file.readAll());
        }
        QVERIFY2(ini.contains(QStringLiteral("\r\nHorizon=ridge.txt\r\nDxHorizon=none.txt\r\nPathRefraction=4/3\r\nTxPowerW=")),
                 qPrintable(ini));
    }
};

QTEST_MAIN(PathWindowTest)
#include "path_window_test.moc"
