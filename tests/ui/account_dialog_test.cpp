/*
 * Drives the account dialog and the service panel of the real window against a fake token and
 * state service, and against a keyring daemon started in a temporary home when a stored secret is
 * needed. LoneDialog builds the dialog with a session of its own outside the window. Answer waits
 * until the dialog leaves its busy texts, and Await runs one secret-store call to its end in a
 * local event loop. Before each test, init makes a fresh service that knows one client and answers
 * with four aircraft; cleanup drops it. QTRY checks process events while they wait, so replies
 * from the service and the store reach the dialog.
 */
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <optional>

#include "account_dialog.h"
#include "fake_opensky.h"
#include "keyring_daemon.h"
#include "secret_store.h"
#include "service_session.h"
#include "service_text.h"
#include "window_session.h"

namespace {

// The pair init registers with the service; any other secret is refused, which the refusal cases
// rely on.
constexpr const char* kClient = "alice-api-client";
constexpr const char* kSecret = "Zq7-secret";

// The dialog on its own, with a session of its own, as the window makes it.
struct LoneDialog {
    // Members are built in declaration order, so session and url exist before the dialog that uses
    // them. The lambda reads url when the dialog asks for it, not when the dialog is built.
    LoneDialog(const std::string& tokenUrl, SecretStore* store)
        : url(tokenUrl), dialog(session, [this] { return url; }, store, 10000)
    {
    }

    // findChild returns null when no child has that object name, and callers use the result
    // without checking.
    QLineEdit* Field(const char* name) { return dialog.findChild<QLineEdit*>(QLatin1String(name)); }

    // Sets both fields directly, without key events.
    void Type(const char* clientId, const char* secret)
    {
        Field("ClientId")->setText(QLatin1String(clientId));
        Field("ClientSecret")->setText(QLatin1String(secret));
    }

    // Every text the dialog shows or tells a screen reader.
    QStringList Texts()
    {
        // Collects the tool tip and accessible description of each child, plus line-edit texts and
        // placeholders and label texts, so a test can check that no shown text holds a secret.
        QStringList texts;
        for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
            texts << widget->toolTip() << widget->accessibleDescription();
            if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
                texts << edit->text() << edit->placeholderText();
            if (const auto* label = qobject_cast<const QLabel*>(widget))
                texts << label->text();
        }
        return texts;
    }

    ServiceSession session;
    std::string url;
    AccountDialog dialog;
};

// The dialog's answer once the action under way has ended.
QString Answer(const AccountDialog& dialog)
{
    // While the dialog shows one of these texts an action is still running; qWaitFor keeps
    // processing events until Result is none of them or 15 s pass.
    const QStringList underWay{QStringLiteral("Signing in..."), QStringLiteral("Reading the stored secret..."),
                               QStringLiteral("Storing...")};
    // On timeout the stuck text comes back with a prefix, so the caller's QCOMPARE failure shows
    // what the dialog was still doing.
    if (!QTest::qWaitFor([&] { return !underWay.contains(dialog.Result()); }, 15000))
        return QStringLiteral("still under way after 15 s: ") + dialog.Result();
    return dialog.Result();
}

// One secret-store call, to its end.
SecretStore::Result Await(const std::function<void(SecretStore&, SecretStore::Reply)>& call)
{
    // A store of its own, separate from any store the dialog holds, so the test can change the
    // stored pair behind the dialog's back.
    SecretStore store;
    std::optional<SecretStore::Result> result;
    QEventLoop loop;
    // The reply may come before the call returns; result is checked before exec, so the loop only
    // runs when the answer is still pending.
    call(store, [&](const SecretStore::Result& done) {
        result = done;
        loop.quit();
    });
    // The timer bounds the wait. If it fires with no reply, value_or turns that into a Failed
    // result with a message.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    return result.value_or(SecretStore::Result{SecretStore::Outcome::Failed, {}, "no answer in 30 s"});
}

// Saves the given secret under the test's client ID and waits for the store's answer.
SecretStore::Result Store(const char* secret)
{
    return Await([secret](SecretStore& store, SecretStore::Reply reply) {
        store.Save({kClient, secret}, std::move(reply));
    });
}

} // namespace

