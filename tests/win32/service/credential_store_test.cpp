// The credentials in the Credential Manager of wine's prefix, under a target
// of this program's own, and Avistrel.exe's options that store and forget
// them, run as an operator runs them.
#include <windows.h>

#include <wincred.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "credential_store.h"
#include "credentials.h"
#include "memory_scan.h"
#include "wiped_text.h"

namespace {

// SetUp hands this target to the store and to every Avistrel.exe run through
// AVISTREL_CREDENTIAL_TARGET, while StoredBlob, WriteBlob and the deletes use the wide spelling
// below, so the two spellings must stay the same text or the tests look at a different credential
// than the program.
constexpr const char* kTarget = "Avistrel-test/credential store";
constexpr const wchar_t* kTargetWide = L"Avistrel-test/credential store";

// Finds the running test executable's folder, keeping the trailing separator, by cutting after the
// last backslash or slash; RunProgram puts Avistrel.exe after it. With no separator, find_last_of
// gives npos, npos + 1 wraps to 0, and the result is the empty string.
std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

// GetTempPathA's folder ends with a backslash, so the name is simply appended; an existing file of
// that name is overwritten. The temporary ofstream is flushed and closed at the end of its
// statement, so the file is complete before the path is returned.
std::string TempFile(const std::string& name, const std::string& bytes)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The blob under the test's target, read past the store.
std::optional<std::string> StoredBlob()
{
    // CredReadW allocates the record, which is freed once its bytes are copied; the length comes
    // from CredentialBlobSize, so zero bytes inside the blob are kept. nullopt, when nothing is
    // stored under the target, is what the tests read as an empty store.
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(kTargetWide, CRED_TYPE_GENERIC, 0, &credential))
        return std::nullopt;
    std::string blob(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    CredFree(credential);
    return blob;
}

// Writes the bytes straight to the Credential Manager, past CredentialStore, so a test can plant
// blobs the store itself would not write. The copy exists because CredentialBlob needs a non-const
// pointer. A failed ASSERT here leaves only this helper; the calling test goes on.
void WriteBlob(const std::string& bytes)
{
    std::string blob = bytes;
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = const_cast<wchar_t*>(kTargetWide);
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    ASSERT_TRUE(CredWriteW(&credential, 0));
}

class CredentialStoreTest : public ::testing::Test {
protected:
    // Each test starts with no credential under the target: a leftover from an earlier run is
    // deleted, and a failed delete when none exists is ignored. TearDown removes whatever the test
    // stored.
    void SetUp() override
    {
        SetEnvironmentVariableA("AVISTREL_CREDENTIAL_TARGET", kTarget);
        CredDeleteW(kTargetWide, CRED_TYPE_GENERIC, 0);
    }
    void TearDown() override { CredDeleteW(kTargetWide, CRED_TYPE_GENERIC, 0); }
};

// Saved and loaded, the secret's copies are wiped: once the test's holders
// are gone, no byte of the process's memory holds it, the blob's text and
// the store's own buffer included.
TEST_F(CredentialStoreTest, SaveAndLoadLeaveNoCopyOfTheSecret)
{
    static constexpr auto kSecret = MaskText("Hv8hD6gO5mHw2FoX4aXg8RcZ2vPd4DbL6iGo2aWj9PgM2cDj");
    // The 48-character secret's view from position 24, its last 24 characters, is what MemoryHolds
    // is asked about.
    const std::string_view tail = kSecret.View().substr(24);
    {
        std::string secret = Unmasked(kSecret.View());
        // The scan must find the text while the unmasked copy lives, so the later false results
        // show the copies were wiped, not that the scan misses them.
        ASSERT_TRUE(MemoryHolds(tail));
        {
            const Credentials credentials{"station-api-client", secret};
            // Wiped right after copying, so the only plain copy left is inside `credentials`, and
            // the save and that object's end at the inner brace must leave none.
            WipeText(secret);
            ASSERT_EQ(CredentialStore::Save(credentials).outcome, CredentialStore::Outcome::Done);
        }
        EXPECT_FALSE(MemoryHolds(tail)) << "after the save";
        {
            const CredentialStore::Result loaded = CredentialStore::Load();
            ASSERT_EQ(loaded.outcome, CredentialStore::Outcome::Done) << loaded.message;
            // Only the length is compared, 48 like kSecret, so the test makes no plain copy of its
            // own to compare against.
            EXPECT_TRUE(loaded.credentials && loaded.credentials->clientSecret.size() == 48);
        }
        EXPECT_FALSE(MemoryHolds(tail)) << "after the load";
    }
}

TEST_F(CredentialStoreTest, SavedCredentialsReadBackAndForgetLeavesNothing)
{
    // A quote, a backslash and blanks are characters a text format has to escape, so the round
    // trip through the blob checks the escaping both ways.
    const Credentials credentials{"station-api-client", "s3cr\"et with \\ and blanks"};
    const CredentialStore::Result saved = CredentialStore::Save(credentials);
    ASSERT_EQ(saved.outcome, CredentialStore::Outcome::Done) << saved.message;

    // The blob is the text the Linux program keeps in its secret store.
    const std::optional<Credentials> fromBlob = CredentialsFromStoreText(StoredBlob().value_or(""));
    ASSERT_TRUE(fromBlob);
    EXPECT_EQ(fromBlob->clientId, credentials.clientId);
    EXPECT_EQ(fromBlob->clientSecret, credentials.clientSecret);

    const CredentialStore::Result loaded = CredentialStore::Load();
    ASSERT_EQ(loaded.outcome, CredentialStore::Outcome::Done) << loaded.message;
    ASSERT_TRUE(loaded.credentials);
    EXPECT_EQ(loaded.credentials->clientId, credentials.clientId);
    EXPECT_EQ(loaded.credentials->clientSecret, credentials.clientSecret);

    // A second save replaces the first.
    ASSERT_EQ(CredentialStore::Save({"other-client", "other-secret"}).outcome, CredentialStore::Outcome::Done);
    // value_or gives an empty clientId when the load fails, so the comparison fails instead of
    // reading an empty optional.
    EXPECT_EQ(CredentialStore::Load().credentials.value_or(Credentials{}).clientId, "other-client");

    EXPECT_EQ(CredentialStore::Forget().outcome, CredentialStore::Outcome::Done);
    EXPECT_FALSE(StoredBlob());
    const CredentialStore::Result gone = CredentialStore::Load();
    // Once forgotten, the load reports NotFound with its own message, and a second Forget is
    // NotFound rather than Done.
    EXPECT_EQ(gone.outcome, CredentialStore::Outcome::NotFound);
    EXPECT_EQ(gone.message, "no credentials stored");
    EXPECT_EQ(CredentialStore::Forget().outcome, CredentialStore::Outcome::NotFound);
}

TEST_F(CredentialStoreTest, DamagedBlobIsRefusedWithoutShowingIt)
{
    // Not JSON, no clientSecret, and an empty clientSecret: all three get the same fixed message,
    // which quotes nothing of the blob.
    for (const std::string& blob : {std::string("not json at all"), std::string("{\"clientId\":\"only-id\"}"),
                                   std::string("{\"clientId\":\"x\",\"clientSecret\":\"\"}")}) {
        WriteBlob(blob);
        const CredentialStore::Result loaded = CredentialStore::Load();
        EXPECT_EQ(loaded.outcome, CredentialStore::Outcome::Failed) << blob;
        EXPECT_FALSE(loaded.credentials) << blob;
        EXPECT_EQ(loaded.message, "the stored credentials are damaged; import them again") << blob;
    }
}

struct ProgramRun {
    // unsigned long, as GetExitCodeProcess writes a DWORD.
    unsigned long exitCode = 0;
    std::string out;
    std::string err;
};

// Reads until ReadFile fails or returns no bytes; that happens only after every write end of the
// pipe is closed, which is why RunProgram closes its own copies of them.
std::string ReadAll(HANDLE pipe)
{
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// Avistrel.exe beside this program with `arguments`, its output through
// pipes; the error output is read on a thread of its own.
ProgramRun RunProgram(const std::string& arguments)
{
    // The pipes are made inheritable so the child gets the write ends; the read ends are then
    // taken out of inheritance, so the child holds only writers.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    // The path is quoted so that a folder with blanks stays a single argument.
    std::string line = "\"" + ProgramFolder() + "Avistrel.exe\" " + arguments;
    PROCESS_INFORMATION process{};
    ProgramRun run;
    const bool started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                        &process) != FALSE;
    // The parent's write ends are closed at once, before either read: while the parent still held
    // one, ReadAll would not see the pipe end after the child exits. The failure path closes the
    // read ends too.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        ADD_FAILURE() << "Avistrel.exe does not start: error " << GetLastError();
        CloseHandle(outRead);
        CloseHandle(errRead);
        return run;
    }
    // The error output is drained on its own thread while this one drains the normal output, so a
    // child that fills one pipe cannot stall while the parent waits on the other.
    struct ErrReader {
        HANDLE pipe;
        std::string text;
    } reader{errRead, {}};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* data) -> DWORD {
            auto* r = static_cast<ErrReader*>(data);
            r->text = ReadAll(r->pipe);
            return 0;
        },
        &reader, 0, nullptr);
    run.out = ReadAll(outRead);
    // The error text is taken only after the thread is waited on, up to 30 seconds.
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
    run.err = reader.text;
    // A child still running after 30 seconds is recorded as a failure and killed with exit code
    // 99, which GetExitCodeProcess then reports.
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "Avistrel.exe " << arguments << " does not end";
        TerminateProcess(process.hProcess, 99);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

