// The real window, driven as the operator drives it, against a loopback
// server that stands in for the state-vector service.
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include "account_dialog.h"
#include "path_dialog.h"
#include "path_link.h"
#include "path_window.h"
#include "polling_control.h"
#include "recording_curl.h"
#include "readsb_answers.h"
#include "state_vectors.h"
#include "real_rotctld.h"
#include "rotator_client.h"
#include "rotator_dialog.h"
#include "rotator_panel.h"
#include "sky_link.h"
#include "sky_window.h"
#include "status_bar.h"
#include "status_panel.h"
#include "text_list.h"
#include "track_follower.h"
#include "window_session.h"

namespace {

// The five station fields that InputsEnabled checks. Edit7 (Track Nr) is left out, so the tests
// never require it to be disabled while data requests run.
const QStringList kInputFields = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit6"};

// Reads a widget's text by object name, so one helper serves both the edit fields and the status
// panels. Status panels such as StatusPanel0 are read through the QLabel branch.
QString Text(const WindowSession& session, const char* name)
{
    // The line-edit lookup is tested before it is used, so a name that is not a QLineEdit falls
    // through to the label lookup.
    if (auto* edit = session.Child<QLineEdit>(name))
        return edit->text();
    return session.Child<QLabel>(name)->text();
}

// Returns true only when every field in kInputFields has the wanted enabled state. The first field
// that differs returns false, so passing false asserts that all five are disabled.
bool InputsEnabled(const WindowSession& session, bool enabled)
{
    for (const QString& name : kInputFields) {
        // Child takes a const char*, so the QString name is converted to Latin-1. The temporary
        // QByteArray lives until the end of the full expression, which is long enough for the
        // lookup.
        if (session.Child<QLineEdit>(name.toLatin1().constData())->isEnabled() != enabled)
            return false;
    }
    return true;
}

// What the follower must publish for a track-list line as the window shows
// it: call sign, azimuth, elevation and distance, read here by pattern.
QString ValueOfLine(const QString& line)
{
    // Compiled once, because the object is static. The groups capture the call sign up to the
    // colon, the azimuth and the elevation up to each degree sign, and the distance up to the 'k'
    // of "km". The " *" before each value drops leading blanks. For example, "3: CCC333:   Az=
    // 123.4°   El=  5.6°   Dis= 200.0km" gives "CCC333/123.4/5.6/200.0".
    static const QRegularExpression pattern(QStringLiteral(
        "^\\d+: ([^:]*):   Az= *([^\u00B0]*)\u00B0   El= *([^\u00B0]*)\u00B0   Dis= *([^k]*)km"));
    const QRegularExpressionMatch match = pattern.match(line);
    // A line that does not match returns "no match: " followed by the line. Any comparison with a
    // published value then fails and prints the line, instead of comparing empty parts.
    if (!match.hasMatch())
        return QStringLiteral("no match: ") + line;
    // The four parts are joined with '/', the same shape that the tests check with
    // rfind("CCC333/", 0) on session.Published().
    return QStringList{match.captured(1), match.captured(2), match.captured(3), match.captured(4)}.join('/');
}

// Converts to std::string so that QCOMPARE can compare the result with session.Published(), which
// returns std::string.
std::string Std(const QString& text) { return text.toStdString(); }


// Counts the Advise signals of the window's topic that reach the session
// bus, as a watcher in another program would see them.
class AdviseCounter : public QObject {
    Q_OBJECT
public:
    // Connects to signals from any sender on the session bus, because the service name is empty.
    // It listens on object path /VOK_DATA, interface dde.Conversation, member Advise. The SLOT
    // signature must match the signal's arguments (string, uint32, bytes), or nothing is
    // delivered. Returns false when the connection cannot be made, which callers check.
    bool Watch()
    {
        return QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/VOK_DATA"),
                                                     QStringLiteral("dde.Conversation"), QStringLiteral("Advise"),
                                                     this, SLOT(Seen(QString, uint, QByteArray)));
    }
    // Counts every Advise seen since Watch. Both count and last change only while the event loop
    // runs, so a test must wait or spin before reading them.
    int count = 0;
    QByteArray last;

public slots:
    // Only the payload is kept; the first two signal arguments are ignored.
    void Seen(const QString&, uint, const QByteArray& data)
    {
        ++count;
        last = data;
    }
};

// The box that a failed close shows: its text, once it has been dismissed.
class BoxCatcher : public QObject {
public:
    // Polls every 20 ms for a modal QMessageBox, then stores its text and accepts it. Polling is
    // needed because the window shows the box modally inside close(), so test code after the close
    // call cannot run until the box is gone. The timer fires in the box's own event loop.
    BoxCatcher()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Any other kind of modal widget is left alone. Accepting the box ends its modal loop,
            // which lets close() return.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        // The timer runs for the catcher's whole life, so a second box would overwrite the stored
        // text.
        timer_.start(20);
    }
    QString text;

private:
    // The timer is a member, so it stops when the catcher goes out of scope at the end of the
    // test.
    QTimer timer_;
};

} // namespace

// Each private slot is one test function. Qt Test runs initTestCase once, then init, the test and
// cleanup around every test. Functions with the _data suffix supply rows to the test of the same
// name.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // A fresh server for every test, so that its requests can be counted.
    std::unique_ptr<HttpFixture> serverOwner;
    // Points into serverOwner. It is valid only between init and cleanup, and tests dereference it
    // to build settings with SettingsFor.
    HttpFixture* serverPtr = nullptr;

