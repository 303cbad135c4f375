/*
 * A Qt dialog to type, load, test, store or drop the client credentials of a ServiceSession. Every
 * action that takes the fields goes through Typed first. Test signs in with the typed pair or,
 * with the secret field empty, reads the stored pair from the SecretStore and falls back on the
 * session's own pair; SignInTrial runs on a QThread whose finished signal brings the text back
 * through TrialDone. Store answers arrive in callbacks guarded by QPointer, since the dialog may
 * be gone by then, and they keep storedId_ and storeKnown_ current for the hint ShowKept sets.
 */
#include "account_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

#include "credentials.h"
#include "curl_fetch.h"
#include "secret_store.h"
#include "service_session.h"
#include "sign_in_trial.h"
#include "window_text.h"

namespace {

QPushButton* AddButton(QDialogButtonBox* box, const char* text, const char* name)
{
    auto* button = box->addButton(QLatin1String(text), QDialogButtonBox::ActionRole);
    button->setObjectName(QLatin1String(name));
    // Without auto-default none of these buttons becomes the default one that Enter in a field
    // presses.
    button->setAutoDefault(false);
    return button;
}

} // namespace

AccountDialog::AccountDialog(ServiceSession& session, std::function<std::string()> tokenUrl, SecretStore* store,
                             int fetchTimeoutMs, QWidget* parent)
    : QDialog(parent), session_(session), tokenUrl_(std::move(tokenUrl)), store_(store),
      fetchTimeoutMs_(fetchTimeoutMs)
{
    setObjectName(QStringLiteral("AccountDialog"));
    setWindowTitle(QStringLiteral("OpenSky account"));

    auto* intro = new QLabel(QStringLiteral(
        "An API client from your OpenSky account page (credentials.json) gives 4,000 credits a day "
        "instead of 400."));
    intro->setWordWrap(true);
    clientId_ = new QLineEdit;
    clientId_->setObjectName(QStringLiteral("ClientId"));
    clientId_->setAccessibleName(QStringLiteral("Client ID"));
    secret_ = new QLineEdit;
    secret_->setObjectName(QStringLiteral("ClientSecret"));
    secret_->setAccessibleName(QStringLiteral("Client secret"));
    secret_->setEchoMode(QLineEdit::Password);
    // With no store there is nothing to wait for; otherwise ShowKept must not call a pair run-only
    // until the store has answered.
    storeKnown_ = !store_;
    // Filled before textChanged is connected, so no hint is worked out here; showEvent does that.
    if (const auto& current = session_.GetCredentials())
        clientId_->setText(QString::fromStdString(current->clientId));
    // The hint follows the ID: a kept secret belongs to one client.
    connect(clientId_, &QLineEdit::textChanged, this, &AccountDialog::ShowKept);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Client &ID:"), clientId_);
    form->addRow(QStringLiteral("Client &secret:"), secret_);

    auto* buttons = new QDialogButtonBox;
    connect(AddButton(buttons, "&Load credentials.json...", "LoadFile"), &QPushButton::clicked, this,
            &AccountDialog::LoadFile);
    test_ = AddButton(buttons, "&Test", "Test");
    connect(test_, &QPushButton::clicked, this, &AccountDialog::Test);
    connect(AddButton(buttons, "S&ave and sign in", "Save"), &QPushButton::clicked, this, &AccountDialog::Save);
    thisRun_ = AddButton(buttons, "Use for this &run only", "ThisRun");
    thisRun_->setToolTip(QStringLiteral("Signs in until Avistrel ends; nothing is stored."));
    connect(thisRun_, &QPushButton::clicked, this, &AccountDialog::UseForThisRun);
    connect(AddButton(buttons, "Sign &out", "SignOut"), &QPushButton::clicked, this, &AccountDialog::SignOut);
    // The Close button has the reject role, so it closes the dialog through rejected.
    buttons->addButton(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    result_ = new QLabel;
    result_->setObjectName(QStringLiteral("Result"));
    result_->setWordWrap(true);
    // Plain text, because store and sign-in messages are shown as they come.
    result_->setTextFormat(Qt::PlainText);
    result_->setAccessibleName(QStringLiteral("Result"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->addWidget(result_);
}

QString AccountDialog::Result() const
{
    return result_->text();
}

void AccountDialog::Say(const QString& text)
{
    result_->setText(text);
    // The accessible description carries the same text so that screen readers get the outcome.
    result_->setAccessibleDescription(text);
}

bool AccountDialog::Typed(Credentials& credentials)
{
    // Checked as a file's texts are, so that what cannot be sent is refused
    // here rather than by the token endpoint.
    const std::string json = CredentialsStoreText({FromWindowText(clientId_->text().trimmed()),
                                                   FromWindowText(secret_->text())});
    // The ID is trimmed, the secret is not; on a refusal the caller's credentials stay as they
    // were.
    const CredentialsRead read = ReadCredentialsJson(json);
    if (!read.credentials) {
        Say(QStringLiteral("Enter the client ID and the client secret, or load credentials.json."));
        return false;
    }
    credentials = *read.credentials;
    return true;
}

void AccountDialog::LoadFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load credentials.json"), QString(),
                                                      QStringLiteral("Credentials (*.json);;All files (*)"));
    if (!path.isEmpty())
        LoadFrom(path);
}

void AccountDialog::LoadFrom(const QString& path)
{
    const CredentialsRead read = ReadCredentialsFile(path.toStdString());
    if (!read.credentials) {
        Say(ToWindowText(read.problem));
        return;
    }
    // Setting the ID fires textChanged, which updates the hint for the loaded client.
    clientId_->setText(QString::fromStdString(read.credentials->clientId));
    secret_->setText(QString::fromStdString(read.credentials->clientSecret));
    Say(QStringLiteral("Loaded. Test, then save, or use for this run only."));
}

void AccountDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every showing, so a reopened dialog sees what the store holds now.
    LookUpStored();
}

