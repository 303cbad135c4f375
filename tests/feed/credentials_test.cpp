#include "credentials.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string good = dir.filePath("credentials.json").toStdString();
    {
        QFile file(QString::fromStdString(good));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"clientId\":\"bob\",\"clientSecret\":\"pw\"}");
    }
    EXPECT_TRUE(ReadCredentialsFile(good).credentials);

    // 100 MB of valid JSON padding: refused by its size, not by its content.
    const std::string huge = dir.filePath("huge.json").toStdString();
    {
        QFile file(QString::fromStdString(huge));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"clientId\":\"bob\",\"clientSecret\":\"pw\"");
        ASSERT_TRUE(file.resize(100LL * 1024 * 1024 - 1));
        ASSERT_TRUE(file.seek(100LL * 1024 * 1024 - 1));
        file.write("}");
    }
    CredentialsRead read = ReadCredentialsFile(huge);
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("too large"));

    // A device without an end is refused too, after the bound.
    read = ReadCredentialsFile("/dev/zero");
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("too large"));

    read = ReadCredentialsFile(dir.filePath("missing.json").toStdString());
    EXPECT_FALSE(read.credentials);
    EXPECT_THAT(read.problem, HasSubstr("cannot read"));
}

TEST(Credentials, StoreTextRoundTrips)
{
    const Credentials pair{"alice", "s\"e\\c r=t&"};
    const auto back = CredentialsFromStoreText(CredentialsStoreText(pair));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clientId, pair.clientId);
    EXPECT_EQ(back->clientSecret, pair.clientSecret);
}

} // namespace
