/*
 * Decides from argv whether to run a command without a window or to start the window. It also runs
 * the commands that store or remove the API client's credentials in the secret store.
 * RunCommandLine converts the arguments to UTF-8 strings, lets ScanOptions choose the work, and
 * creates a QCoreApplication only in the branches that need an event loop. Store calls answer
 * asynchronously, so Await runs each one in a local event loop bounded by a deadline from
 * StoreWait. Import and Forget turn the outcomes into prefixed messages and exit code 0 or 1.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "credentials.h"
#include "option_scan.h"
#include "secret_store.h"

namespace {

const QString kImport = QStringLiteral("import-credentials");
const QString kForget = QStringLiteral("forget-credentials");
const QString kConfigHome = QStringLiteral("config-home");

// Flushed at once, so the message appears before any long wait for the store and in order with the
// other stream.
void Say(FILE* stream, const std::string& text)
{
    std::fprintf(stream, "Avistrel: %s\n", text.c_str());
    std::fflush(stream);
}

// A locked store asks to be unlocked and waits for the operator, for ever
// if nobody comes; the command gives up after this long. The environment
// variable AVISTREL_STORE_WAIT_MS shortens it for tests.
std::chrono::milliseconds StoreWait()
{
    bool ok = false;
    // A missing, non-numeric, zero or negative value falls back to two minutes; "1500" gives 1.5
    // seconds.
    const int ms = qEnvironmentVariableIntValue("AVISTREL_STORE_WAIT_MS", &ok);
    if (ok && ms > 0)
        return std::chrono::milliseconds(ms);
    return std::chrono::minutes(2);
}

std::string DurationText(std::chrono::milliseconds wait)
{
    const long long ms = wait.count();
    // Picks the largest whole unit: 120000 gives "2 minutes", 60000 "1 minute", 5000 "5 seconds"
    // and 1500 "1500 ms".
    if (ms % 60000 == 0)
        return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
    return std::to_string(ms) + " ms";
}

void SayWaiting()
{
    Say(stderr, "waiting for the secret store; it may ask to be unlocked");
}

// Runs one secret-store call to its end; nothing when the store gave no
// answer before the deadline.
std::optional<SecretStore::Result> Await(const std::function<void(SecretStore&, SecretStore::Reply)>& call,
                                         const QDeadlineTimer& deadline)
{
    SecretStore store;
    std::optional<SecretStore::Result> result;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may end the wait up to 5% early.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The store may answer inside this call. Then result is already set and the loop is never
    // entered; quit() issued before exec() would not stop a loop that starts afterwards.
    call(store, [&](const SecretStore::Result& done) {
        result = done;
        loop.quit();
    });
    if (!result) {
        // Waits only for what is left of the deadline, so Forget's two calls together stay within
        // one StoreWait. Either the reply or the timer ends the loop; on a timeout, result stays
        // empty.
        timer.start(static_cast<int>(deadline.remainingTime()));
        loop.exec();
    }
    return result;
}

std::string NoAnswerText()
{
    return "the secret store gave no answer within " + DurationText(StoreWait()) +
           "; if it asks to be unlocked, unlock it and try again";
}

int Import(const QString& path)
{
    // A file that cannot be read or used stops the command here, before the store is touched;
    // problem says why.
    const CredentialsRead read = ReadCredentialsFile(path.toStdString());
    if (!read.credentials) {
        Say(stderr, read.problem + "; nothing stored");
        return 1;
    }
    const Credentials credentials = *read.credentials;
    SayWaiting();
    const std::optional<SecretStore::Result> answer =
        Await([&](SecretStore& store, SecretStore::Reply reply) { store.Save(credentials, std::move(reply)); },
              QDeadlineTimer(StoreWait()));
    if (!answer) {
        Say(stderr, NoAnswerText() + "; nothing stored");
        return 1;
    }
    const SecretStore::Result& result = *answer;
    if (result.outcome != SecretStore::Outcome::Done) {
        Say(stderr, result.message + "; nothing stored");
        // NoStore means there is no secret store at all, so a second line points to using the
        // credentials for one run instead.
        if (result.outcome == SecretStore::Outcome::NoStore)
            Say(stderr, "without a secret store, the account dialog (double-click the service panel) "
                        "can use the credentials for one run only");
        return 1;
    }
    Say(stdout, "stored the credentials of API client \"" + credentials.clientId +
                    "\" in the secret store; Avistrel signs in with them from its next start");
    return 0;
}

int Forget()
{
    SayWaiting();
    // One deadline for both calls below, so asking and removing share a single wait.
    const QDeadlineTimer deadline(StoreWait());
    // Asked first: removing what is not there reports success too.
    const std::optional<SecretStore::Result> asked =
        Await([](SecretStore& store, SecretStore::Reply reply) { store.Load(std::move(reply)); }, deadline);
    if (!asked) {
        Say(stderr, NoAnswerText() + "; nothing removed");
        return 1;
    }
    const SecretStore::Result& stored = *asked;
    // Nothing stored counts as success: exit 0 without calling Forget.
    if (stored.outcome == SecretStore::Outcome::NotFound) {
        Say(stdout, "no credentials were stored; nothing to remove");
        return 0;
    }
    // Any other outcome of the load, including a successful one, goes on to the removal.
    if (stored.outcome == SecretStore::Outcome::NoStore) {
        Say(stderr, stored.message);
        return 1;
    }
    const std::optional<SecretStore::Result> removed =
        Await([](SecretStore& store, SecretStore::Reply reply) { store.Forget(std::move(reply)); }, deadline);
    if (!removed) {
        Say(stderr, NoAnswerText() + "; nothing removed");
        return 1;
    }
    switch (removed->outcome) {
    case SecretStore::Outcome::Done: Say(stdout, "removed the credentials from the secret store"); return 0;
    // If the entry disappeared between the two calls, the result is still reported as nothing to
    // remove, with exit 0.
    case SecretStore::Outcome::NotFound: Say(stdout, "no credentials were stored; nothing to remove"); return 0;
    default: Say(stderr, removed->message); return 1;
    }
}

// Qt's help, which --help-all extends by Qt's own options; it ends the process.
void ShowHelp(int argc, char** argv, bool all)
{
    // A core application, not a GUI one, so help works without a display. The parser takes the
    // name and version for its header.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Avistrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AVISTREL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the aircraft near a scatter point with their look angles and publishes the chosen one."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({kImport,
                      QStringLiteral("Stores the API client of <file> (the service's credentials.json) in the "
                                     "system's secret store, then exits."),
                      QStringLiteral("file")});
    parser.addOption({kForget, QStringLiteral("Removes the stored API client from the secret store, then exits.")});
    // Read by main() for the window; listed here so --help names it.
    parser.addOption({kConfigHome,
                      QStringLiteral("Keeps Avistrel.ini in $XDG_CONFIG_HOME/avistrel (~/.config/avistrel), "
                                     "creating it, instead of the current directory. The menu entry "
                                     "starts Avistrel so.")});
    // Parses a made-up list holding only the program name and the help flag, because ScanOptions
    // already checked the real argv. process() prints the help and ends the process.
    parser.process(QStringList{QCoreApplication::arguments().value(0), all ? QStringLiteral("--help-all")
                                                                          : QStringLiteral("--help")});
}

} // namespace

bool AsksForConfigHome(int argc, char** argv)
{
    // Starts at 1 to skip the program name and matches only the exact text --config-home.
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--") + kConfigHome)
            return true;
    }
    return false;
}

std::optional<int> RunCommandLine(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(QString::fromLocal8Bit(argv[i]).toStdString());
    // config-home is passed to ScanOptions as an extra option name; in this file, only
    // AsksForConfigHome acts on it.
    const OptionScan scan = ScanOptions(arguments, {kConfigHome.toStdString()});
    switch (scan.work) {
    case OptionScan::Work::Window: return std::nullopt;
    case OptionScan::Work::Mistake:
        // The scan's message is written as it stands, with no prefix or added newline, and the
        // scan's exit code is returned.
        std::fputs(scan.message.c_str(), stderr);
        return scan.exitCode;
    case OptionScan::Work::Version:
        std::printf("Avistrel %s\n", AVISTREL_VERSION);
        return 0;
    case OptionScan::Work::Help: ShowHelp(argc, argv, scan.helpAll); return 0;
    case OptionScan::Work::Import: {
        // The store calls run through a QEventLoop, which needs a QCoreApplication; this one
        // exists only while the command runs.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Avistrel"));
        return Import(QString::fromStdString(scan.path));
    }
    case OptionScan::Work::Forget: {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Avistrel"));
        return Forget();
    }
    }
    return std::nullopt;
}