void AccountDialog::LookUpStored()
{
    // Until the callback answers, a pair kept in the session shows only as set.
    storeKnown_ = !store_;
    ShowKept();
    if (!store_)
        return;
    store_->Load([self = QPointer<AccountDialog>(this)](const SecretStore::Result& result) {
        if (!self)
            return;
        if (result.outcome == SecretStore::Outcome::Done) {
            self->storedId_ = result.credentials->clientId;
            // A stored ID fills only an empty field, never one the user typed.
            if (self->clientId_->text().trimmed().isEmpty())
                self->clientId_->setText(QString::fromStdString(*self->storedId_));
        } else if (result.outcome != SecretStore::Outcome::Failed) {
            self->storedId_.reset();
        }
        self->storeKnown_ = result.outcome != SecretStore::Outcome::Failed;
        self->ShowKept();
    });
}

void AccountDialog::ShowKept()
{
    const std::string id = FromWindowText(clientId_->text().trimmed());
    const auto& kept = session_.GetCredentials();
    QString hint;
    QString description;
    // The store is checked first, so a pair both stored and kept shows as stored; with no match
    // every hint text is cleared.
    if (storedId_ && *storedId_ == id) {
        hint = QStringLiteral("stored in the secret store");
        description = QStringLiteral("A secret is stored in the secret store for this client ID; it is not shown. "
                                     "Test checks it. Type a secret to replace it.");
    } else if (kept && kept->clientId == id && storeKnown_) {
        hint = QStringLiteral("kept for this run only");
        description = QStringLiteral("A secret is kept for this run only; it is not shown. Test checks it. "
                                     "Type a secret to replace it.");
    } else if (kept && kept->clientId == id) {
        // The store has not said yet whether it holds this one.
        hint = QStringLiteral("set; not shown");
        description = QStringLiteral("A secret is set for this client ID; it is not shown. Test checks it. "
                                     "Type a secret to replace it.");
    }
    secret_->setPlaceholderText(hint);
    secret_->setToolTip(description);
    secret_->setAccessibleDescription(description);
}

void AccountDialog::Test()
{
    if (testing_)
        return;
    const QString id = clientId_->text().trimmed();
    // An empty secret with an ID means testing the pair already there rather than the fields.
    if (secret_->text().isEmpty() && !id.isEmpty()) {
        TestKept(FromWindowText(id));
        return;
    }
    Credentials credentials;
    if (!Typed(credentials))
        return;
    Trial(credentials);
}

void AccountDialog::TestKept(const std::string& clientId)
{
    if (!store_) {
        TestKeptForThisRun(clientId, {});
        return;
    }
    // testing_ and the disabled button cover the store read too, so a second click cannot start
    // another test.
    testing_ = true;
    test_->setEnabled(false);
    Say(QStringLiteral("Reading the stored secret..."));
    // Read again rather than remembered: the store may have changed since
    // the dialog opened (an import from the command line).
    store_->Load([self = QPointer<AccountDialog>(this), clientId](const SecretStore::Result& result) {
        if (!self)
            return;
        self->testing_ = false;
        self->test_->setEnabled(true);
        std::string problem;
        switch (result.outcome) {
        case SecretStore::Outcome::Done:
            self->storedId_ = result.credentials->clientId;
            self->storeKnown_ = true;
            self->ShowKept();
            // A stored pair of another client is not tried; that case, like NotFound, goes on to
            // the session's pair with no store problem.
            if (result.credentials->clientId == clientId) {
                self->Trial(*result.credentials);
                return;
            }
            break;
        case SecretStore::Outcome::NotFound:
            self->storedId_.reset();
            self->storeKnown_ = true;
            self->ShowKept();
            break;
        // Failed and any other outcome carry the store's message into the text that asks for the
        // secret.
        default: problem = result.message; break;
        }
        self->TestKeptForThisRun(clientId, problem);
    });
}