TEST_F(CredentialStoreTest, ImportAndForgetFromTheCommandLine)
{
    // This text is searched for in both outputs of every row below, so a run that echoes the
    // secret fails.
    const std::string secret = "Zq8-never-on-a-command-line";
    const std::string good =
        TempFile("avistrel-credentials.json",
                 "{\"clientId\": \"field-day-client\", \"clientSecret\": \"" + secret + "\", \"other\": 1}");
    const std::string notObject = TempFile("avistrel-array.json", "[1, 2]");
    const std::string noSecret = TempFile("avistrel-nosecret.json", "{\"clientId\": \"x\"}");
    // The empty file is created, then ".absent" appended, giving a name in the temp folder that no
    // file has.
    const std::string missing = TempFile("avistrel-x.json", "") + ".absent";

    // In order: each row sees what the rows before it left in the store.
    const struct {
        std::string arguments;
        unsigned long exitCode;
        std::string out;
        std::string err;
        bool storedAfter;
    } rows[] = {
        {"--forget-credentials", 0, "Avistrel: no credentials were stored; nothing to remove\n", "", false},
        {"--import-credentials \"" + notObject + "\"", 1, "",
         "Avistrel: not a credentials file: it is not a JSON object; nothing stored\n", false},
        {"--import-credentials \"" + noSecret + "\"", 1, "",
         "Avistrel: not a credentials file: no text \"clientSecret\"; nothing stored\n", false},
        {"--import-credentials \"" + missing + "\"", 1, "",
         "Avistrel: cannot read " + missing + ": No such file or directory; nothing stored\n", false},
        {"--import-credentials", 1, "", "Missing value after '--import-credentials'.\n", false},
        {"--import-credentials \"" + good + "\" --forget-credentials", 2, "",
         "Avistrel: --import-credentials and --forget-credentials exclude each other\n", false},
        {"--import-credentials \"" + good + "\"", 0,
         "Avistrel: stored the credentials of API client \"field-day-client\" in the secret store; Avistrel signs "
         "in with them from its next start\n",
         "", true},
        {"--import-credentials=\"" + notObject + "\"", 1, "",
         "Avistrel: not a credentials file: it is not a JSON object; nothing stored\n", true},
        {"--frobnicate --forget-credentials", 1, "", "Unknown option 'frobnicate'.\n", true},
        {"--forget-credentials", 0, "Avistrel: removed the credentials from the secret store\n", "", false},
    };
    // Rows run in order against one store: the first --forget-credentials finds nothing, the good
    // import stores, and only the last row removes it.
    for (const auto& row : rows) {
        const ProgramRun run = RunProgram(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments;
        EXPECT_EQ(run.out, row.out) << row.arguments;
        EXPECT_EQ(run.err, row.err) << row.arguments;
        const std::optional<std::string> blob = StoredBlob();
        EXPECT_EQ(blob.has_value(), row.storedAfter) << row.arguments;
        // Only while something should be stored is the blob decoded and checked to be the good
        // file's account; the later rows, such as the "=" import of the array, must leave it
        // unchanged.
        if (blob && row.storedAfter) {
            const std::optional<Credentials> stored = CredentialsFromStoreText(*blob);
            ASSERT_TRUE(stored) << row.arguments;
            EXPECT_EQ(stored->clientId, "field-day-client");
            EXPECT_EQ(stored->clientSecret, secret);
        }
        EXPECT_EQ(run.out.find(secret), std::string::npos) << row.arguments;
        EXPECT_EQ(run.err.find(secret), std::string::npos) << row.arguments;
    }
    // No window ran, so no settings file was made.
    EXPECT_EQ(GetFileAttributesA("Avistrel.ini"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CredentialStoreTest, HelpAndVersionNeedNoStore)
{
    // AVISTREL_VERSION is a macro the build has to define for this test as well as for the
    // program.
    const ProgramRun version = RunProgram("--version");
    EXPECT_EQ(version.exitCode, 0u);
    EXPECT_EQ(version.out, std::string("Avistrel ") + AVISTREL_VERSION + "\n");
    // A mistake wins over the help, the version over the help.
    EXPECT_EQ(RunProgram("--help --nonsense").exitCode, 1u);
    // With -v the output is exactly the version's, not the help.
    EXPECT_EQ(RunProgram("--help -v").out, version.out);

    for (const char* asked : {"--help", "-h", "--help-all"}) {
        const ProgramRun help = RunProgram(asked);
        EXPECT_EQ(help.exitCode, 0u) << asked;
        EXPECT_EQ(help.err, "") << asked;
        // rfind at position 0 checks that the help starts with the usage line.
        EXPECT_EQ(help.out.rfind("Usage: Avistrel.exe [options]\n", 0), 0u) << help.out;
        for (const char* line : {"Lists the aircraft near a scatter point with their look angles and publishes the "
                                 "chosen one.\n",
                                 "  --import-credentials <file>  Stores the API client of <file> (the service's "
                                 "credentials.json) in the system's secret store, then exits.\n",
                                 "  --forget-credentials         Removes the stored API client from the secret "
                                 "store, then exits.\n",
                                 "  -v, --version                Displays version information.\n"})
            EXPECT_NE(help.out.find(line), std::string::npos) << asked << " lacks " << line;
    }
}

// Odd command lines against a stored account: each ends with its exit code
// and texts, and only --forget-credentials removes the account. In order:
// the last row forgets.
TEST_F(CredentialStoreTest, OddCommandLinesLeaveTheStoreAlone)
{
    // Importing first means every row below runs against a stored account.
    const std::string good = TempFile("avistrel-odd.json", "{\"clientId\": \"odd-client\", \"clientSecret\": \"s\"}");
    const std::string notObject = TempFile("avistrel-odd-array.json", "[1]");
    ASSERT_EQ(RunProgram("--import-credentials \"" + good + "\"").exitCode, 0u);
    const std::string version = std::string("Avistrel ") + AVISTREL_VERSION + "\n";
    // Builds the error for a word after "--"; for example, after("") gives "Avistrel: '' follows
    // '--', which ends the options; Avistrel takes no other arguments" plus a newline.
    const auto after = [](const char* word) {
        return std::string("Avistrel: '") + word + "' follows '--', which ends the options; Avistrel takes no "
                                                   "other arguments\n";
    };
    const struct {
        std::string arguments;
        unsigned long exitCode;
        std::string out; // "Usage:" stands for the help
        std::string err;
        bool storedAfter;
    } rows[] = {
        {"-- --help", 1, "", after("--help"), true},
        {"-- --forget-credentials", 1, "", after("--forget-credentials"), true},
        {"--forget-credentials -- --help", 1, "", after("--help"), true},
        {"--forget-credentials -- \"\"", 1, "", after(""), true},
        {"--version ---", 1, "", "Unknown option '-'.\n", true},
        {"--forget-credentials --=", 1, "", "Unknown option '--='.\n", true},
        {"--version -", 0, version, "", true},
        {"--version \"\"", 0, version, "", true},
        {"--version --version", 0, version, "", true},
        {"-v -v", 0, version, "", true},
        {"--help --help", 0, "Usage:", "", true},
        {"-h -h --version", 0, version, "", true},
        {"--import-credentials \"" + good + "\" --import-credentials \"" + notObject + "\"", 1, "",
         "Avistrel: not a credentials file: it is not a JSON object; nothing stored\n", true},
        {"--import-credentials \"" + good + "\" --forget-credentials --forget-credentials", 2, "",
         "Avistrel: --import-credentials and --forget-credentials exclude each other\n", true},
        {"--forget-credentials --forget-credentials --", 0, "Avistrel: removed the credentials from the secret store\n",
         "", false},
    };
    for (const auto& row : rows) {
        const ProgramRun run = RunProgram(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments;
        // For help rows only the start is checked, as the help's full text is covered in
        // HelpAndVersionNeedNoStore.
        if (row.out == "Usage:")
            EXPECT_EQ(run.out.rfind("Usage: Avistrel.exe [options]\n", 0), 0u) << run.out;
        else
            EXPECT_EQ(run.out, row.out) << row.arguments;
        EXPECT_EQ(run.err, row.err) << row.arguments;
        // Whether a blob exists is the only check of the store here; the account's content is not
        // compared.
        EXPECT_EQ(StoredBlob().has_value(), row.storedAfter) << row.arguments;
    }
}

} // namespace
