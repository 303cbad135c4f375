#include "credentials.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "memory_scan.h"
#include "temp_folder.h"
#include "wiped_text.h"

using ::testing::HasSubstr;

namespace {

TEST(Credentials, ReadsTheAccountPagesFile)
{
    const CredentialsRead read =
        ReadCredentialsJson("{\n  \"clientId\": \"alice-api-client\",\n  \"clientSecret\": \"Zx9\\\"q\"\n}\n");
    ASSERT_TRUE(read.credentials) << read.problem;
    EXPECT_EQ(read.credentials->clientId, "alice-api-client");
    EXPECT_EQ(read.credentials->clientSecret, "Zx9\"q");
}

TEST(Credentials, RefusesWhatIsNotOne)
{
    const struct {
        const char* json;
        const char* problem;
    } cases[] = {
        {"clientId=alice", "not a JSON object"},
        {"", "not a JSON object"},
        {"[\"alice\",\"secret\"]", "not a JSON object"},
        {"{\"clientId\":\"alice\"}", "no text \"clientSecret\""},
        {"{\"clientSecret\":\"s\"}", "no text \"clientId\""},
        {"{\"clientId\":\"\",\"clientSecret\":\"s\"}", "no text \"clientId\""},
        {"{\"clientId\":7,\"clientSecret\":\"s\"}", "no text \"clientId\""},
        {"{\"clientId\":\"a\\nb\",\"clientSecret\":\"s\"}", "cannot be sent"},
    };
    for (const auto& c : cases) {
        const CredentialsRead read = ReadCredentialsJson(c.json);
        EXPECT_FALSE(read.credentials) << c.json;
        EXPECT_THAT(read.problem, HasSubstr(c.problem)) << c.json;
    }
}

TEST(Credentials, FileIsReadBounded)
{
    const TempFolder dir;
    ASSERT_TRUE(dir.Valid());
    const std::string good = dir.File("credentials.json");
    ASSERT_TRUE(PutFileBytes(good, "{\"clientId\":\"bob\",\"clientSecret\":\"pw\"}"));
    EXPECT_TRUE(ReadCredentialsFile(good).credentials);

    // 100 MB of valid JSON padding: refused by its size, not by its content.
    const std::string huge = dir.File("huge.json");
    {
        std::ofstream file(huge, std::ios::binary);
        file << "{\"clientId\":\"bob\",\"clientSecret\":\"pw\"";
        file.close();
        ASSERT_TRUE(file);
        std::filesystem::resize_file(huge, 100LL * 1024 * 1024 - 1);
        file.open(huge, std::ios::binary | std::ios::app);
        file << "}";
        file.close();
        ASSERT_TRUE(file);
        ASSERT_EQ(std::filesystem::file_size(huge), 100ULL * 1024 * 1024);
    }
    CredentialsRead read = ReadCredentialsFile(huge);
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("too large"));

    read = ReadCredentialsFile(dir.File("missing.json"));
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("cannot read"));
}

// A device without an end is refused too, after the bound.
TEST(Credentials, EndlessDeviceIsRefusedAfterTheBound)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that reads without end";
#else
    const CredentialsRead read = ReadCredentialsFile("/dev/zero");
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("too large"));
#endif
}

// The window and the command line hand over UTF-8 paths; Windows opens
// files by their UTF-16 names.
TEST(Credentials, FileNamesOutsideAsciiAreFound)
{
    const TempFolder dir;
    ASSERT_TRUE(dir.Valid());
    const std::string name = "Zugangsdaten-\xC3\xA4\xE2\x82\xAC.json"; // ä and the euro sign
    const std::u8string utf8(name.begin(), name.end());
    {
        std::ofstream file(std::filesystem::path(dir.Path()) / std::filesystem::path(utf8), std::ios::binary);
        file << "{\"clientId\":\"bob\",\"clientSecret\":\"pw\"}";
        file.close();
        ASSERT_TRUE(file);
    }
    const std::u8string folder = std::filesystem::path(dir.Path()).u8string();
    const std::string path = std::string(folder.begin(), folder.end()) + "/" + name;
    const CredentialsRead read = ReadCredentialsFile(path);
    ASSERT_TRUE(read.credentials) << read.problem;
    EXPECT_EQ(read.credentials->clientId, "bob");
}

