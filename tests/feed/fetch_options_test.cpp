#include "fetch_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ElementsAre;

namespace {

TEST(FetchOptions, AddressIsTheLastArgumentAfterUrl)
{
    const std::string address = "-o /tmp/x http://h/?a=1&b=\"2\"";
    const auto arguments = FetchArguments(address);
    ASSERT_GE(arguments.size(), 2u);
    EXPECT_EQ(arguments[arguments.size() - 2], "--url");
    EXPECT_EQ(arguments.back(), address);
    // The address nowhere else, and the options that keep a fetch safe.
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), address), 1);
    for (const char* option : {"--silent", "--show-error", "--location"})
        EXPECT_THAT(arguments, ::testing::Contains(option));
    const auto redirs = std::find(arguments.begin(), arguments.end(), "--max-redirs");
    ASSERT_NE(redirs, arguments.end());
    EXPECT_EQ(*(redirs + 1), "3");
    const auto proto = std::find(arguments.begin(), arguments.end(), "--proto-redir");
    ASSERT_NE(proto, arguments.end());
    EXPECT_EQ(*(proto + 1), "=http,https");
    const auto config = std::find(arguments.begin(), arguments.end(), "--config");
    ASSERT_NE(config, arguments.end());
    EXPECT_EQ(*(config + 1), "-");
    const auto writeOut = std::find(arguments.begin(), arguments.end(), "--write-out");
    ASSERT_NE(writeOut, arguments.end());
    EXPECT_THAT(*(writeOut + 1), ::testing::StartsWith("%{stderr}"));
}

TEST(FetchOptions, FormUrlEncoding)
{
    EXPECT_EQ(FormUrlEncode("abc-XYZ_0.9*"), "abc-XYZ_0.9*");
    EXPECT_EQ(FormUrlEncode("a b&c=d+e%f"), "a+b%26c%3Dd%2Be%25f");
    EXPECT_EQ(FormUrlEncode("\"\\\n\xB0"), "%22%5C%0A%B0");
    EXPECT_EQ(FormUrlEncode(""), "");
}

TEST(FetchOptions, TokenRequestCarriesTheEncodedFormOnly)
{
    const std::string config = TokenRequestConfig("my client", "s3cr&t\"=\\");
    EXPECT_THAT(config, ::testing::HasSubstr(
                            "data-raw = \"grant_type=client_credentials&client_id=my+client"
                            "&client_secret=s3cr%26t%22%3D%5C\"\n"));
    EXPECT_THAT(config, ::testing::HasSubstr("header = \"Content-Type: application/x-www-form-urlencoded\"\n"));
    EXPECT_EQ(BearerConfig("abc.def"), "header = \"Authorization: Bearer abc.def\"\n");
}

} // namespace
