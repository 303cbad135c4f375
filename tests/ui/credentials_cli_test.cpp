/*
 * Runs the program's binary as a child process against a keyring started per test, and reads the
 * store back in this process through SecretStore to check what each command line stored or
 * removed. The fixture writes a credentials file into a temporary home and takes the child
 * environment from the keyring. Avistrel() runs the child and collects its exit code and output,
 * and Load() waits in an event loop for the store's answer. The tests cover import and forget,
 * refused files, a bus with no secret store, a locked store whose prompt nobody answers, and odd
 * command lines. In each case the secret must never appear in output or in any readable file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <string>

#include "keyring_daemon.h"
#include "secret_store.h"

using ::testing::HasSubstr;

namespace {

// Leak checks search for this exact text in the child's output and in the files under the home.
constexpr const char* kSecret = "Zq7-topsecret-credential";

// exitCode stays -1 when the child does not start, does not finish in time, or ends by a crash; in
// the first two cases out and err stay empty.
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
        // Load() and UnansweredPrompt use this process's own session bus, so without one the test
        // stops here.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus";
        ASSERT_TRUE(home.isValid());
        // Taken once, before any keyring start; every child and the prompter run with this
        // environment.
        env = keyring.Environment();
        credentialsFile = home.filePath(QStringLiteral("credentials.json"));
        // This file holds the secret on purpose, so FilesHoldingTheSecret skips it by its path.
        Write(credentialsFile, std::string("{\"clientId\": \"alice-api-client\", \"clientSecret\": \"") + kSecret +
                                   "\"}\n");
    }

    // Runs for every test, including HelpAndVersion, which never calls StartKeyring.
    void TearDown() override { keyring.Stop(); }

    // The keyring unlocked with the test password, as after a login.
    void StartKeyring(bool unlocked = true)
    {
        // Start reports a failure as text; only an empty string lets the test go on. Passing false
        // starts the same keyring locked.
        const QString problem = keyring.Start(unlocked);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    static void Write(const QString& path, const std::string& text)
    {
        QFile file(path);
        // An ASSERT here returns only from Write, not from the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    // The home is the working directory, so any relative file the child writes lands where
    // FilesHoldingTheSecret and the Avistrel.ini check look. The program parameter lets a test run
    // dbus-run-session with the binary as its argument.
    ProgramRun Avistrel(const QStringList& arguments, const QString& program = QStringLiteral(AVISTREL_BINARY))
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home.path());
        process.start(program, arguments);
        ProgramRun run;
        // If the child does not start within 10 s or does not finish within 60 s, the empty run
        // with exit code -1 is returned.
        if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
            return run;
        // A crash gives -1, so it can never match an expected 0 or 1, while its output is still
        // kept for the failure message.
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
        // Load is asynchronous: the callback copies the result and quits the loop, and exec()
        // returns only after that.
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
        // Hidden and Subdirectories take in dot folders at every depth, so the keyring's own files
        // under the home are searched too.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // The credentials file is skipped because it holds the secret by design; a file that
            // cannot be opened is skipped as well.
            if (path != credentialsFile && file.open(QIODevice::ReadOnly) && file.readAll().contains(kSecret))
                found << path;
        }
        return found;
    }

    QTemporaryDir home;
    // Declared after home, so home already exists when the keyring is built on its path, and the
    // keyring is destroyed before home.
    KeyringDaemon keyring{home.path()};
    QProcessEnvironment env;
    QString credentialsFile;
};

// The second forget still exits 0, only with a different text, so forgetting when nothing is
// stored is not an error.
TEST_F(CredentialsCommandLine, ImportReadBackForget)
{
    StartKeyring();

    ProgramRun run = Avistrel({QStringLiteral("--import-credentials"), credentialsFile});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("stored the credentials of API client \"alice-api-client\""));
    // Neither stream may echo the secret, not even in a success message.
    EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr(kSecret)));

    SecretStore::Result stored = Load();
    ASSERT_EQ(stored.outcome, SecretStore::Outcome::Done) << stored.message;
    ASSERT_TRUE(stored.credentials);
    EXPECT_EQ(stored.credentials->clientId, "alice-api-client");
    EXPECT_EQ(stored.credentials->clientSecret, kSecret);
    // The keyring on disk is encrypted, and nothing else was written.
    EXPECT_TRUE(FilesHoldingTheSecret().isEmpty()) << FilesHoldingTheSecret().join(' ').toStdString();
    // An Avistrel.ini in the working directory would mean the import wrote settings; it must not.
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
        // 100 × 1024 × 1024 = 104,857,600 bytes, which the program must refuse as too large.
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
    // Each bad file must exit 1, name its reason, say nothing was stored, and leave the store
    // empty; Load after each case proves it.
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
    // The config names no service directories, so nothing can be started on demand, and its policy
    // allows every send and ownership, so policy refuses nothing.
    const QString config = home.filePath(QStringLiteral("bus.conf"));
    Write(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    ASSERT_FALSE(session.isEmpty());
    // dbus-run-session starts a bus with this config and runs the binary under it, so the child
    // sees only that bus and no secret store.
    const ProgramRun run = Avistrel({QStringLiteral("--config-file=") + config, QStringLiteral("--"),
                              QStringLiteral(AVISTREL_BINARY), QStringLiteral("--import-credentials"),
                              credentialsFile},
                             session);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("no secret store on this system"));
    EXPECT_THAT(run.err, HasSubstr("for one run only"));
    EXPECT_THAT(run.out + run.err, ::testing::Not(HasSubstr(kSecret)));
    // The refusal must not have been followed by writing the secret to a file instead.
    EXPECT_TRUE(FilesHoldingTheSecret().isEmpty()) << FilesHoldingTheSecret().join(' ').toStdString();
}

// The system's unlock prompt (gcr-prompter) on a virtual display of its own
// that nobody looks at: a prompt that is never answered.
class UnansweredPrompt {
public:
    ~UnansweredPrompt()
    {
        // Kills whichever is still running, the prompter before the display it draws on.
        for (QProcess* process : {&prompter_, &display_}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // Empty once the prompter has taken its name on the bus; otherwise why not.
    QString Start(QProcessEnvironment env)
    {
        // -displayfd 1 makes Xvfb pick a free display and write its number, ending in a newline,
        // on its standard output.
        display_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!display_.waitForStarted(10000))
            return QStringLiteral("Xvfb is missing");
        QByteArray number;
        QDeadlineTimer deadline(20000);
        // The number can arrive in pieces, so reading goes on until the newline; for example
        // "99\n" gives DISPLAY ":99". The 20 s deadline also bounds the later wait for the
        // prompter.
        while (!number.contains('\n')) {
            if (deadline.hasExpired() || !display_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(display_.readAllStandardError());
            number += display_.readAllStandardOutput();
        }
        // env is a copy, so these changes reach only the prompter, not the tests' children.
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        prompter_.setProcessEnvironment(env);
        prompter_.start(QStringLiteral("/usr/libexec/gcr-prompter"), {});
        if (!prompter_.waitForStarted(10000))
            return QStringLiteral("/usr/libexec/gcr-prompter is missing");
        const QString name = QStringLiteral("org.gnome.keyring.SystemPrompter");
        // Polls every 20 ms until the prompter's name is on the bus, and gives up with its error
        // output if the deadline passes or the prompter exits.
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(name)) {
            if (deadline.hasExpired() || prompter_.state() == QProcess::NotRunning)
                return QStringLiteral("the prompter did not come up: ") +
                       QString::fromLocal8Bit(prompter_.readAllStandardError());
            QThread::msleep(20);
        }
        return {};
    }

private:
    QProcess display_;
    QProcess prompter_;
};

// A locked keyring asks to be unlocked and waits for the operator as long as
// it takes. Each option says at once what it waits for, and gives up at its
// time-out (shortened here) with exit code 1, the stored pair untouched.
TEST_F(CredentialsCommandLine, LockedStoreIsGivenUpAfterItsTimeOut)
{
    // The import stores kSecret while the keyring is unlocked; the check at the end reads it back.
    StartKeyring(); // makes the login keyring, with the test password
    ProgramRun run = Avistrel({QStringLiteral("--import-credentials"), credentialsFile});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The same keyring restarted locked, so any use of the store asks for an unlock that the
    // prompt below never gives.
    keyring.Stop();
    StartKeyring(false);
    UnansweredPrompt prompt;
    const QString problem = prompt.Start(env);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    const QString renewed = home.filePath(QStringLiteral("renewed.json"));
    Write(renewed, "{\"clientId\": \"alice-api-client\", \"clientSecret\": \"renewed-secret\"}");
    const struct {
        QStringList arguments;
        const char* outcome;
    } cases[] = {
        {{QStringLiteral("--import-credentials"), renewed}, "nothing stored"},
        {{QStringLiteral("--forget-credentials")}, "nothing removed"},
    };
    QProcessEnvironment shortWait = env;
    // Shortens the time-out to 3000 ms, which the error message then states as 3 seconds.
    shortWait.insert(QStringLiteral("AVISTREL_STORE_WAIT_MS"), QStringLiteral("3000"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(shortWait);
        process.setWorkingDirectory(home.path());
        // Makes waitForReadyRead wake on the child's error output.
        process.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(AVISTREL_BINARY), c.arguments);
        ASSERT_TRUE(process.waitForStarted(10000));

        // Said while it waits, not when it ends.
        std::string err;
        // Reads the error output until the first whole line, waiting at most 10 s each time; the
        // Running check after it proves the line came while the child still waited, not when it
        // ended.
        while (err.find('\n') == std::string::npos && process.waitForReadyRead(10000))
            err += process.readAllStandardError().toStdString();
        EXPECT_EQ(err, "Avistrel: waiting for the secret store; it may ask to be unlocked\n");
        EXPECT_EQ(process.state(), QProcess::Running);

        const bool ended = process.waitForFinished(30000);
        const qint64 took = clock.elapsed();
        // The child is killed before the ASSERT returns, so none is left running.
        if (!ended) {
            process.kill();
            process.waitForFinished(10000);
        }
        ASSERT_TRUE(ended) << "still waiting after 30 s";
        err += process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        // Measured from start to end, at least 3000 ms shows the child waited out the whole
        // time-out.
        EXPECT_GE(took, 3000);
        EXPECT_THAT(err, HasSubstr(std::string("Avistrel: the secret store gave no answer within 3 seconds; if it "
                                               "asks to be unlocked, unlock it and try again; ") +
                                   c.outcome + "\n"));
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    }

    // Neither replaced nor removed meanwhile.
    keyring.Stop();
    // Unlocked again: the stored secret must still be kSecret, neither replaced by
    // "renewed-secret" nor removed.
    StartKeyring();
    const SecretStore::Result stored = Load();
    ASSERT_EQ(stored.outcome, SecretStore::Outcome::Done) << stored.message;
    EXPECT_EQ(stored.credentials->clientSecret, kSecret);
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
    // An option without its value is refused by the parser with a nonzero exit code.
    run = Avistrel({QStringLiteral("--import-credentials")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("Missing value"));
}

// Odd command lines against a stored account: each ends with its exit code
// and texts, and only --forget-credentials removes the account. In order:
// the last rows forget.
TEST_F(CredentialsCommandLine, OddCommandLinesLeaveTheStoreAlone)
{
    StartKeyring();
    ASSERT_EQ(Avistrel({QStringLiteral("--import-credentials"), credentialsFile}).exitCode, 0);
    const QString notJson = home.filePath(QStringLiteral("not.json"));
    Write(notJson, "[1]");
    const std::string version = std::string("Avistrel ") + AVISTREL_VERSION + "\n";
    // Builds the text for an argument that follows "--"; the empty string case gives ''.
    const auto after = [](const char* word) {
        return std::string("Avistrel: '") + word + "' follows '--', which ends the options; Avistrel takes no "
                                                   "other arguments\n";
    };
    // Repeated options act once (-v -v prints the version once), --import-credentials with
    // --forget-credentials exits 2, and a refused file exits 1.
    const struct {
        QStringList arguments;
        int exitCode;
        std::string out; // "Usage:" stands for the help
        std::string err;
        // Whether Load still finds the account after this row.
        bool storedAfter;
    } rows[] = {
        {{"--", "--help"}, 1, "", after("--help"), true},
        {{"--", "--forget-credentials"}, 1, "", after("--forget-credentials"), true},
        {{"--forget-credentials", "--", "--help"}, 1, "", after("--help"), true},
        {{"--forget-credentials", "--", ""}, 1, "", after(""), true},
        {{"--version", "---"}, 1, "", "Unknown option '-'.\n", true},
        {{"--forget-credentials", "--="}, 1, "", "Unknown option '--='.\n", true},
        {{"--version", "-"}, 0, version, "", true},
        {{"--version", ""}, 0, version, "", true},
        {{"--version", "--version"}, 0, version, "", true},
        {{"-v", "-v"}, 0, version, "", true},
        {{"--help", "--help"}, 0, "Usage:", "", true},
        {{"-h", "-h", "--version"}, 0, version, "", true},
        {{"--config-home", "--config-home", "--version"}, 0, version, "", true},
        {{"--import-credentials", credentialsFile, "--import-credentials", notJson}, 1, "",
         "Avistrel: not a credentials file: it is not a JSON object; nothing stored\n", true},
        {{"--import-credentials", credentialsFile, "--forget-credentials", "--forget-credentials"}, 2, "",
         "Avistrel: --import-credentials and --forget-credentials exclude each other\n", true},
        {{"--forget-credentials", "--forget-credentials", "--"}, 0,
         "Avistrel: removed the credentials from the secret store\n",
         "Avistrel: waiting for the secret store; it may ask to be unlocked\n", false},
    };
    // Rows run in order against the same store; only the last one removes the account, so every
    // row before it expects Done.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments.join(QStringLiteral("|")).toStdString());
        const ProgramRun run = Avistrel(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        // For "Usage:" only the start of the help text is compared.
        if (row.out == "Usage:")
            EXPECT_EQ(run.out.rfind("Usage: ", 0), 0u) << run.out;
        else
            EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
        const SecretStore::Result stored = Load();
        EXPECT_EQ(stored.outcome, row.storedAfter ? SecretStore::Outcome::Done : SecretStore::Outcome::NotFound)
            << stored.message;
    }
}

} // namespace