// A folder is no file, and says so rather than reading as empty.
TEST(Credentials, FolderIsRefusedAsSuch)
{
    const TempFolder dir;
    ASSERT_TRUE(dir.Valid());
    const CredentialsRead read = ReadCredentialsFile(dir.Path());
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("cannot read"));
    EXPECT_THAT(read.problem, HasSubstr("directory"));
}

TEST(Credentials, StoreTextRoundTrips)
{
    const Credentials pair{"alice", "s\"e\\c r=t&"};
    const auto back = CredentialsFromStoreText(CredentialsStoreText(pair));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clientId, pair.clientId);
    EXPECT_EQ(back->clientSecret, pair.clientSecret);
}

// An account's secret, long enough to live on the heap. The scan looks for
// its second half, which a freed block's bookkeeping does not overwrite.
constexpr auto kLongSecret = MaskText("Qm7vT2xR9pLw4KzN8sHc3JdF6gYb1VnE5uAo0iXq2WtM7rZk");

std::string_view SecretTail() { return kLongSecret.View().substr(24); }

// Whatever handles the secret wipes every copy it made: once the holders
// are gone, no byte of memory holds it (freed heap blocks included).
TEST(Credentials, NoCopyOfTheSecretOutlivesItsHolders)
{
#if !AVISTREL_MEMORY_SCAN
    GTEST_SKIP() << "the sanitizers keep freed memory aside";
#endif
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string file = folder.File("credentials.json");
    const struct {
        const char* name;
        std::function<void(const std::string& secret)> use;
    } cases[] = {
        {"copies and moves",
         [](const std::string& secret) {
             Credentials first{"client", secret};
             Credentials second = first;
             Credentials third = std::move(second);
             first = third;
             second = std::move(third);
         }},
        // The secret store's text, and the account dialogs' check of what
        // was typed.
        {"the store text and back",
         [](const std::string& secret) {
             std::string text = CredentialsStoreText({"client", secret});
             const std::optional<Credentials> back = CredentialsFromStoreText(text);
             EXPECT_TRUE(back && back->clientSecret.size() == secret.size());
             const CredentialsRead read = ReadCredentialsJson(text);
             EXPECT_TRUE(read.credentials);
             WipeText(text);
         }},
        {"the account page's file",
         [&file](const std::string& secret) {
             // Unbuffered, so that no buffer of the test's keeps it.
             std::FILE* out = std::fopen(file.c_str(), "wb");
             ASSERT_NE(out, nullptr);
             std::setvbuf(out, nullptr, _IONBF, 0);
             std::fputs("{\"clientId\": \"client\", \"clientSecret\": \"", out);
             std::fwrite(secret.data(), 1, secret.size(), out);
             std::fputs("\"}\n", out);
             std::fclose(out);
             const CredentialsRead read = ReadCredentialsFile(file);
             EXPECT_TRUE(read.credentials) << read.problem;
         }},
        {"a refused file",
         [](const std::string& secret) {
             // Made in one buffer: a concatenation's temporaries would be
             // the test's own copies.
             std::string text;
             text.reserve(secret.size() + 64);
             text += "{\"clientId\": \"a\\nb\", \"clientSecret\": \"";
             text += secret;
             text += "\"}";
             EXPECT_FALSE(ReadCredentialsJson(text).credentials);
             WipeText(text);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::string secret = Unmasked(kLongSecret.View());
        // The scan finds a secret that is still held.
        ASSERT_TRUE(MemoryHolds(SecretTail()));
        each.use(secret);
        WipeText(secret);
        EXPECT_FALSE(MemoryHolds(SecretTail()));
    }
}

} // namespace
