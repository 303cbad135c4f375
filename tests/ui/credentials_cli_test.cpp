#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "secret_store.h"

using ::testing::HasSubstr;

namespace {

constexpr const char* kSecret = "Zq7-topsecret-credential";
const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The program's command line against the secret store of this test: a real
// gnome-keyring-daemon on the test's private session bus, its keyring in a
// home of its own, unlocked with a test password.
class CredentialsCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        credentialsFile = home.filePath(QStringLiteral("credentials.json"));
        Write(credentialsFile, std::string("{\"clientId\": \"alice-api-client\", \"clientSecret\": \"") + kSecret +
                                   "\"}\n");
    }

    void TearDown() override
    {
        if (keyring.state() != QProcess::NotRunning) {
            keyring.kill();
            keyring.waitForFinished(10000);
            // The bus lets the name go a moment later; the next test starts its own.
            QDeadlineTimer deadline(10000);
            while (QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretsName) &&
                   !deadline.hasExpired())
                QThread::msleep(20);
        }
    }

    void StartKeyring()
    {
        ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretsName))
            << "a secret store runs already on this bus";
        keyring.setProcessEnvironment(env);
        keyring.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
        ASSERT_TRUE(keyring.waitForStarted(10000)) << "gnome-keyring-daemon is missing";
        keyring.write("test-password");
        ASSERT_TRUE(keyring.waitForBytesWritten(10000));
        keyring.closeWriteChannel();
        QDeadlineTimer deadline(20000);
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretsName)) {
            ASSERT_FALSE(deadline.hasExpired()) << "the secret store did not come up: "
                                                << keyring.readAllStandardError().toStdString()
                                                << keyring.readAllStandardOutput().toStdString() << " state "
                                                << keyring.state() << " exit " << keyring.exitCode();
            QThread::msleep(20);
        }
    }

    static void Write(const QString& path, const std::string& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    ProgramRun Avistrel(const QStringList& arguments, const QString& program = QStringLiteral(AVISTREL_BINARY))
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(program, arguments);
        ProgramRun run;
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
            return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput().toStdString();
        run.err = process.readAllStandardError().toStdString();
        return run;
    }

    // What this process reads back from the store.
    static SecretStore::Result Load()
    {
        SecretStore store;
        SecretStore::Result result;
        QEventLoop loop;
        store.Load([&](const SecretStore::Result& done) {
            result = done;
            loop.quit();
        });
        loop.exec();
        return result;
    }

    // Every file under the test's home that holds the secret as it is.
    QStringList FilesHoldingTheSecret() const
    {
        QStringList found;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (path != credentialsFile && file.open(QIODevice::ReadOnly) && file.readAll().contains(kSecret))
                found << path;
        }
        return found;
    }

    QTemporaryDir home;
    QProcessEnvironment env;
    QString credentialsFile;
    QProcess keyring;
};

TEST_F(CredentialsCommandLine, ImportReadBackForget)
{
    StartKeyring();

    ProgramRun run = Avistrel({QStringLiteral("--import-credentials"), credentialsFile});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("stored the credentials of API client \"alice-api-client\""));
    EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr(kSecret)));

    SecretStore::Result stored = Load();
    ASSERT_EQ(stored.outcome, SecretStore::Outcome::Done) << stored.message;
    ASSERT_TRUE(stored.credentials);
    EXPECT_EQ(stored.credentials->clientId, "alice-api-client");
    EXPECT_EQ(stored.credentials->clientSecret, kSecret);
    // The keyring on disk is encrypted, and nothing else was written.
    EXPECT_TRUE(FilesHoldingTheSecret().isEmpty()) << FilesHoldingTheSecret().join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Avistrel.ini"))));

    run = Avistrel({QStringLiteral("--forget-credentials")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("removed the credentials"));
    EXPECT_EQ(Load().outcome, SecretStore::Outcome::NotFound);

    run = Avistrel({QStringLiteral("--forget-credentials")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("no credentials were stored"));
}

TEST_F(CredentialsCommandLine, BadFilesAreRefusedAndNothingIsStored)
{
    StartKeyring();
    const QString notJson = home.filePath(QStringLiteral("not.json"));
    Write(notJson, "clientId=alice\nclientSecret=x\n");
    const QString lacking = home.filePath(QStringLiteral("lacking.json"));
    Write(lacking, "{\"clientId\": \"alice\"}");
    const QString huge = home.filePath(QStringLiteral("huge.json"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(100LL * 1024 * 1024));
    }
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {notJson, "not a JSON object"},
        {lacking, "no text \"clientSecret\""},
        {huge, "too large"},
        {home.filePath(QStringLiteral("missing.json")), "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramRun run = Avistrel({QStringLiteral("--import-credentials"), c.path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.err, HasSubstr("nothing stored"));
        EXPECT_EQ(Load().outcome, SecretStore::Outcome::NotFound);
    }
}

// A session bus on which nothing provides a secret store (and nothing can be
// started on demand): the program says so, stores nothing anywhere, and
// points to the use for one run.
TEST_F(CredentialsCommandLine, WithoutASecretStoreNothingIsStored)
{
    const QString config = home.filePath(QStringLiteral("bus.conf"));
    Write(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    ASSERT_FALSE(session.isEmpty());
    const ProgramRun run = Avistrel({QStringLiteral("--config-file=") + config, QStringLiteral("--"),
                              QStringLiteral(AVISTREL_BINARY), QStringLiteral("--import-credentials"),
                              credentialsFile},
                             session);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("no secret store on this system"));
    EXPECT_THAT(run.err, HasSubstr("for one run only"));
    EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr(kSecret)));
    EXPECT_TRUE(FilesHoldingTheSecret().isEmpty()) << FilesHoldingTheSecret().join(' ').toStdString();
}

TEST_F(CredentialsCommandLine, HelpAndVersion)
{
    ProgramRun run = Avistrel({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("Avistrel ") + AVISTREL_VERSION + "\n");
    run = Avistrel({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("--import-credentials <file>"));
    EXPECT_THAT(run.out, HasSubstr("--forget-credentials"));
    EXPECT_THAT(run.out, HasSubstr("--config-home"));
    run = Avistrel({QStringLiteral("--import-credentials")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("Missing value"));
}

} // namespace