void AccountDialog::TestKeptForThisRun(const std::string& clientId, const std::string& storeProblem)
{
    const auto& kept = session_.GetCredentials();
    // The session's pair is tried only for the same client ID.
    if (kept && kept->clientId == clientId) {
        Trial(*kept);
        return;
    }
    const QString ask = QStringLiteral("Enter the client secret, or load credentials.json.");
    if (!storeProblem.empty())
        Say(ToWindowText(storeProblem) + QStringLiteral(". ") + ask);
    else
        Say(QStringLiteral("No secret is stored for this client ID. ") + ask);
}

void AccountDialog::Trial(const Credentials& credentials)
{
    testing_ = true;
    test_->setEnabled(false);
    Say(QStringLiteral("Signing in..."));
    // Apart from the poll's session, which a test leaves as it is.
    auto outcome = std::make_shared<std::string>();
    // The URL is read here, on the dialog's thread; the lambda holds copies of the credentials and
    // a share of the result string, which lives as long as either side needs it.
    QThread* worker = QThread::create([credentials, url = tokenUrl_(), timeout = fetchTimeoutMs_, outcome] {
        const auto run = [timeout](const std::vector<std::string>& arguments, const std::string& input) {
            return RunCurl(arguments, input, timeout);
        };
        *outcome = SignInTrial(credentials, url, run);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // finished is emitted on the worker thread, so with the dialog as context TrialDone runs
    // queued on the dialog's thread, and not at all once the dialog is destroyed.
    connect(worker, &QThread::finished, this, [this, outcome] { TrialDone(ToWindowText(*outcome)); });
    worker->start();
}

void AccountDialog::TrialDone(const QString& text)
{
    testing_ = false;
    test_->setEnabled(true);
    Say(text);
}

void AccountDialog::Save()
{
    Credentials credentials;
    if (!Typed(credentials))
        return;
    // Without a store nothing changes; the text points to the run-only button.
    if (!store_) {
        Say(QStringLiteral("No secret store on this system. Use the credentials for this run only?"));
        return;
    }
    Say(QStringLiteral("Storing..."));
    // The credentials are copied into the callback because Saved needs them only once the store
    // has answered.
    store_->Save(credentials, [self = QPointer<AccountDialog>(this), credentials](const SecretStore::Result& result) {
        if (self)
            self->Saved(credentials, result);
    });
}

void AccountDialog::Saved(const Credentials& credentials, const SecretStore::Result& result)
{
    switch (result.outcome) {
    case SecretStore::Outcome::Done:
        // The session takes the pair only after the store holds it, and the typed secret leaves
        // the field.
        session_.SetCredentials(credentials);
        secret_->clear();
        storedId_ = credentials.clientId;
        storeKnown_ = true;
        ShowKept();
        Say(QStringLiteral("Stored in the secret store; the next query signs in."));
        emit CredentialsChanged();
        break;
    case SecretStore::Outcome::NoStore:
        // NoStore is told apart so the text can offer the run-only way.
        Say(ToWindowText(result.message) + QStringLiteral(". Nothing was stored. Use the credentials for this run only?"));
        break;
    default: Say(ToWindowText(result.message) + QStringLiteral(". Nothing was stored.")); break;
    }
}

void AccountDialog::UseForThisRun()
{
    Credentials credentials;
    if (!Typed(credentials))
        return;
    // The session keeps the pair; the store is not touched and storedId_ stays as it was.
    session_.SetCredentials(credentials);
    secret_->clear();
    ShowKept();
    Say(QStringLiteral("Signed in for this run only; nothing was stored. The next query signs in."));
    emit CredentialsChanged();
}

void AccountDialog::SignOut()
{
    // The session is cleared and the change announced before the store answers, so the sign-out
    // holds even when Forget fails.
    session_.SetCredentials(std::nullopt);
    secret_->clear();
    ShowKept();
    emit CredentialsChanged();
    if (!store_) {
        Say(QStringLiteral("Signed out; polling anonymously."));
        return;
    }
    store_->Forget([self = QPointer<AccountDialog>(this)](const SecretStore::Result& result) {
        if (!self)
            return;
        // NotFound is treated as Done: storedId_ is cleared and the same message shown.
        if (result.outcome == SecretStore::Outcome::Done || result.outcome == SecretStore::Outcome::NotFound) {
            self->storedId_.reset();
            self->storeKnown_ = true;
            self->ShowKept();
            self->Say(QStringLiteral("Signed out and removed from the secret store; polling anonymously."));
        } else {
            // On any other outcome storedId_ is kept, and the store's message follows the sign-out
            // text.
            self->Say(QStringLiteral("Signed out; polling anonymously. ") + ToWindowText(result.message));
        }
    });
}