private slots:
    // Runs once, before the first test.
    void initTestCase()
    {
        // A window that closes must not end the test program.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // A new server per test means Targets() starts empty, so request counts such as std::size_t{1}
    // count only the current test's polls.
    void init()
    {
        serverOwner = std::make_unique<HttpFixture>();
        serverPtr = serverOwner.get();
        // The default answer for the states path is the four aircraft. Tests that need other
        // aircraft or slow replies call Serve again.
        serverPtr->Serve(kStatesPath, {AnswerJson(FourAircraft())});
    }

    // Each test's WindowSession is a local, so it is destroyed when the test returns, before the
    // server is reset here.
    void cleanup() { serverOwner.reset(); }

    // Asked at start without holding the window: a curl too old for the
    // fetch report is named in the service panel, for a screen reader too.
    void anOldCurlIsNamedInTheServicePanelAtStart()
    {
        // Built with a version banner naming curl 7.74.0. The expected panel text below names that
        // same version as too old.
        const RecordingCurl old("curl 7.74.0 (x86_64-pc-linux-gnu) libcurl/7.74.0 OpenSSL/1.1.1n");
        QVERIFY(old.Valid());
        WindowSession session;
        QVERIFY(session.Show());
        QWidget* panel = session.Child("ServicePanel");
        QVERIFY(panel != nullptr);
        const QString said = QStringLiteral("OpenSky: curl 7.74.0 is too old, 7.84 or later is needed: credits left "
                                            "and rate-limit waits go unread; anonymous: 400 credits a day");
        // Waits up to 10 s because the panel is filled after start, not at construction. The
        // second line is the credit budget: 400 credits at one per query every 10 s last 4000 s,
        // shown as 1 h 6 min.
        QTRY_COMPARE_WITH_TIMEOUT(panel->accessibleDescription(),
                                  said + "\nA day's 400 credits last 1 h 6 min: 1 credit a query every 10 s", 10000);
        // Only the start is compared, because the tool tip may carry more lines after this text.
        QVERIFY(panel->toolTip().startsWith(said));
    }

    void firstStartShowsTheDefaultsAndWritesThemAtClose()
    {
        WindowSession session;
        QVERIFY(session.Show());

        // Before any switch, the title carries this bracketed form. Switching on or off, or
        // pressing Enter in Track Nr, turns it into "Avistrel = on" or "Avistrel = off".
        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel   [tarvok]"));
        QCOMPARE(Text(session, "Edit1"), QStringLiteral("46.0"));
        QCOMPARE(Text(session, "Edit2"), QStringLiteral("11.0"));
        QCOMPARE(Text(session, "Edit4"), QStringLiteral("650"));
        QCOMPARE(Text(session, "Edit6"), QStringLiteral("jn56tr"));
        QCOMPARE(Text(session, "Edit3"), QStringLiteral("0.7"));
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("0"));
        QCOMPARE(Text(session, "StatusPanel0"), QString());
        QCOMPARE(Text(session, "StatusPanel1"), QString());
        QCOMPARE(session.Lines("Memo1"), QStringList());
        QCOMPARE(session.Lines("Memo2"), QStringList());
        // The locator field's tool tip gives the locator's position as latitude/longitude with
        // four decimals.
        QCOMPARE(session.Child<QLineEdit>("Edit6")->toolTip(), QStringLiteral("46.7292/11.6250"));
        QVERIFY(!session.Child<QTimer>("OpenSkyTimer")->isActive());
        QVERIFY(!session.state().Running);
        QVERIFY(InputsEnabled(session, true));
        // Nothing is written at start; the settings file first appears when the window closes.
        QVERIFY(!QFile::exists(session.Path("Avistrel.ini")));

        // close() returns true only when the settings were written.
        QVERIFY(session.form->close());

        QFile file(session.Path("Avistrel.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The whole file is compared line by line, so the order and number of keys matter as well
        // as their values. The default WindowGeometry matches the first place and size asserted in
        // other tests.
        const TextList expected = {"[Avistrel]",       "Add=https://opensky-network.org/api/states/all?",
                                   "Qth_Lat=46.0000",  "Qth_Lon=11.0000",
                                   "Qth_Alt=650.0000", "ScP=jn56tr",
                                   "Radius=0.7000",
                                   "TokenUrl=https://auth.opensky-network.org/auth/realms/opensky-network/"
                                   "protocol/openid-connect/token",
                                   "PollSeconds=10",   "Rotator=",
                                   "RotMinEl=0",       "RotStep=1.0",
                                   "RotatorKept=",
                                   "SkyOpen=0",        "SkyGeometry=",
                                   "SkyRange=90",      "Predict=1",
                                   "PredictMaxSeconds=30",
                                   "WindowGeometry=294,265,687,371",
                                   "DxLoc=",           "DxAlt=0",
                                   "PathMinEl=0.0",    "FrequencyMHz=0",
                                   "AutoFollow=0",     "Horizon=",
                                   "DxHorizon=",       "PathRefraction=1",
                                   "TxPowerW=100",
                                   "AntGainDbi=15",    "DxAntGainDbi=15",
                                   "NoiseFigureDb=2",  "BandwidthHz=2500",
                                   "RequiredSnrDb=0",  "LinkLossDb=3",
                                   "RcsDbsm=20",       "PathRank=view",
                                   "Receiver=",         "ServiceSeconds=0",
                                   "PathBox=0",        "PathLeadMinutes=10"};
        QCOMPARE(SplitLines(text.toStdString()), expected);
    }

    void layoutFollowsTheTable()
    {
        WindowSession session;
        QVERIFY(session.Show());
        TForm1& form = *session.form;
        // 687 by 371 is the first size that the geometry table below is measured against.
        QCOMPARE(form.size(), QSize(687, 371));

        // Each entry is an object name and its expected rectangle (x, y, width, height) relative
        // to its parent widget.
        const struct {
            const char* name;
            QRect place;
        } places[] = {
            {"Label1", {16, 17, 44, 13}},  {"Edit1", {64, 15, 52, 21}},   {"Label2", {128, 17, 47, 13}},
            {"Edit2", {180, 15, 52, 21}},  {"Label4", {248, 17, 41, 13}}, {"Edit4", {294, 15, 45, 21}},
            {"Label6", {359, 17, 47, 13}}, {"Edit6", {412, 15, 45, 21}},  {"Label3", {472, 17, 36, 13}},
            {"Edit3", {515, 15, 45, 21}},  {"Panel1", {576, 10, 95, 30}}, {"Label7", {8, 8, 45, 13}},
            {"Edit7", {64, 5, 27, 21}},    {"Memo2", {16, 48, 657, 150}}, {"Memo1", {16, 213, 658, 124}},
            {"StatusBar1", {0, 344, 687, 27}},
        };
        for (const auto& [name, place] : places)
            QVERIFY2(session.Child(name)->geometry() == place, name);
        // Each label's text must fit in its width with the current font, so no label is cut off.
        for (const char* label : {"Label1", "Label2", "Label3", "Label4", "Label6", "Label7"}) {
            auto* shown = session.Child<QLabel>(label);
            QVERIFY2(shown->fontMetrics().horizontalAdvance(shown->text()) <= shown->width(), label);
        }
        // Edit7 and Label7 sit inside Panel1, so their rectangles in the table are relative to
        // Panel1. That is why Label7 at 8,8 does not collide with Label1.
        QCOMPARE(session.Child("Edit7")->parentWidget(), session.Child("Panel1"));
        QCOMPARE(session.Child("Label7")->parentWidget(), session.Child("Panel1"));
        // 10 000 ms is the default PollSeconds=10.
        QCOMPARE(session.Child<QTimer>("OpenSkyTimer")->interval(), 10000);

        // Growing the window by 200 by 100 px: Memo2 takes all the extra height and width (657×150
        // becomes 857×250). Memo1 only widens and moves down by 100 px (213 to 313). Panel1 moves
        // right by 200 px, the status bar moves down and widens, and Edit3 stays where it was.
        form.resize(887, 471);
        QCOMPARE(session.Child("Memo2")->geometry(), QRect(16, 48, 857, 250));
        QCOMPARE(session.Child("Memo1")->geometry(), QRect(16, 313, 858, 124));
        QCOMPARE(session.Child("Panel1")->geometry(), QRect(776, 10, 95, 30));
        QCOMPARE(session.Child("StatusBar1")->geometry(), QRect(0, 444, 887, 27));
        QCOMPARE(session.Child("Edit3")->geometry(), QRect(515, 15, 45, 21));

        // One line per aircraft: no wrapping, and the lists are read-only.
        for (const char* list : {"Memo1", "Memo2"}) {
            auto* view = session.Child<TextListView>(list);
            QCOMPARE(view->lineWrapMode(), QPlainTextEdit::NoWrap);
            QVERIFY(view->isReadOnly());
            QCOMPARE(view->focusPolicy(), Qt::StrongFocus);
        }
        // Only the raw-data list has both scroll bars always shown; the track list's policy is not
        // checked.
        QCOMPARE(session.Child<TextListView>("Memo1")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(session.Child<TextListView>("Memo1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!form.windowIcon().isNull());
    }

    void hintsAccessibleNamesAndTabOrder()
    {
        WindowSession session;
        QVERIFY(session.Show());
        QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
        // The DDE indicator's tip is set once the endpoint is serving, which happens after Show,
        // hence the retrying compare.
        QTRY_COMPARE(session.Child("DdeState")->toolTip(), QStringLiteral("DDE: serving as dde.Avistrel"));

        QMap<QString, QString> hints;
        // Collects every child with a non-empty tool tip. Comparing the whole map also proves that
        // no other widget has one.
        for (QWidget* widget : session.form->findChildren<QWidget*>()) {
            if (!widget->toolTip().isEmpty())
                hints.insert(widget->objectName(), widget->toolTip());
        }
        QVERIFY(session.form->toolTip().isEmpty());
        const QMap<QString, QString> expected = {{"Edit6", "46.7292/11.6250"},
                                                 {"Edit3", "ScatterPoint Radius"},
                                                 {"Memo2", "ondBclick = select track!"},
                                                 {"Memo1", "onclick = datarequest!"},
                                                 {"RotatorPanel", "Rotator: off\nDouble-click to set up the rotator."},
                                                 {"DdeState", "DDE: serving as dde.Avistrel"},
                                                 {"ServicePanel", "OpenSky: anonymous: 400 credits a day\n"
                                                                  "A day's 400 credits last 1 h 6 min: 1 credit a "
                                                                  "query every 10 s\n"
                                                                  "Double-click for the account dialog."},
                                                 {"StatusPanel0", "Double-click or F2: show or hide the sky view"}};
        QCOMPARE(hints, expected);

        // Names are read through the accessibility interface, so the check covers what a screen
        // reader is actually given rather than one widget property.
        const QMap<QString, QString> spoken = {{"Edit1", "QTH Lat"},  {"Edit2", "QTH Lon"},    {"Edit4", "QTH Alt"},
                                               {"Edit6", "Scatter P"}, {"Edit3", "Radius"},     {"Edit7", "Track Nr"},
                                               {"Memo1", "Raw data"}, {"Memo2", "Track list"}};
        for (auto it = spoken.begin(); it != spoken.end(); ++it) {
            QWidget* control = session.Child(it.key().toLatin1().constData());
            QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), it.value());
        }

        // The fields in their order, then the two lists and the status bar.
        session.Child("Edit1")->setFocus();
        QStringList visited;
        // Nine Tabs from Edit1 land back on Edit1. The chain therefore has exactly nine stops, and
        // the labels, Panel1 and the status indicators take no Tab focus.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"Edit2", "Edit4", "Edit6", "Edit3", "Edit7", "Memo1", "Memo2", "StatusBar1",
                                       "Edit1"}));
        QStringList back;
        // Backtab from Edit1 walks the same chain in reverse, starting with the status bar.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            back << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(back, QStringList({"StatusBar1", "Memo2", "Memo1", "Edit7"}));
    }

    void statusPanelOneShowsItsWholeText()
    {
        WindowSession session;
        QVERIFY(session.Show());
        auto* panel0 = session.Child<QLabel>("StatusPanel0");
        auto* panel1 = session.Child<QLabel>("StatusPanel1");
        // 450 px is panel 0's width at the first size, before any long text arrives in panel 1.
        QCOMPARE(panel0->width(), 450);
        QVERIFY(panel1->width() >= 150);
        auto* dde = session.Child<StatusPanel>("DdeState");
        // Waits for the DDE endpoint, which changes the indicator's condition asynchronously.
        QTRY_COMPARE(dde->condition(), StatusPanel::Condition::Good);
        QCOMPARE(dde->mark(), QStringLiteral("DDE"));

        // The longest value the item can hold; panel 0 gives up room for it.
        session.form->SetStatusText(1, "DDE= " + std::string(50, '8'));
        QTRY_VERIFY(panel1->width() >= panel1->sizeHint().width());
        QVERIFY(panel0->width() < 450);
        QVERIFY(panel1->geometry().right() < session.Child("ServicePanel")->geometry().left());
    }

    // At the first size, with a rotator whose text is long and an aircraft
    // followed: panel 0 at 450 px from the left, panel 1 with its whole
    // text, then the three indicators inside the window, each with its whole
    // text for the tool tip and a screen reader, each opening what it opened
    // before. A wider window widens panel 1 only.
    void statusBarAtTheFirstSize()
    {
        // A rotator server started by the test. Ready must be true before its address is put into
        // the settings.
        RealRotctld rotctld;
        QVERIFY(rotctld.Ready());
        // The settings text is the server's settings followed by one more key line ending in CRLF.
        WindowSession session(SettingsFor(*serverPtr) + "Rotator=" + rotctld.Address() + "\r\n");
        QVERIFY(session.Show());
        auto* rotator = session.Child<RotatorPanel>("RotatorPanel");
        // The client connects asynchronously; up to 10 s are allowed for it to reach Ready.
        QTRY_COMPARE_WITH_TIMEOUT(rotator->client().state(), RotatorClient::State::Ready, 10000);
        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        // The third comma-free field sequence starting "BBB222/" shows that track 2 was chosen and
        // published.
        QVERIFY(session.Published().rfind("BBB222/", 0) == 0);
        // The rotator text gains ", at " only once it follows the chosen aircraft, which happens
        // after the publish.
        QTRY_VERIFY(rotator->text().contains(QStringLiteral(", at ")));
        // Far wider than its indicator: as a panel it took 250 px.
        QTRY_VERIFY(rotator->fontMetrics().horizontalAdvance(rotator->text()) > 4 * rotator->width());

        TForm1& form = *session.form;
        QCOMPARE(form.width(), 687);
        QWidget* bar = session.Child("StatusBar1");
        auto* panel0 = session.Child<StatusPanel>("StatusPanel0");
        auto* panel1 = session.Child<StatusPanel>("StatusPanel1");
        QCOMPARE(panel1->text(), QString::fromStdString("DDE= " + session.Published()));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
        // Checks the whole bar for a given panel 1 width. The indicators are walked left to right,
        // and left holds the previous right edge so that each must start after it. A failing
        // QCOMPARE or QVERIFY inside the lambda returns from the lambda only; the failure is still
        // recorded for the test.
        const auto checkLayout = [&](int panel1Width) {
            QCOMPARE(panel0->width(), 450);
            QVERIFY(panel0->x() <= 4);
            QVERIFY(panel1->x() > panel0->geometry().right());
            QCOMPARE(panel1->width(), panel1Width);
            QVERIFY(panel1->contentsRect().width() >= panel1->fontMetrics().horizontalAdvance(panel1->text()));
            int left = panel1->geometry().right();
            for (const char* name : {"ServicePanel", "DdeState", "RotatorPanel"}) {
                auto* indicator = session.Child<StatusPanel>(name);
                const QRect place = indicator->geometry();
                QVERIFY2(indicator->isVisible(), name);
                QVERIFY2(place.left() > left, name);
                QVERIFY2(place.width() >= 12, name);
                QVERIFY2(place.right() < bar->width(), name);
                QVERIFY2(indicator->fontMetrics().horizontalAdvance(indicator->mark()) <=
                             indicator->contentsRect().width(), name);
                // Moves the boundary to this indicator's right edge for the next one.
                left = place.right();
                // What a screen reader finds: on screen, inside the window.
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(indicator);
                // What a screen reader finds must be visible and lie within the window's
                // accessible rectangle, not outside the bar.
                QVERIFY2(!spoken->state().invisible, name);
                QVERIFY2(window->rect().contains(spoken->rect()), name);
            }
        };
        // Once the layout has taken panel 1's new text.
        QTRY_VERIFY(panel1->width() >= panel1->sizeHint().width());
        // The first call passes panel 1's own width, so only the other rules are checked. The 150
        // px minimum is checked separately.
        checkLayout(panel1->width());
        QVERIFY(panel1->width() >= 150);

        // Each indicator's whole text, for the eye and the ear.
        const auto spoken = [](QWidget* widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
        };
        auto* service = session.Child<StatusPanel>("ServicePanel");
        QVERIFY(service->text().startsWith(QStringLiteral("OpenSky: ")));
        // The service's description is its text plus the credit-budget line, as at start.
        QCOMPARE(spoken(service),
                 service->text() + "\nA day's 400 credits last 1 h 6 min: 1 credit a query every 10 s");
        QVERIFY(service->toolTip().startsWith(service->text() + "\n"));
        QCOMPARE(service->mark(), QStringLiteral("OS"));
        auto* dde = session.Child<StatusPanel>("DdeState");
        QCOMPARE(spoken(dde), QStringLiteral("DDE: serving as dde.Avistrel"));
        QCOMPARE(dde->toolTip(), spoken(dde));
        QCOMPARE(dde->condition(), StatusPanel::Condition::Good);
        // The rotator's description appends the rotator server's address in parentheses; its tool
        // tip starts with that and has more lines after it.
        QCOMPARE(spoken(rotator), rotator->text() + " (" + QString::fromStdString(rotctld.Address()) + ")");
        QVERIFY(rotator->toolTip().startsWith(spoken(rotator) + "\n"));
        QCOMPARE(rotator->condition(), StatusPanel::Condition::Good);

        // Double clicks open the dialogs as before.
        QTest::mouseDClick(service, Qt::LeftButton);
        // The dialog may be created on the double click, so the pointer is checked before
        // isVisible.
        QTRY_VERIFY(form.accountDialog() && form.accountDialog()->isVisible());
        form.accountDialog()->close();
        QTest::mouseDClick(rotator, Qt::LeftButton);
        RotatorDialog* dialog = nullptr;
        // The assignment inside the condition is retried until a RotatorDialog child exists and is
        // shown.
        QTRY_VERIFY((dialog = form.findChild<RotatorDialog*>()) && dialog->isVisible());
        dialog->reject();

        // Widening by 200 px must go entirely to panel 1. checkLayout still demands that panel 0
        // stay at 450 px and that every indicator stay inside the bar.
        const int firstWidth = panel1->width();
        form.resize(887, 371);
        QTRY_COMPARE(bar->width(), 887);
        checkLayout(firstWidth + 200);
    }

    // The menu of the status bar: Tab reaches the bar, and the menu key (as
    // the platform hands it to the window), Shift+F10 or Enter open a menu
    // whose entries open the account, rotator and DX station dialogs, the
    // sky view and the Path window.
    void statusBarMenuFromTheKeyboard()
    {
        WindowSession session;
        QVERIFY(session.Show());
        QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
        auto* bar = session.Child<StatusBar>("StatusBar1");
        // The menu belongs to the status bar and is reused, so isVisible on this one object tells
        // whether any key opened it.
        QMenu* menu = bar->menu();
        QStringList entries;
        // Entries keep their '&' accelerator and the tab-separated shortcut text, so the
        // accelerators used below (A, R, S, D, P) are part of the comparison.
        for (const QAction* action : menu->actions())
            entries << action->text();
        QCOMPARE(entries, QStringList({"&Account...", "&Rotator...", "&Sky view\tF2", "&DX station...",
                                       "&Link budget...", "&Path\tF3"}));

        // From Track Nr, three Tabs pass Memo1 and Memo2 and reach the status bar, following the
        // tab chain checked in hintsAccessibleNamesAndTabOrder.
        session.Child("Edit7")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bar);
        // A keyboard context-menu event is sent to the window's QWindow, where the platform
        // delivers the menu key, not to the bar widget.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QCoreApplication::sendEvent(session.form->windowHandle(), &menuKey);
        QTRY_VERIFY(menu->isVisible());
        // 'A' picks "&Account...". The menu must be closed once the dialog is open.
        QTest::keyClick(menu, Qt::Key_A);
        QTRY_VERIFY(session.form->accountDialog() && session.form->accountDialog()->isVisible());
        QVERIFY(!menu->isVisible());
        session.form->accountDialog()->close();

        // Each opened dialog takes activation, so the window is reactivated and the bar refocused
        // before the key is sent. Focus is set with TabFocusReason, as if reached by Tab.
        const auto reopen = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            session.form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
            bar->setFocus(Qt::TabFocusReason);
            QTest::keyClick(bar, key, modifiers);
            QTRY_VERIFY(menu->isVisible());
        };
        // Shift+F10 is the second way to open the menu; Enter is used for the remaining entries.
        reopen(Qt::Key_F10, Qt::ShiftModifier);
        QTest::keyClick(menu, Qt::Key_R);
        RotatorDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = session.form->findChild<RotatorDialog*>()) && dialog->isVisible());
        dialog->reject();

        reopen(Qt::Key_Return, Qt::NoModifier);
        QTest::keyClick(menu, Qt::Key_D);
        // The DX station dialog belongs to the path object; the window is found through
        // session.form->path().
        QTRY_VERIFY(session.form->path().dialog() && session.form->path().dialog()->isVisible());
        session.form->path().dialog()->reject();

        reopen(Qt::Key_Return, Qt::NoModifier);
        QTest::keyClick(menu, Qt::Key_S);
        QTRY_VERIFY(session.form->sky().window().isVisible());

        // F10 alone and other keys open nothing.
        session.form->sky().Toggle();
        session.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
        bar->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_F10, Qt::Key_A, Qt::Key_Down})
            QTest::keyClick(bar, key);
        // A menu opens through the event loop. The short wait gives any wrongly opened menu the
        // chance to appear before the check.
        QTest::qWait(50);
        QVERIFY(!menu->isVisible());

        reopen(Qt::Key_Return, Qt::NoModifier);
        // 'P' opens the Path window, the last entry.
        QTest::keyClick(menu, Qt::Key_P);
        QTRY_VERIFY(session.form->path().window().isVisible());
    }

    // With the keyboard alone: Tab to the raw-data list, Space or Enter
    // switch data requests as a click does; Tab to the track list, arrows to
    // a line, Enter puts its number into Track Nr as a double click does.
    void keyboardAloneSwitchesAndChooses()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
        // Sends each key to whatever has focus now, so a press follows focus as it moves.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        session.Child("Edit1")->setFocus(Qt::TabFocusReason);
        // Six Tabs from Edit1 pass Edit2, Edit4, Edit6, Edit3 and Edit7, and land on the raw-data
        // list.
        for (int i = 0; i < 6; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), session.Child("Memo1"));

        // Switching on polls at once: one request, before the timer ever fires.
        press(Qt::Key_Space);
        QVERIFY(session.state().Running);
        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = on"));
        QCOMPARE(serverPtr->Targets().size(), std::size_t{1});
        // Return switches off again without a request. The keypad Enter then switches on, making
        // the second request.
        press(Qt::Key_Return);
        QVERIFY(!session.state().Running);
        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
        press(Qt::Key_Enter);
        QVERIFY(session.state().Running);
        QCOMPARE(serverPtr->Targets().size(), std::size_t{2});
        // Keys that do not stand for a click leave it alone.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_A, Qt::Key_End})
            press(key);
        QVERIFY(session.state().Running);
        QCOMPARE(serverPtr->Targets().size(), std::size_t{2});

        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), session.Child("Memo2"));
        // Space there is no choice.
        press(Qt::Key_Space);
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("0"));
        // Ctrl+Home goes to the first line; two Downs put the cursor on the third line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        // A poll in between keeps the line the keyboard is on.
        auto* timer = session.Child<QTimer>("OpenSkyTimer");
        // Shortening the interval forces a poll within about 20 ms. The interval is restored right
        // after the third request, so the rebuilt list is shown while the cursor should stay on
        // its line.
        timer->start(20);
        QTRY_VERIFY(serverPtr->Targets().size() >= 3);
        timer->start(10000);
        // Return on a line only copies its number into Track Nr and moves focus there. TrackNr
        // stays 0 until Return is pressed in the field itself.
        press(Qt::Key_Return);
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), session.Child("Edit7"));
        QCOMPARE(session.state().TrackNr, 0);
        // This Return is in Track Nr and accepts the choice. The third aircraft's call sign is
        // then published.
        press(Qt::Key_Return);
        QCOMPARE(session.state().TrackNr, 3);
        QVERIFY(session.Published().rfind("CCC333/", 0) == 0);
        QVERIFY(session.state().Running);
    }

    // Texts longer than their fields show from the start, at start and after
    // the operator leaves a field: "580.0000" never reads as "0.0000".
    void fieldsShowTheirTextFromTheStart()
    {
        // Each value is longer than its field can show, so each field must scroll to show its
        // start.
        WindowSession session("[Avistrel]\r\nQth_Lat=-46.123456\r\nQth_Lon=-11.123456\r\nQth_Alt=580.0000\r\n"
                              "Radius=1.2345678\r\n");
        QVERIFY(session.Show());
        QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
        // What the field shows inside its frame, against the same field
        // scrolled to its start and to its end; the two differ, or the
        // comparison would say nothing.
        const auto showsStart = [](QLineEdit* edit) {
            // Builds an unshown copy of the field with the same text, font, palette and size. It
            // grabs the area 3 px inside the frame once scrolled to the start and once to the end.
            QLineEdit same(edit->text());
            same.setFont(edit->font());
            same.setPalette(edit->palette());
            same.resize(edit->size());
            const QRect inside = edit->rect().adjusted(3, 3, -3, -3);
            same.setCursorPosition(0);
            const QImage start = same.grab(inside).toImage();
            // end(false) moves the cursor to the end without selecting, which scrolls the copy to
            // its last characters.
            same.end(false);
            const QImage end = same.grab(inside).toImage();
            const QImage shown = edit->grab(inside).toImage();
            // Grey levels apart, summed: the window's active colours differ a
            // little from those of a field drawn alone.
            const auto apart = [](const QImage& a, const QImage& b) {
                // The sum of absolute grey differences over all pixels. Both images come from the
                // same rectangle of same-sized widgets, so their sizes agree.
                long sum = 0;
                for (int y = 0; y < a.height(); ++y) {
                    for (int x = 0; x < a.width(); ++x)
                        sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
                }
                return sum;
            };
            // Three conditions: the cursor is at 0; the start and end pictures differ by more than
            // 1000, so the check means something; and the field is at least four times closer to
            // the start picture than to the end. For example, 300 from the start and 5000 from the
            // end passes, because 4×300 = 1200 < 5000.
            return edit->cursorPosition() == 0 && apart(start, end) > 1000 && 4 * apart(shown, start) < apart(shown, end);
        };
        const char* const fields[] = {"Edit1", "Edit2", "Edit4", "Edit3"};
        // Every long field starts with its cursor at the beginning.
        for (const char* name : fields)
            QCOMPARE(session.Child<QLineEdit>(name)->cursorPosition(), 0);
        // Drawn without a focused field's cursor.
        session.Child("Memo2")->setFocus();
        for (const char* name : fields) {
            auto* edit = session.Child<QLineEdit>(name);
            // Too long for the field, or the test would show nothing.
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->contentsRect().width() - 4, name);
            QVERIFY2(showsStart(edit), name);
        }
        // The altitude is shown as written in the settings.
        QCOMPARE(Text(session, "Edit4"), QStringLiteral("580.0000"));

        // Typed by the operator, then left with Tab, Shift+Tab or a click.
        auto* alt = session.Child<QLineEdit>("Edit4");
        alt->setFocus(Qt::TabFocusReason);
        alt->clear();
        // Typing leaves the cursor at the end of the text.
        QTest::keyClicks(alt, "1234.5678");
        // Painting once lets the field scroll to its cursor before the check that the cursor is
        // past the start.
        alt->grab();
        QVERIFY(alt->cursorPosition() > 0);
        // Leaving with Tab must bring the view back to the start, even though the cursor was at
        // the end.
        QTest::keyClick(alt, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), session.Child("Edit6"));
        QVERIFY(showsStart(alt));
        auto* lat = session.Child<QLineEdit>("Edit1");
        lat->setFocus(Qt::TabFocusReason);
        // Backtab from Edit1 leaves it for the previous stop in the chain, the status bar.
        lat->end(false);
        QTest::keyClick(lat, Qt::Key_Backtab);
        QVERIFY(showsStart(lat));
        auto* lon = session.Child<QLineEdit>("Edit2");
        // Mouse focus and a click into the track list is the third way to leave a field.
        lon->setFocus(Qt::MouseFocusReason);
        lon->end(false);
        QTest::mouseClick(session.Child<TextListView>("Memo2")->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(QApplication::focusWidget(), session.Child("Memo2"));
        QVERIFY(showsStart(lon));
    }

    // The window's place and size are kept in WindowGeometry, after the older keys;
    // without it, or with one that cannot be used, the first place and size.
    void windowPlaceIsKeptBetweenRuns()
    {
        // The ini is read inside the inner block, so the first session is destroyed before the
        // second one starts from the same text.
        QByteArray ini;
        {
            WindowSession session;
            QVERIFY(session.Show());
            // Without WindowGeometry the window opens at the first place and size.
            QCOMPARE(session.form->pos(), QPoint(294, 265));
            QCOMPARE(session.form->size(), QSize(687, 371));
            session.form->move(120, 140);
            session.form->resize(900, 520);
            // Moving a window can complete asynchronously, so the position is waited for before
            // closing.
            QTRY_COMPARE(session.form->pos(), QPoint(120, 140));
            QVERIFY(session.form->close());
            QFile file(session.Path("Avistrel.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            ini = file.readAll();
        }
        // WindowGeometry is written as x,y,width,height after PredictMaxSeconds, and the keys
        // after it keep their order. On failure the whole ini is printed.
        QVERIFY2(ini.endsWith("\nPredictMaxSeconds=30\nWindowGeometry=120,140,900,520\nDxLoc=\nDxAlt=0\n"
                              "PathMinEl=0.0\nFrequencyMHz=0\nAutoFollow=0\nHorizon=\nDxHorizon=\nPathRefraction=1\n"
                              "TxPowerW=100\nAntGainDbi=15\nDxAntGainDbi=15\n"
                              "NoiseFigureDb=2\nBandwidthHz=2500\nRequiredSnrDb=0\nLinkLossDb=3\nRcsDbsm=20\nPathRank=view\n"
                              "Receiver=\nServiceSeconds=0\nPathBox=0\nPathLeadMinutes=10\n"),
                 ini.constData());

        // The place and size are applied at construction, before Show, and Show keeps the size.
        WindowSession again(ini.toStdString());
        QCOMPARE(again.form->pos(), QPoint(120, 140));
        QCOMPARE(again.form->size(), QSize(900, 520));
        QVERIFY(again.Show());
        QCOMPARE(again.form->size(), QSize(900, 520));
        QVERIFY(again.form->close());
        QFile file(again.Path("Avistrel.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Writing back what was read gives the same bytes, so a run that changes nothing leaves
        // the file as it was.
        QCOMPARE(file.readAll(), ini);
    }

    void unusableWindowPlacesGiveTheFirstOne_data()
    {
        // Each row gives a WindowGeometry text and the place and size expected from it.
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QSize>("size");
        QTest::newRow("empty") << "" << QPoint(294, 265) << QSize(687, 371);
        QTest::newRow("words") << "left,top,wide,high" << QPoint(294, 265) << QSize(687, 371);
        QTest::newRow("three numbers") << "1,2,800" << QPoint(294, 265) << QSize(687, 371);
        // 600 px is narrower than the first width of 687, so the whole value is rejected, place
        // included.
        QTest::newRow("narrower than the first size") << "10,10,600,400" << QPoint(294, 265) << QSize(687, 371);
        // A width of 99999 is rejected too, and the first place and size are used.
        QTest::newRow("too large") << "0,0,99999,400" << QPoint(294, 265) << QSize(687, 371);
        // A screen taken away: the size stays, the place is the first one.
        QTest::newRow("on no screen") << "-90000,-90000,800,400" << QPoint(294, 265) << QSize(800, 400);
        // Blanks around numbers are accepted. A height of 300 (below the first height of 371) is
        // accepted here, while the narrower row is rejected, so of the two dimensions only the
        // width is limited in these rows.
        QTest::newRow("blanks around") << " 30 , 40 ,700, 300 " << QPoint(30, 40) << QSize(700, 300);
    }

    void unusableWindowPlacesGiveTheFirstOne()
    {
        QFETCH(QString, geometry);
        QFETCH(QPoint, place);
        QFETCH(QSize, size);
        // Checked without Show: the geometry is already set at construction.
        WindowSession session("[Avistrel]\r\nWindowGeometry=" + geometry.toStdString() + "\r\n");
        QCOMPARE(session.form->pos(), place);
        QCOMPARE(session.form->size(), size);
    }

    void switchingOnPollsAtOnceAndOffKeepsTheValue()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());

        // A click on the raw-data list switches data requests on and polls at once.
        session.Click("Memo1");

        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = on"));
        QVERIFY(session.state().Running);
        // While polling runs, the five station fields are disabled.
        QVERIFY(InputsEnabled(session, false));
        QCOMPARE(session.Child("Memo1")->toolTip(), QStringLiteral("onClick = stop data request!"));
        // The query line, four vectors and the empty line after the last.
        const QStringList raw = session.Lines("Memo1");
        QCOMPARE(raw.size(), 6);
        // The query starts from the scatter point's latitude minus the radius. The locator's tool
        // tip gives 46.7292 and the radius is 0.7, which makes 46.0292.
        QVERIFY(raw[0].startsWith(QString::fromStdString(serverPtr->BaseUrl()) + kStatesPath + "?lamin=46.0292&"));
        // raw[0] is the query line, so raw[3] is the third aircraft's vector.
        QCOMPARE(raw[3], QString::fromStdString(RawLineOf(FourAircraft()[2])));
        const QStringList tracks = session.Lines("Memo2");
        // Track lines are numbered from 1, so tracks[2] is line "3:".
        QCOMPARE(tracks.size(), 4);
        QVERIFY(tracks[2].startsWith(QStringLiteral("3: CCC333:   Az=")));
        QVERIFY(tracks[2].contains(QStringLiteral("\u00B0   El=")));
        auto* timer = session.Child<QTimer>("OpenSkyTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 10000);
        // Only the switch-on poll so far; the 10 s timer has not fired.
        QCOMPARE(serverPtr->Targets().size(), std::size_t{1});

        // Choosing track 3 while on publishes its value and makes a second request.
        session.Child<QLineEdit>("Edit7")->setText("3");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        const std::string published = session.Published();
        QVERIFY(published.rfind("CCC333/", 0) == 0);
        const QString panel1 = Text(session, "StatusPanel1");

        // A second click switches off without a request.
        session.Click("Memo1");

        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
        QVERIFY(!session.state().Running);
        QVERIFY(InputsEnabled(session, true));
        QCOMPARE(session.Child("Memo1")->toolTip(), QStringLiteral("onClick = start data request!"));
        QVERIFY(!timer->isActive());
        // Switching off puts "0" back into Track Nr but keeps the published value and panel 1's
        // text.
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("0"));
        QCOMPARE(session.Published(), published);
        QCOMPARE(Text(session, "StatusPanel1"), panel1);
        // Two requests: the switch-on poll and the poll from the choice.
        QCOMPARE(serverPtr->Targets().size(), std::size_t{2});
    }

    void enterChoosesOrStops_data()
    {
        // Each row gives what is typed into Track Nr, whether Enter keeps data requests on, the
        // TrackNr then stored, and the call sign expected to be published.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("trackNr");
        QTest::addColumn<QString>("call");

        // A leading blank or plus sign is accepted as the number.
        QTest::newRow("3") << "3" << true << 3 << "CCC333";
        QTest::newRow("blank 2") << " 2" << true << 2 << "BBB222";
        QTest::newRow("+2") << "+2" << true << 2 << "BBB222";
        // A number beyond the four lines is accepted but finds no call sign, so only the reset
        // value is published.
        QTest::newRow("beyond the list") << "9" << true << 9 << "";
        // Rejected entries switch off. "-1" stores -1 and "12x" stores 12 in TrackNr even so;
        // letters, empty text and non-ASCII digits store 0.
        QTest::newRow("0") << "0" << false << 0 << "";
        QTest::newRow("-1") << "-1" << false << -1 << "";
        QTest::newRow("letters") << "abc" << false << 0 << "";
        QTest::newRow("empty") << "" << false << 0 << "";
        QTest::newRow("12x") << "12x" << false << 12 << "";
        QTest::newRow("q") << "q" << false << 0 << "";
        QTest::newRow("non-ASCII") << QStringLiteral("\u00B2\u4E2D") << false << 0 << "";
    }

    void enterChoosesOrStops()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, trackNr);
        QFETCH(QString, call);
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        session.Click("Memo1");
        QVERIFY(session.state().Running);
        // Remembered so that a rejected entry can be shown to leave the panels untouched.
        const QString panel0Before = Text(session, "StatusPanel0");
        const QString panel1Before = Text(session, "StatusPanel1");

        // What panel 1 and the item show while the chosen track's poll runs.
        QString panel1DuringPoll;
        std::string publishedDuringPoll;
        bool seenDuringPoll = false;
        // Queued with zero delay, so it runs at the first turn of the event loop after Enter. It
        // records the panel and the published value while the poll started by Enter is still in
        // progress.
        QTimer::singleShot(0, session.form.get(), [&] {
            seenDuringPoll = session.form->station().pollInProgress;
            panel1DuringPoll = Text(session, "StatusPanel1");
            publishedDuringPoll = session.Published();
        });
        session.Child<QLineEdit>("Edit7")->setText(typed);
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);

        StationState& st = session.state();
        // TrackNr holds the typed number whether the entry was accepted or not.
        QCOMPARE(st.TrackNr, trackNr);
        auto* timer = session.Child<QTimer>("OpenSkyTimer");
        if (accepted) {
            QVERIFY(seenDuringPoll);
            // During the poll, panel 1 shows the chosen call sign with three blank values, and the
            // reset value is published. For the row beyond the list, the call sign is empty.
            QCOMPARE(panel1DuringPoll, call + "/---/---/---");
            QCOMPARE(publishedDuringPoll, std::string(kResetValue));
            QCOMPARE(QString::fromStdString(st.TrackCall.str()), call);
            QVERIFY(st.Running);
            QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = on"));
            QVERIFY(timer->isActive());
            QCOMPARE(Text(session, "Edit7"), typed);
            // One request from switching on and one from the accepted choice.
            QCOMPARE(serverPtr->Targets().size(), std::size_t{2});
            const QStringList tracks = session.Lines("Memo2");
            // After the poll, the published value is the chosen line read by ValueOfLine, or the
            // reset value when no line has that number.
            const std::string expected =
                call.isEmpty() ? std::string(kResetValue) : Std(ValueOfLine(tracks[trackNr - 1]));
            QCOMPARE(session.Published(), expected);
            QCOMPARE(Text(session, "StatusPanel1"), "DDE= " + QString::fromStdString(expected));
            // Panel 0 shows the chosen line without its "3: " prefix. The prefix length is taken
            // from a one-digit number, which every accepted row uses.
            QCOMPARE(Text(session, "StatusPanel0"),
                     call.isEmpty() ? QString() : tracks[trackNr - 1].mid(QStringLiteral("3: ").size()));
        } else {
            QVERIFY(!st.Running);
            QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
            QVERIFY(InputsEnabled(session, true));
            QCOMPARE(session.Child("Memo1")->toolTip(), QStringLiteral("onClick = start data request!"));
            QVERIFY(!timer->isActive());
            QCOMPARE(Text(session, "Edit7"), QStringLiteral("0"));
            QCOMPARE(session.Published(), std::string(kResetValue));
            QCOMPARE(Text(session, "StatusPanel0"), panel0Before);
            QCOMPARE(Text(session, "StatusPanel1"), panel1Before);
            // A rejected entry makes no request; only the switch-on poll was made.
            QCOMPARE(serverPtr->Targets().size(), std::size_t{1});
        }
        // Neither accepted nor rejected input may leave a message box open.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void enterWhileOffOnlySetsTheCaption()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        session.Child<QLineEdit>("Edit7")->setText("3");

        // Enter while off changes only the title. Nothing is stored, published or requested.
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);

        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("3"));
        QCOMPARE(session.state().TrackNr, 0);
        // Published is an empty string here, not the reset value: nothing was ever published.
        QCOMPARE(session.Published(), std::string());
        QCOMPARE(Text(session, "StatusPanel1"), QString());
        QVERIFY(!session.Child<QTimer>("OpenSkyTimer")->isActive());
        QVERIFY(serverPtr->Targets().empty());
    }

    void theChoiceOutlivesSwitchingOffAndOn()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("3");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        session.Click("Memo1");
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("0"));
        // CCC333 is now the only aircraft, on the first line.
        serverPtr->Serve(kStatesPath, {AnswerJson({FourAircraft()[2]})});

        session.Click("Memo1");

        const QStringList tracks = session.Lines("Memo2");
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(session.Published(), Std(ValueOfLine(tracks[0])));
        QVERIFY(session.Published().rfind("CCC333/", 0) == 0);
        QCOMPARE(Text(session, "Edit7"), QStringLiteral("0"));
    }

    void doubleClickPutsTheLineIntoTheTrackField()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        QVERIFY(QTest::qWaitForWindowActive(session.form.get()));
        session.Click("Memo1");
        auto* tracks = session.Child<TextListView>("Memo2");
        QCOMPARE(tracks->blockCount(), 4);
        // Block 2 is the third line, found through the document.
        const QTextCursor third(tracks->document()->findBlockByNumber(2));
        // On the call sign of the third line.
        const QPoint onCallSign = tracks->cursorRect(third).center() + QPoint(30, 0);

        // The double click lands on the call sign of the third line, 30 px right of the line's
        // start.
        QTest::mouseDClick(tracks->viewport(), Qt::LeftButton, {}, onCallSign);

        QCOMPARE(Text(session, "Edit7"), QStringLiteral("3"));
        QCOMPARE(QApplication::focusWidget(), session.Child("Edit7"));
        // The double click also selects text in the list. The choice only fills Track Nr, so
        // TrackNr stays 0.
        QVERIFY(tracks->textCursor().hasSelection());
        QCOMPARE(session.state().TrackNr, 0);

        // A double click on the raw-data list is one click, not two: press,
        // release, press, double click, release, as the platform sends it.
        QWidget* raw = session.Child<TextListView>("Memo1")->viewport();
        // Data requests were switched on above, so this plain click switches them off.
        QTest::mousePress(raw, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(raw, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!session.state().Running);
        // Press, double click, release is how the platform reports a second click. It must not
        // switch on again.
        QTest::mousePress(raw, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseDClick(raw, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseRelease(raw, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!session.state().Running);
        // A click at once would be a triple click, which selects the line.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        session.Click("Memo1");
        QVERIFY(session.state().Running);
    }

    // An Enter typed while the fetch of a switch-on runs waits for the poll
    // to end, and then chooses from the list that poll has just built.
    void enterDuringAFetchChoosesFromTheNewList()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        // Swapping entries 1 and 3 puts DDD444 second. A choice of 2 must then take DDD444, not
        // the BBB222 of the first list.
        std::vector<StateVector> reordered = FourAircraft();
        std::swap(reordered[1], reordered[3]); // DDD444 is second now
        // The body is sent in 128-byte pieces with 150 ms between them, so the fetch is still
        // running 200 ms after switch-on.
        HttpFixture::Reply slow{AnswerJson(reordered)};
        slow.behaviour = HttpFixture::Behaviour::Slowly;
        slow.pieceSize = 128;
        slow.pause = std::chrono::milliseconds(150);
        serverPtr->Serve(kStatesPath, slow);
        // Track Nr is filled before switching on; only Enter is pressed later.
        session.Child<QLineEdit>("Edit7")->setText("2");

        bool typedDuringFetch = false;
        // Fires during the fetch started by the click below. It records that a poll is in progress
        // with an empty track list, then presses Enter.
        QTimer::singleShot(200, session.form.get(), [&] {
            typedDuringFetch = session.form->station().pollInProgress && session.Lines("Memo2").isEmpty();
            QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        });
        // Returns once the switch-on poll has ended; the Enter pressed during it is still pending.
        session.Click("Memo1");

        QVERIFY(typedDuringFetch);
        QCOMPARE(session.Lines("Memo2").size(), 4);
        // Right after the poll, the choice has not been applied yet.
        QCOMPARE(session.state().TrackNr, 0); // not yet: the poll has just ended
        QTRY_COMPARE_WITH_TIMEOUT(session.state().TrackNr, 2, 15000);
        QCOMPARE(QString::fromStdString(session.state().TrackCall.str()), QStringLiteral("DDD444"));
        QTRY_VERIFY_WITH_TIMEOUT(session.Published().rfind("DDD444/", 0) == 0, 15000);
        QVERIFY(session.state().Running);
    }

    void closeWithAnUnwritableSettingsFileKeepsTheWindow()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        session.Click("Memo1");
        // A directory with the file's name makes the settings file impossible to write.
        QVERIFY(QFile::remove(session.Path("Avistrel.ini")));
        QVERIFY(QDir(session.Path(".")).mkdir("Avistrel.ini")); // cannot be written as a file

        QString boxText;
        QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
        QTimer boxCloser;
        // Catches the error box like BoxCatcher does, and also records its icon.
        connect(&boxCloser, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                boxIcon = box->icon();
                box->accept();
            }
        });
        boxCloser.start(20);

        // A failed write makes close() return false, and the window stays open.
        QVERIFY(!session.form->close());

        // The message names the settings file under the process's current directory.
        QCOMPARE(boxText, "Unable to write to " + QDir::currentPath() + "/Avistrel.ini");
        QCOMPARE(boxIcon, QMessageBox::Critical);
        QVERIFY(session.form->isVisible());
        // Data requests are stopped even though the close failed.
        QVERIFY(!session.state().Running);
        QVERIFY(!session.Child<QTimer>("OpenSkyTimer")->isActive());
        // Left as they were: the window still reads "on" until clicked.
        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = on"));
        QVERIFY(InputsEnabled(session, false));

        // With the directory gone, a second close writes the file without any box.
        QVERIFY(QDir(session.Path(".")).rmdir("Avistrel.ini"));
        boxText.clear();
        QVERIFY(session.form->close());
        QVERIFY(boxText.isEmpty());
        QFile file(session.Path("Avistrel.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Qth_Lat=46.0000"));
    }

    // A close request while a poll fetches is handled at once: data requests
    // stop and the settings are written; the switch-on that was interrupted
    // starts no timer afterwards.
    void closeDuringAPollStopsPolling()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        HttpFixture::Reply slow{AnswerJson(FourAircraft())};
        slow.behaviour = HttpFixture::Behaviour::Slowly;
        slow.pieceSize = 128;
        slow.pause = std::chrono::milliseconds(150);
        serverPtr->Serve(kStatesPath, slow);
        bool closed = false;
        // Closes 200 ms after switch-on, while the slow fetch of the first poll is still running.
        QTimer::singleShot(200, session.form.get(), [&] { closed = session.form->close(); });

        // Returns after the interrupted poll has ended.
        session.Click("Memo1");

        QVERIFY(closed);
        QVERIFY(!session.form->isVisible());
        QVERIFY(!session.state().Running);
        // The switch-on that was cut short must not start the poll timer afterwards.
        QVERIFY(!session.Child<QTimer>("OpenSkyTimer")->isActive());
        QVERIFY(QFile::exists(session.Path("Avistrel.ini")));
    }

    // The desktop's close while curl still waits for a slow answer: the
    // fetch is stopped, the settings are written, and nothing is published
    // after that.
    void closeDuringASlowFetchEndsSoonAndPublishesNothingAfter()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        // Advise signals reach the bus only once the endpoint serves, so the counter would miss
        // them before that.
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);
        AdviseCounter advises;
        QVERIFY(advises.Watch());
        session.Click("Memo1");
        // A 30 s fetch timeout ensures that only the close can end the 20 s wait below within the
        // time limit.
        session.form->station().fetchTimeoutMs = 30000;
        HttpFixture::Reply slow{AnswerJson(FourAircraft())};
        slow.behaviour = HttpFixture::Behaviour::Slowly;
        // The whole body is sent as one piece after a 20 s pause.
        slow.pieceSize = slow.body.size();
        slow.pause = std::chrono::seconds(20);
        serverPtr->Serve(kStatesPath, slow);

        int advisesAtClose = -1;
        bool closed = false;
        // Closes 500 ms after Enter, while curl waits for the answer, and notes how many Advise
        // signals arrived by then.
        QTimer::singleShot(500, session.form.get(), [&] {
            closed = session.form->close();
            advisesAtClose = advises.count;
        });
        session.Child<QLineEdit>("Edit7")->setText("3");
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return); // publishes the reset value, then polls
        // Enter must return within 2 s although the server would answer only after 20 s, so the
        // close ended the fetch. On failure, the elapsed milliseconds are printed.
        QVERIFY2(clock.elapsed() < 2000, QByteArray::number(clock.elapsed()));

        QVERIFY(closed);
        QVERIFY(!session.form->isVisible());
        QVERIFY(QFile(session.Path("Avistrel.ini")).size() > 0);
        // Exactly one Advise by the time of the close: the reset value sent before the poll.
        QCOMPARE(advisesAtClose, 1);
        // The 18 bytes are the 15 characters of the reset value, CR and LF, and the string's
        // terminating zero byte.
        QCOMPARE(advises.last, QByteArray("---/---/---/---\r\n", 18));
        // Half a second later, still nothing further has been published.
        QTest::qWait(500);
        QCOMPARE(advises.count, 1);
        QCOMPARE(session.Published(), std::string("---/---/---/---"));
    }

    void startAndCloseInADeletedFolder()
    {
        WindowSession session;
        // Creates a folder, makes it the current directory, then removes it, so the process runs
        // in a directory that no longer exists.
        QVERIFY(QDir(session.Path(".")).mkdir("gone"));
        QVERIFY(QDir::setCurrent(session.Path("gone")));
        QVERIFY(QDir(session.Path(".")).rmdir("gone"));

        // Constructed directly, without the session's Show. The defaults are shown because no
        // settings file can be read.
        TForm1 form(session.dde);
        QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("46.0"));
        QCOMPARE(form.findChild<QLineEdit*>("Edit6")->text(), QStringLiteral("jn56tr"));
        form.show();
        // Created before close, so its timer is already running when the modal error box appears.
        BoxCatcher box;
        QVERIFY(!form.close());
        // Here the message names the file relative to the current directory.
        QCOMPARE(box.text, QStringLiteral("Unable to write to ./Avistrel.ini"));
        QVERIFY(form.isVisible());
    }

    // Every status panel's text is there for a screen reader, whoever sets it.
    void statusPanelTextsReachScreenReaders()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        // Reads a panel's accessible description by object name.
        const auto description = [&](const char* name) {
            return QAccessible::queryAccessibleInterface(session.Child(name))->text(QAccessible::Description);
        };
        QTRY_COMPARE(description("DdeState"), QStringLiteral("DDE: serving as dde.Avistrel"));

        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("2");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        // Choosing track 2 fills panel 0 with its line, starting with the call sign.
        QVERIFY(Text(session, "StatusPanel0").startsWith(QStringLiteral("BBB222:")));
        QCOMPARE(description("StatusPanel0"), Text(session, "StatusPanel0"));
        // The description of panel 1 is exactly its text, which is "DDE= " followed by the
        // published value.
        QCOMPARE(description("StatusPanel1"), QString::fromStdString("DDE= " + session.Published()));
        QCOMPARE(QAccessible::queryAccessibleInterface(session.Child("StatusPanel1"))->text(QAccessible::Name),
                 QStringLiteral("Published value"));

        // A panel added later gets the same.
        StatusPanel later(100, StatusPanel::Room::Yields);
        // A panel created outside the window: setting its text alone must also set the
        // description.
        later.setAccessibleName(QStringLiteral("Later"));
        later.setText(QStringLiteral("Rotator: 123.4\u00B0"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&later)->text(QAccessible::Description),
                 QStringLiteral("Rotator: 123.4\u00B0"));
    }

    // With a receiver as the source, its text stays in the data-source panel
    // until the next poll: the service's once-a-second refresh has nothing to
    // say about a receiver.
    void aReceiversStatusStaysBetweenPolls()
    {
        HttpFixture receiver;
        // The current time makes the receiver's answer look current.
        const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        receiver.Serve("/data/aircraft.json", {ReadsbAnswer(now, ManyReadsbAircraft(3))});
        // The receiver is the data source. A poll interval of an hour means no second poll happens
        // during the test.
        WindowSession session("[Avistrel]\r\nAdd=" + receiver.BaseUrl() +
                              "/data/aircraft.json\r\nPollSeconds=3600\r\n");
        QVERIFY(session.Show());
        auto* panel = session.Child<QLabel>("ServicePanel");
        // Before the first poll the panel says it has not asked yet.
        QCOMPARE(panel->text(), QStringLiteral("Receiver: not asked yet"));

        session.Click("Memo1");
        QVERIFY2(panel->text().startsWith(QStringLiteral("Receiver: 3 aircraft, ")), qPrintable(panel->text()));
        const QString shown = panel->text();
        // Three seconds span several of the service's once-a-second refreshes, and the receiver's
        // text must survive them all.
        QTest::qWait(3000);
        QCOMPARE(panel->text(), shown);
        // The tool tip adds the account dialog hint. The description carries the text alone.
        QCOMPARE(panel->toolTip(), shown + QStringLiteral("\nDouble-click for the account dialog."));
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Description), shown);
    }

    // A receiver beside the service and the path's box: one list of both,
    // the receiver's own indicator beside the service's, both at least 12 px
    // with panel 1 kept at 150 px or more at the first size, each with its
    // whole text for the tool tip and a screen reader; the Path window's top
    // line names the box and its price, and the service is asked for it.
    void aReceiverBesideTheServiceAndThePathsBox()
    {
        HttpFixture service;
        // One aircraft from the service and one from the receiver, so the list must hold both.
        service.Serve(kStatesPath,
                      {AnswerJson({StateVector{"4b1815", "SWR123  ", "Switzerland", "11.5", "49.5", "10000.0"}})});
        HttpFixture receiver;
        const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
        receiver.Serve("/data/aircraft.json",
                       {ReadsbAnswer(now, {Airliner("3c6444", "DLH4AB  ", "48.912345", "12.012345", "36000")})});
        // With PathBox=1 the query uses the path's box. DxLoc names the far station, and the
        // receiver is asked beside the service.
        WindowSession session(SettingsFor(service) + "Qth_Lat=48.0\r\nQth_Lon=11.0\r\nQth_Alt=500\r\nScP=jn58tr\r\n" +
                              "Radius=1.5\r\nReceiver=" + receiver.BaseUrl() +
                              "/data/aircraft.json\r\nDxLoc=JO62QM\r\nPathBox=1\r\nPollSeconds=3600\r\n");
        QVERIFY(session.Show());
        auto* rx = session.Child<StatusPanel>("ReceiverPanel");
        QVERIFY(rx->isVisible());
        QCOMPARE(rx->text(), QStringLiteral("Receiver: not asked yet"));

        session.Click("Memo1");
        // The track list holds both sources, with the service's aircraft first and the receiver's
        // second.
        QTRY_COMPARE(session.form->TrackLines().size(), std::size_t{2});
        QVERIFY(session.form->TrackLines()[0].starts_with("1: SWR123:"));
        QVERIFY(session.form->TrackLines()[1].starts_with("2: DLH4AB:"));
        QVERIFY2(rx->text().startsWith(QStringLiteral("Receiver: 1 aircraft, 1 in the box")), qPrintable(rx->text()));
        QCOMPARE(rx->mark(), QStringLiteral("RX"));
        QCOMPARE(QAccessible::queryAccessibleInterface(rx)->text(QAccessible::Description), rx->text());
        QCOMPARE(rx->toolTip(), rx->text());
        auto* os = session.Child<StatusPanel>("ServicePanel");
        QCOMPARE(os->mark(), QStringLiteral("OS"));
        // With one poll an hour, 24 queries at 2 credits use 48 of the day's 400, so the credits
        // last all day.
        QVERIFY2(os->toolTip().contains(
                     QStringLiteral("\nA day's 400 credits last all day: 2 credits a query every 3600 s\n")),
                 qPrintable(os->toolTip()));

        // The box went to the service, not the scatter point's.
        const std::vector<std::string> targets = service.Targets();
        QCOMPARE(targets.size(), std::size_t{1});
        // A single request, bounded by the path's box rather than by the scatter point and radius.
        QVERIFY2(targets[0] == "/api/states/all?lamin=47.6576&lomin=6.0676&lamax=52.7892&lomax=18.0156",
                 targets[0].c_str());
        // The receiver is asked once, at its own path.
        QCOMPARE(receiver.Targets(), std::vector<std::string>{"/data/aircraft.json"});

        // At the first size.
        QVERIFY(session.Child<QLabel>("StatusPanel1")->width() >= 150);
        QVERIFY(os->width() >= 12);
        QVERIFY(rx->width() >= 12);
        QVERIFY(rx->geometry().left() > os->geometry().right());
        // The receiver indicator sits right of the service's and ends inside the window.
        QVERIFY(rx->geometry().right() <= session.form->width());

        // Opens the Path window, whose top line describes the far station and the box.
        session.form->path().Toggle();
        auto* top = session.form->path().window().findChild<QLabel*>(QStringLiteral("PathStatus"));
        QVERIFY(top);
        // The box bounds match the query rounded to one decimal: 47.6576 shows as 47.7 and 18.0156
        // as 18.0.
        QCOMPARE(top->text(), QString::fromUtf8("DX JO62QM: 530.5 km at 17.7\u00B0; box 47.7\u201352.8\u00B0N, "
                                                "6.1\u201318.0\u00B0E: 2 credits a query"));
        // The longer line wraps and keeps its whole height.
        QTRY_VERIFY(top->height() >= top->heightForWidth(top->width()));
        // When the environment variable is set, pictures of both windows are saved under that
        // prefix; otherwise nothing is saved.
        if (const QByteArray picture = qgetenv("AVISTREL_TWO_SOURCES_PICTURE"); !picture.isEmpty()) {
            session.form->grab().save(QString::fromLocal8Bit(picture) + "-main.png");
            session.form->path().window().grab().save(QString::fromLocal8Bit(picture) + "-path.png");
        }
    }

    void pollTimerIsPrecise()
    {
        WindowSession session;
        // Checked without Show: the timer is set up at construction.
        auto* timer = session.Child<QTimer>("OpenSkyTimer");
        // A precise timer keeps the 10 s poll interval from being coarsened.
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QCOMPARE(timer->interval(), 10000);
    }

    // Only a press and a release inside the raw-data list, without selecting,
    // switch data requests.
    void rawListSwitchesOnlyOnAPlainClick_data()
    {
        // Each row gives where the press and release happen, the modifiers held, and whether data
        // requests switch on.
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("switches");
        // A point inside the viewport, near the top left of the first line.
        const QPoint inside(20, 10);
        QTest::newRow("click") << inside << inside << Qt::KeyboardModifiers() << true;
        // Releasing outside the list, below or to the left, cancels the click.
        QTest::newRow("released outside below") << inside << QPoint(20, 400) << Qt::KeyboardModifiers() << false;
        QTest::newRow("released outside left") << inside << QPoint(-30, 10) << Qt::KeyboardModifiers() << false;
        // Dragging 100 px along the first line selects text instead of switching.
        QTest::newRow("dragged to select") << inside << QPoint(120, 10) << Qt::KeyboardModifiers() << false;
        // Shift-click extends a selection to the cursor, so it does not switch.
        QTest::newRow("shift-click selects") << inside << inside << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                            << false;
    }

    void rawListSwitchesOnlyOnAPlainClick()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, switches);
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        // Two lines of raw text give the drag and the shift-click something to select.
        session.form->SetRawText("some text to select\r\nand a second line");
        session.form->ShowLists();
        auto* list = session.Child<TextListView>("Memo1");
        QWidget* viewport = list->viewport();
        // The cursor at the end, so that a shift-click selects up to it.
        QTextCursor cursor = list->textCursor();
        // The cursor at the end makes a shift-click select from the press point to the end.
        cursor.movePosition(QTextCursor::End);
        list->setTextCursor(cursor);

        // Press, move and release with the same modifiers, as a real drag would arrive.
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, press);
        QTest::mouseMove(viewport, release);
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, release);

        QCOMPARE(session.state().Running, switches);
        // One request if the click switched on, none otherwise.
        QCOMPARE(serverPtr->Targets().size(), std::size_t{switches ? 1u : 0u});
    }

    void everyKeystrokeInEveryFieldIsTaken()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        StationState& st = session.state();

        auto* lat = session.Child<QLineEdit>("Edit1");
        lat->clear();
        // Each keystroke is taken as it is typed: "4" then "46" set the latitude. "46," and "46,5"
        // do not parse, so 46.0 stays.
        QTest::keyClicks(lat, "46,5");
        QCOMPARE(st.QthLat, 46.0);
        session.Child<QLineEdit>("Edit2")->clear();
        // An emptied longitude field counts as 0.
        QCOMPARE(st.QthLon, 0.0);
        auto* alt = session.Child<QLineEdit>("Edit4");
        alt->clear();
        // A lone minus sign gives 0; the full "-12.5" then gives the negative altitude.
        QTest::keyClicks(alt, "-");
        QCOMPARE(st.QthAlt, 0.0);
        QTest::keyClicks(alt, "12.5");
        QCOMPARE(st.QthAlt, -12.5);

        // A locator is taken at its sixth character; a seventh leaves it.
        auto* locator = session.Child<QLineEdit>("Edit6");
        locator->clear();
        // Five characters leave the old locator in place.
        QTest::keyClicks(locator, "io91w");
        QCOMPARE(st.ScatterLocator, "jn56tr");
        QTest::keyClicks(locator, "m");
        QCOMPARE(st.ScatterLocator, "io91wm");
        // A western longitude is kept between 0 and 360 instead of going negative, and the tool
        // tip shows it the same way.
        QCOMPARE(st.ScatterLon, 359.875);
        QCOMPARE(locator->toolTip(), QStringLiteral("51.5208/359.8750"));
        // A seventh character makes the text no locator, and the six-character one stays.
        QTest::keyClicks(locator, "x");
        QCOMPARE(st.ScatterLocator, "io91wm");

        // Pastes of long and of non-ASCII text, in every field.
        const QString pastes[] = {QString(100000, QLatin1Char('9')), QStringLiteral("\u00E4\u20AC\u4E2D\U0001F600"),
                                  QStringLiteral("1e999999"), QStringLiteral("\t\r\n")};
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit6", "Edit7"}) {
            auto* edit = session.Child<QLineEdit>(name);
            for (const QString& paste : pastes) {
                // Select-all and insert replace the field's text as a paste does; a Backspace then
                // edits the pasted text.
                edit->selectAll();
                edit->insert(paste);
                QTest::keyClick(edit, Qt::Key_Backspace);
            }
        }
        // Track Nr is left with whatever the last paste and Backspace made. Enter while off must
        // only change the title, with no box shown and the window still open.
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        QCOMPARE(session.form->windowTitle(), QStringLiteral("Avistrel = off"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(session.form->isVisible());
    }

    void theReadmeCommandsReadAndWatchTheValue()
    {
        WindowSession session(SettingsFor(*serverPtr));
        QVERIFY(session.Show());
        // The endpoint must be serving before the command-line tools can reach it.
        QTRY_COMPARE(session.dde.state(), DdeEndpoint::State::Serving);

        QProcess watch;
        // gdbus monitor prints every message for that destination and path until it is killed.
        watch.start("gdbus", {"monitor", "--session", "--dest", "dde.Avistrel", "--object-path", "/VOK_DATA"});
        QVERIFY(watch.waitForStarted());
        QTest::qWait(300); // until the monitor has subscribed
        session.Click("Memo1");
        session.Child<QLineEdit>("Edit7")->setText("3");
        QTest::keyClick(session.Child("Edit7"), Qt::Key_Return);
        // The value published for the chosen third aircraft is what both commands must see.
        const std::string value = session.Published();
        QVERIFY(value.rfind("CCC333/", 0) == 0);

        QProcess read;
        // Calls the Request method with the arguments VOK_SERVER and 1, as a reader would from the
        // command line.
        read.start("gdbus", {"call", "--session", "--dest", "dde.Avistrel", "--object-path", "/VOK_DATA",
                             "--method", "dde.Conversation.Request", "VOK_SERVER", "1"});
        QTRY_COMPARE(read.state(), QProcess::NotRunning);
        QCOMPARE(read.exitCode(), 0);
        // gdbus prints the reply as a tuple holding one byte string: the value followed by CR and
        // LF.
        QCOMPARE(read.readAllStandardOutput().trimmed(), "(b'" + QByteArray::fromStdString(value) + "\\r\\n',)");

        QByteArray watched;
        // The monitor's output arrives in chunks, so it is collected until the published value
        // with CR and LF appears.
        QTRY_VERIFY((watched += watch.readAllStandardOutput()).contains("b'" + QByteArray::fromStdString(value) + "\\r\\n'"));
        // The monitor never ends by itself, so it is killed and waited for.
        watch.kill();
        watch.waitForFinished();
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test. The moc output is
// included because this file declares Q_OBJECT classes.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
