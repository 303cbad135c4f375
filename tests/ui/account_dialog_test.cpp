#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

#include "account_dialog.h"
#include "fake_opensky.h"
#include "window_session.h"

// The service panel and the account dialog of the real window, against the
// fake service on loopback.
class AccountDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeOpenSky> service;

    std::string Settings() const
    {
        return "[Avistrel]\r\nAdd=" + service->StatesBase() + "\r\nTokenUrl=" + service->TokenUrl() +
               "\r\nPollSeconds=7\r\n";
    }

    static QLabel* Panel(WindowSession& session) { return session.Child<QLabel>("ServicePanel"); }

    static AccountDialog* OpenDialog(WindowSession& session)
    {
        QTest::mouseDClick(Panel(session), Qt::LeftButton);
        return session.form->accountDialog();
    }

    static void Click(AccountDialog* dialog, const char* button)
    {
        QPushButton* found = dialog->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY(found);
        QTest::mouseClick(found, Qt::LeftButton);
    }

    void WriteCredentials(const WindowSession& session, const std::string& secret) const
    {
        QFile file(session.Path("credentials.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("{\"clientId\": \"alice-api-client\", \"clientSecret\": \"" + secret + "\"}").c_str());
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        service = std::make_unique<FakeOpenSky>();
        service->AddClient("alice-api-client", "Zq7-secret");
        service->SetBody(AnswerJson(FourAircraft()));
    }

    void cleanup() { service.reset(); }

    void panelTellsWhatTheServiceSaid()
    {
        WindowSession session(Settings());
        QVERIFY(session.Show());
        QLabel* panel = Panel(session);
        QVERIFY(panel);
        QCOMPARE(panel->text(), QStringLiteral("OpenSky: anonymous: 400 credits a day"));
        QCOMPARE(panel->accessibleDescription(), panel->text());
        QVERIFY(panel->toolTip().contains(QStringLiteral("Double-click")));
        // PollSeconds sets the timer.
        QCOMPARE(session.Child<QTimer>("OpenSkyTimer")->interval(), 7000);

        session.Click("Memo1");
        QTRY_VERIFY(session.state().Running);
        QTRY_VERIFY(panel->text().startsWith(QStringLiteral("OpenSky: 399 credits left, lasts to ")));
        QCOMPARE(panel->accessibleDescription(), panel->text());
        // Panel 0 keeps its room at the first size; the indicator's tool tip
        // has the whole text.
        QCOMPARE(session.Child<QLabel>("StatusPanel0")->width(), 450);
        QVERIFY(panel->toolTip().startsWith(panel->text() + QStringLiteral("\n")));
        // Panels 0 and 1 keep their texts.
        QCOMPARE(session.Child<QLabel>("StatusPanel0")->text(), QString());
        QCOMPARE(session.Child<QLabel>("StatusPanel1")->text(), QString());
    }

    void panelCountsTheWaitDownBetweenPolls()
    {
        service->SetCredits(0, 0);
        service->SetRetryAfter(600);
        WindowSession session(Settings());
        QVERIFY(session.Show());
        WallTime now = WallClock::now();
        session.form->station().clock = [&now] { return now; };
        session.Click("Memo1");
        QLabel* panel = Panel(session);
        QTRY_VERIFY(panel->text().startsWith(QStringLiteral("OpenSky: rate limit reached, next try ")));
        QVERIFY(panel->text().endsWith(QStringLiteral("(in 10:00)")));
        now += std::chrono::seconds(5);
        QTRY_VERIFY(panel->text().endsWith(QStringLiteral("(in 9:55)")));
        QCOMPARE(panel->accessibleDescription(), panel->text());
        QCOMPARE(service->StatesRequests(), 1);
    }

    void dialogTestsWithoutHoldingTheWindow()
    {
        WindowSession session(Settings());
        QVERIFY(session.Show());
        AccountDialog* dialog = OpenDialog(session);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        WriteCredentials(session, "Zq7-secret");
        dialog->LoadFrom(session.Path("credentials.json"));
        QCOMPARE(dialog->findChild<QLineEdit*>("ClientId")->text(), QStringLiteral("alice-api-client"));
        QCOMPARE(dialog->findChild<QLineEdit*>("ClientSecret")->echoMode(), QLineEdit::Password);

        // The answer takes a while; the window goes on meanwhile.
        service->SetDelay(std::chrono::milliseconds(800));
        Click(dialog, "Test");
        QCOMPARE(dialog->Result(), QStringLiteral("Signing in..."));
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(50);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->Result(), QStringLiteral("Sign-in works: the service gave a token."), 15000);
        QVERIFY2(ticks >= 5, "the window's events waited for the sign-in");
        QCOMPARE(service->TokenRequests(), 1);
        // A test signs nobody in.
        QVERIFY(!session.form->station().service.GetCredentials());

        service->SetDelay(std::chrono::milliseconds(0));
        dialog->findChild<QLineEdit*>("ClientSecret")->setText(QStringLiteral("wrong"));
        Click(dialog, "Test");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->Result().contains(QStringLiteral("sign-in refused: invalid client")), 15000);
    }

    void useForThisRunThenSignOut()
    {
        WindowSession session(Settings());
        QVERIFY(session.Show());
        AccountDialog* dialog = OpenDialog(session);
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>("ClientId")->setText(QStringLiteral("alice-api-client"));
        dialog->findChild<QLineEdit*>("ClientSecret")->setText(QStringLiteral("Zq7-secret"));

        // The window got no secret store: saving says so and changes nothing.
        Click(dialog, "Save");
        QVERIFY(dialog->Result().contains(QStringLiteral("No secret store")));
        QVERIFY(!session.form->station().service.GetCredentials());

        Click(dialog, "ThisRun");
        QVERIFY(dialog->Result().contains(QStringLiteral("nothing was stored")));
        QVERIFY(dialog->findChild<QLineEdit*>("ClientSecret")->text().isEmpty());
        QLabel* panel = Panel(session);
        QCOMPARE(panel->text(), QStringLiteral("OpenSky: signing in as alice-api-client at the next query"));

        session.Click("Memo1");
        QTRY_VERIFY(panel->text().startsWith(QStringLiteral("OpenSky: 3,999 credits left")));
        QCOMPARE(service->TokenRequests(), 1);

        Click(dialog, "SignOut");
        QCOMPARE(panel->text(), QStringLiteral("OpenSky: anonymous: 400 credits a day"));
        QVERIFY(!session.form->station().service.GetCredentials());
    }
};

QTEST_MAIN(AccountDialogTest)
#include "account_dialog_test.moc"
