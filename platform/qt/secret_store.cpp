#include "secret_store.h"

#include <QLibrary>

#include <qt6keychain/keychain.h>

#include "log_sink.h"

namespace {

const QString kService = QStringLiteral("Avistrel");
const QString kKey = QStringLiteral("OpenSky API client");

SecretStore::Result ResultOf(const QKeychain::Job& job)
{
    SecretStore::Result result;
    switch (job.error()) {
    case QKeychain::NoError: result.outcome = SecretStore::Outcome::Done; break;
    case QKeychain::EntryNotFound: result.outcome = SecretStore::Outcome::NotFound; break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: result.outcome = SecretStore::Outcome::NoStore; break;
    default: result.outcome = SecretStore::Outcome::Failed; break;
    }
    switch (result.outcome) {
    case SecretStore::Outcome::Done: break;
    case SecretStore::Outcome::NotFound: result.message = "no credentials stored"; break;
    case SecretStore::Outcome::NoStore:
        result.message = "no secret store on this system (" + job.errorString().toStdString() + ")";
        break;
    case SecretStore::Outcome::Failed:
        result.message = "the secret store failed: " + job.errorString().toStdString();
        break;
    }
    return result;
}

// A failure that names no store at all is one: libsecret reports a missing
// Secret Service as an ordinary error.
void TellMissingStore(SecretStore::Result& result, const QKeychain::Job& job)
{
    if (result.outcome != SecretStore::Outcome::Failed)
        return;
    const QString text = job.errorString();
    if (text.contains(QLatin1String("org.freedesktop.secrets"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("ServiceUnknown"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("not provided by any .service"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("D-Bus"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("DBus"), Qt::CaseInsensitive)) {
        result.outcome = SecretStore::Outcome::NoStore;
        result.message = "no secret store on this system (" + text.toStdString() + ")";
    }
}

// gnome-keyring says "The session wrapping the secret does not exist" to a
// caller whose session was opened with the daemon before it restarted. The
// text may carry a D-Bus error name too, so this is asked before the
// failure is sorted.
bool LostSession(const QKeychain::Job& job)
{
    return job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound &&
           job.errorString().contains(QLatin1String("session"), Qt::CaseInsensitive);
}

// libsecret keeps one connection, and the session opened on it, for the
// whole process; dropping it makes the next call open both anew. It is the
// library QtKeychain loads itself, so this reaches the connection it uses.
void Reconnect()
{
    if (const QFunctionPointer disconnect =
            QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"))
        disconnect();
}

template <typename JobType>
JobType* NewJob(QObject* parent)
{
    auto* job = new JobType(kService, parent);
    job->setAutoDelete(true);
    job->setKey(kKey);
    // Never a plain-text file in place of a store.
    job->setInsecureFallback(false);
    return job;
}

} // namespace

void SecretStore::Run(const char* what, const MakeJob& make, const ReadJob& read, const Reply& reply, bool mayRetry)
{
    QKeychain::Job* job = make();
    connect(job, &QKeychain::Job::finished, this, [=, this](QKeychain::Job* done) {
        if (mayRetry && LostSession(*done)) {
            Log(LogChannel::Feed, LogLevel::Info, "secret store:", what, "found its session gone; opening a new one");
            Reconnect();
            Run(what, make, read, reply, false);
            return;
        }
        Result result = ResultOf(*done);
        TellMissingStore(result, *done);
        if (result.outcome == Outcome::Done && read)
            read(*done, result);
        Log(LogChannel::Feed, LogLevel::Info, "secret store:", what,
            result.outcome == Outcome::Done ? std::string("done") : result.message);
        reply(result);
    });
    job->start();
}

void SecretStore::Save(const Credentials& credentials, Reply reply)
{
    const QString text = QString::fromStdString(CredentialsStoreText(credentials));
    Run(
        "save",
        [this, text] {
            auto* job = NewJob<QKeychain::WritePasswordJob>(this);
            job->setTextData(text);
            return job;
        },
        nullptr, reply, true);
}

void SecretStore::Load(Reply reply)
{
    Run(
        "load", [this] { return NewJob<QKeychain::ReadPasswordJob>(this); },
        [](const QKeychain::Job& done, Result& result) {
            const auto& read = static_cast<const QKeychain::ReadPasswordJob&>(done);
            result.credentials = CredentialsFromStoreText(read.textData().toStdString());
            if (!result.credentials) {
                result.outcome = Outcome::Failed;
                result.message = "the stored credentials are damaged; import them again";
            }
        },
        reply, true);
}

void SecretStore::Forget(Reply reply)
{
    Run(
        "forget", [this] { return NewJob<QKeychain::DeletePasswordJob>(this); }, nullptr, reply, true);
}
