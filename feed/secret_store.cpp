/*
 * Keeps the service credentials in the system's secret store through QtKeychain jobs, all of them
 * asynchronous. Save, Load and Forget each make a job with NewJob and connect its finished signal
 * to a lambda. That lambda turns the job's error into a Result with ResultOf, reclassifies a
 * missing store with TellMissingStore, logs the outcome and hands the Result to the caller's
 * reply. Only outcome words and error messages reach the log, never the credentials.
 */
#include "secret_store.h"

#include <qt6keychain/keychain.h>

#include "feed_log.h"

namespace {

// Together these name the one entry that is read, written and deleted; with other values,
// credentials saved earlier would come back NotFound.
const QString kService = QStringLiteral("Avistrel");
const QString kKey = QStringLiteral("OpenSky API client");

// Messages are set only for outcomes other than Done, and every unlisted error code becomes
// Failed.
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
    // Only a Failed outcome is reconsidered; the store's error text is matched case-insensitively
    // against names of the missing service and of D-Bus.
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

template <typename JobType>
JobType* NewJob(QObject* parent)
{
    auto* job = new JobType(kService, parent);
    // The job deletes itself after finished; because the store is its parent, it also goes when
    // the store does.
    job->setAutoDelete(true);
    job->setKey(kKey);
    // Never a plain-text file in place of a store.
    job->setInsecureFallback(false);
    return job;
}

} // namespace

void SecretStore::Save(const Credentials& credentials, Reply reply)
{
    auto* job = NewJob<QKeychain::WritePasswordJob>(this);
    job->setTextData(QString::fromStdString(CredentialsStoreText(credentials)));
    // The reply is moved into the lambda and called once, when the job finishes.
    connect(job, &QKeychain::Job::finished, this, [reply = std::move(reply)](QKeychain::Job* done) {
        Result result = ResultOf(*done);
        TellMissingStore(result, *done);
        qCInfo(lcFeed) << "secret store: save" << (result.outcome == Outcome::Done ? "done" : result.message.c_str());
        reply(result);
    });
    job->start();
}

void SecretStore::Load(Reply reply)
{
    auto* job = NewJob<QKeychain::ReadPasswordJob>(this);
    connect(job, &QKeychain::Job::finished, this, [reply = std::move(reply)](QKeychain::Job* done) {
        Result result = ResultOf(*done);
        TellMissingStore(result, *done);
        if (result.outcome == Outcome::Done) {
            // The job was made as a ReadPasswordJob, so the cast holds.
            const auto* read = static_cast<QKeychain::ReadPasswordJob*>(done);
            result.credentials = CredentialsFromStoreText(read->textData().toStdString());
            // A stored text that no longer parses counts as Failed, not NotFound, so the caller is
            // told to import again.
            if (!result.credentials) {
                result.outcome = Outcome::Failed;
                result.message = "the stored credentials are damaged; import them again";
            }
        }
        qCInfo(lcFeed) << "secret store: load" << (result.outcome == Outcome::Done ? "done" : result.message.c_str());
        reply(result);
    });
    job->start();
}

void SecretStore::Forget(Reply reply)
{
    auto* job = NewJob<QKeychain::DeletePasswordJob>(this);
    connect(job, &QKeychain::Job::finished, this, [reply = std::move(reply)](QKeychain::Job* done) {
        Result result = ResultOf(*done);
        TellMissingStore(result, *done);
        qCInfo(lcFeed) << "secret store: forget" << (result.outcome == Outcome::Done ? "done" : result.message.c_str());
        reply(result);
    });
    job->start();
}