// The service panel and the account dialog of the real window, against the
// fake service on loopback.
class AccountDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeOpenSky> service;

    // Settings text in INI form with CR LF ends. It points the window's states and token addresses
    // at the fake service, and sets a 7 s poll, which the panel test reads back as the 7000 ms
    // timer interval.
    std::string Settings() const
    {
        return "[Avistrel]\r\nAdd=" + service->StatesBase() + "\r\nTokenUrl=" + service->TokenUrl() +
               "\r\nPollSeconds=7\r\n";
    }

    // Finds the window's service panel by its object name.
    static QLabel* Panel(WindowSession& session) { return session.Child<QLabel>("ServicePanel"); }

    // A double-click on the panel opens the dialog; the form's pointer to it is returned.
    static AccountDialog* OpenDialog(WindowSession& session)
    {
        QTest::mouseDClick(Panel(session), Qt::LeftButton);
        return session.form->accountDialog();
    }

    // A failing QVERIFY returns only from this helper, so the click is skipped but the calling
    // test goes on.
    static void Click(AccountDialog* dialog, const char* button)
    {
        QPushButton* found = dialog->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY(found);
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // The secret is pasted into the JSON as it is, so it must hold no quotation mark or backslash.
    void WriteCredentials(const WindowSession& session, const std::string& secret) const
    {
        QFile file(session.Path("credentials.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(("{\"clientId\": \"alice-api-client\", \"clientSecret\": \"" + secret + "\"}").c_str());
    }

private slots:
    // Keeps the application alive when a test's window closes, so the following tests can still
    // run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        // A new service per test keeps token and states request counts from one test out of the
        // next.
        service = std::make_unique<FakeOpenSky>();
        service->AddClient(kClient, kSecret);
        service->SetBody(AnswerJson(FourAircraft()));
    }

    void cleanup() { service.reset(); }

    void panelTellsWhatTheServiceSaid()
    {
        WindowSession session(Settings());
        QVERIFY(session.Show());
        QLabel* panel = Panel(session);
        QVERIFY(panel);
        // Before any query the panel shows the anonymous budget.
        QCOMPARE(panel->text(), QStringLiteral("OpenSky: anonymous: 400 credits a day"));
        // The full text ends with the day's budget at this box and PollSeconds.
        QCOMPARE(panel->accessibleDescription(),
                 panel->text() + QStringLiteral("\nA day's 400 credits last 46 min: 1 credit a query every 7 s"));
        QVERIFY(panel->toolTip().contains(QStringLiteral("Double-click")));
        // PollSeconds sets the timer.
        QCOMPARE(session.Child<QTimer>("OpenSkyTimer")->interval(), 7000);

        // Clicking Memo1 starts polling; after one query one of the 400 credits is used, so 399
        // are left.
        session.Click("Memo1");
        QTRY_VERIFY(session.state().Running);
        QTRY_VERIFY(panel->text().startsWith(QStringLiteral("OpenSky: 399 credits left, lasts to ")));
        QVERIFY(panel->accessibleDescription().startsWith(panel->text() + QStringLiteral("\nA day's 400 credits")));
        // Panel 0 keeps its room at the first size; the indicator's tool tip
        // has the whole text.
        QCOMPARE(session.Child<QLabel>("StatusPanel0")->width(), 450);
        QVERIFY(panel->toolTip().startsWith(panel->text() + QStringLiteral("\n")));
        // Panels 0 and 1 keep their texts.
        QCOMPARE(session.Child<QLabel>("StatusPanel0")->text(), QString());
        QCOMPARE(session.Child<QLabel>("StatusPanel1")->text(), QString());
    }

    // With no credits and a 600 s retry wait, the panel counts down. The station's clock is
    // replaced by one that reads `now` by reference, so moving `now` by 5 s turns 10:00 into 9:55
    // without real waiting. A single states request shows the poll waits instead of asking again.
    void panelCountsTheWaitDownBetweenPolls()
    {
        service->SetCredits(0, 0);
        service->SetRetryAfter(600);
        WindowSession session(Settings());
        QVERIFY(session.Show());
        ServiceTime now = ServiceTime::Now();
        session.form->station().clock = [&now] { return now; };
        session.Click("Memo1");
        QLabel* panel = Panel(session);
        QTRY_VERIFY(panel->text().startsWith(QStringLiteral("OpenSky: rate limit reached, next try ")));
        QVERIFY(panel->text().endsWith(QStringLiteral("(in 10:00)")));
        now += std::chrono::seconds(5);
        QTRY_VERIFY(panel->text().endsWith(QStringLiteral("(in 9:55)")));
        QVERIFY(panel->accessibleDescription().startsWith(panel->text() + QStringLiteral("\nA day's 400 credits")));
        QCOMPARE(service->StatesRequests(), 1);
    }

    // The secret field uses password echo, so a loaded secret is never shown.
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
        QVERIFY(!session.form->service().GetCredentials());

        service->SetDelay(std::chrono::milliseconds(0));
        dialog->findChild<QLineEdit*>("ClientSecret")->setText(QStringLiteral("wrong"));
        Click(dialog, "Test");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->Result().contains(QStringLiteral("sign-in refused: invalid client")), 15000);
    }

    // The window has no secret store here, so Save leaves everything as it was. ThisRun clears the
    // secret field and gives the pair to the session, so the next query signs in; one token
    // request then brings the account's larger budget. SignOut goes back to the anonymous text and
    // clears the credentials.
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
        QVERIFY(!session.form->service().GetCredentials());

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
        QVERIFY(!session.form->service().GetCredentials());
    }

    // A test changes nothing: it says what the token endpoint answered and
    // nothing of polling, and the session stays as it was.
    void testSaysOnlyWhatTheServiceAnswered()
    {
        // A 500 answer with an HTML body on a path of its own, to check how a failed sign-in is
        // reported.
        HttpFixture::Reply broken;
        broken.status = 500;
        broken.contentType = "text/html";
        broken.body = "<html><body>Internal Server Error</body></html>";
        service->Http().Serve("/broken-token", broken);
        const struct {
            const char* secret;
            std::string url;
            QString said;
        } cases[] = {
            {kSecret, service->TokenUrl(), QStringLiteral("Sign-in works: the service gave a token.")},
            {"wrong", service->TokenUrl(), QStringLiteral("OpenSky: sign-in refused: invalid client")},
            {kSecret, service->Http().BaseUrl() + "/broken-token",
             QStringLiteral("OpenSky: sign-in failed: HTTP 500: internal server error")},
        };
        // Each case gets its own dialog and session with no store. Only the two cases that use the
        // service's token address add to TokenRequests, hence 2 at the end; the broken path is
        // served apart from it.
        for (const auto& c : cases) {
            LoneDialog lone(c.url, nullptr);
            lone.dialog.show();
            lone.Type(kClient, c.secret);
            Click(&lone.dialog, "Test");
            QCOMPARE(Answer(lone.dialog), c.said);
            // The result label's accessible description must carry the same text, so a screen
            // reader hears the outcome.
            QCOMPARE(lone.dialog.findChild<QLabel*>("Result")->accessibleDescription(), c.said);
            // After any answer the session has no credentials and still shows the anonymous status
            // text.
            QVERIFY(!lone.session.GetCredentials());
            QCOMPARE(QString::fromStdString(lone.session.StatusText(ServiceTime::Now())),
                     QString::fromStdString(AnonymousText()));
        }
        QCOMPARE(service->TokenRequests(), 2);
    }

    // A pair kept for this run: the secret field stays empty and says so,
    // and Test signs in with that pair.
    void testChecksThePairKeptForThisRun()
    {
        LoneDialog lone(service->TokenUrl(), nullptr);
        lone.dialog.show();
        // Before ThisRun the secret field has no placeholder.
        QCOMPARE(lone.Field("ClientSecret")->placeholderText(), QString());
        lone.Type(kClient, kSecret);
        Click(&lone.dialog, "ThisRun");
        QVERIFY(lone.Field("ClientSecret")->text().isEmpty());
        QCOMPARE(lone.Field("ClientSecret")->placeholderText(), QStringLiteral("kept for this run only"));
        QVERIFY(lone.Field("ClientSecret")->accessibleDescription().contains(QStringLiteral("Test checks it")));

        Click(&lone.dialog, "Test");
        QCOMPARE(Answer(lone.dialog), QStringLiteral("Sign-in works: the service gave a token."));
        QCOMPARE(service->TokenRequests(), 1);
        // The pair itself went to the service: refused once the service
        // knows the client by another secret.
        service->AddClient(kClient, "renewed-secret");
        Click(&lone.dialog, "Test");
        QCOMPARE(Answer(lone.dialog), QStringLiteral("OpenSky: sign-in refused: invalid client"));
        QCOMPARE(service->TokenRequests(), 2);

        // Another client ID has no secret here.
        lone.Field("ClientId")->setText(QStringLiteral("bob-api-client"));
        QCOMPARE(lone.Field("ClientSecret")->placeholderText(), QString());
        Click(&lone.dialog, "Test");
        QVERIFY(lone.dialog.Result().contains(QStringLiteral("Enter the client secret")));
        QCOMPARE(service->TokenRequests(), 2);
    }

    // A pair in the secret store: the dialog says so, shows no secret, and
    // Test reads the pair from the store when it runs.
    void testChecksTheStoredPair()
    {
        // The keyring runs under a temporary home; Start returns an empty text on success,
        // otherwise an error text that QVERIFY2 shows.
        QTemporaryDir home;
        KeyringDaemon keyring(home.path());
        const QString started = keyring.Start(true);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        QCOMPARE(Store(kSecret).outcome, SecretStore::Outcome::Done);

        // As the window holds it after its start: read from the store.
        SecretStore store;
        LoneDialog lone(service->TokenUrl(), &store);
        // As the window holds it after its start: the session has the pair, and the dialog reads
        // the store afterwards, so the placeholder is awaited for up to 5 s.
        lone.session.SetCredentials(Credentials{kClient, kSecret});
        lone.dialog.show();
        QTRY_COMPARE_WITH_TIMEOUT(lone.Field("ClientSecret")->placeholderText(),
                                  QStringLiteral("stored in the secret store"), 5000);
        QCOMPARE(lone.Field("ClientId")->text(), QLatin1String(kClient));
        QVERIFY(lone.Field("ClientSecret")->text().isEmpty());
        QVERIFY(lone.Field("ClientSecret")->accessibleDescription().startsWith(QStringLiteral("A secret is stored")));

        Click(&lone.dialog, "Test");
        QCOMPARE(Answer(lone.dialog), QStringLiteral("Sign-in works: the service gave a token."));
        QCOMPARE(service->TokenRequests(), 1);
        // A test leaves no token in the session.
        QVERIFY(!lone.session.HasToken());

        // Replaced in the store meanwhile (as an import from the command
        // line does): Test tries what the store holds now.
        QCOMPARE(Store("wrong").outcome, SecretStore::Outcome::Done);
        Click(&lone.dialog, "Test");
        QCOMPARE(Answer(lone.dialog), QStringLiteral("OpenSky: sign-in refused: invalid client"));
        QCOMPARE(service->TokenRequests(), 2);
        QCOMPARE(QString::fromStdString(lone.session.GetCredentials()->clientSecret), QLatin1String(kSecret));
        QVERIFY(!lone.session.SignInRefused());
        // No text the dialog shows or tells a screen reader may hold either secret.
        for (const QString& text : lone.Texts())
            QVERIFY2(!text.contains(QLatin1String(kSecret)) && !text.contains(QLatin1String("wrong")),
                     qPrintable(text));
    }

    // After the Secret Service restarts, the session this process opened
    // with it is gone; Save opens a new one and stores.
    void testSavesAfterTheStoreRestarts()
    {
        QTemporaryDir home;
        KeyringDaemon keyring(home.path());
        QString started = keyring.Start(true);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        SecretStore store;
        LoneDialog lone(service->TokenUrl(), &store);
        lone.dialog.show();
        lone.Type(kClient, kSecret);
        Click(&lone.dialog, "Save");
        const QString stored = QStringLiteral("Stored in the secret store; the next query signs in.");
        QCOMPARE(Answer(lone.dialog), stored);

        // The keyring is stopped and started again, so the store session this process opened with
        // it no longer exists before the second Save.
        keyring.Stop();
        QVERIFY(!KeyringDaemon::Running());
        started = keyring.Start(true);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        lone.Type(kClient, "renewed-secret");
        Click(&lone.dialog, "Save");
        QCOMPARE(Answer(lone.dialog), stored);
        // A fresh store reads the pair back, which confirms the second Save wrote the renewed
        // secret.
        const SecretStore::Result read =
            Await([](SecretStore& again, SecretStore::Reply reply) { again.Load(std::move(reply)); });
        QCOMPARE(read.outcome, SecretStore::Outcome::Done);
        QCOMPARE(QString::fromStdString(read.credentials->clientSecret), QStringLiteral("renewed-secret"));
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order, with init and
// cleanup around each test; the moc include is needed because Q_OBJECT is declared in this file.
QTEST_MAIN(AccountDialogTest)
#include "account_dialog_test.moc"
