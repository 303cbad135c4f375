/*
 * Checks the curl command line built for a data fetch and for a token request, the form encoding
 * of values sent in a request body, the config text that carries them, and the text that names a
 * curl too old for the report line. Each test calls one builder and compares its output with fixed
 * expectations, so a changed option, value, order or message fails here.
 */
#include "fetch_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

TEST(FetchOptions, AddressIsTheLastArgumentAfterUrl)
{
    // The address starts like a curl option and holds an ampersand and quotes. The test shows it
    // still reaches curl whole, as the single value after --url, never split or read as options.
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
    // "-" makes curl read further options from standard input rather than from a file.
    const auto config = std::find(arguments.begin(), arguments.end(), "--config");
    ASSERT_NE(config, arguments.end());
    EXPECT_EQ(*(config + 1), "-");
    const auto writeOut = std::find(arguments.begin(), arguments.end(), "--write-out");
    ASSERT_NE(writeOut, arguments.end());
    // %{stderr} sends the report line to the error stream, apart from the body on standard output,
    // where fetch_report_test expects to find it.
    EXPECT_THAT(*(writeOut + 1), ::testing::StartsWith("%{stderr}"));
}

// The client secret must never be posted on to where a redirect points.
TEST(FetchOptions, TokenRequestFollowsNoRedirect)
{
    const std::string address = "https://auth.example/token";
    const auto arguments = TokenFetchArguments(address);
    ASSERT_GE(arguments.size(), 2u);
    EXPECT_EQ(arguments[arguments.size() - 2], "--url");
    EXPECT_EQ(arguments.back(), address);
    for (const char* option : {"--location", "--location-trusted", "-L", "--max-redirs", "--proto-redir"})
        EXPECT_THAT(arguments, ::testing::Not(::testing::Contains(option)));
    // Everything else as for the query: the report line and the config on
    // standard input.
    std::vector<std::string> query = FetchArguments(address);
    // Removing the redirect options and their values from the query's arguments must leave exactly
    // the token arguments, in the same order. "3" is the value of --max-redirs and "=http,https"
    // that of --proto-redir.
    for (const char* option : {"--location", "--max-redirs", "3", "--proto-redir", "=http,https"})
        query.erase(std::find(query.begin(), query.end(), option));
    EXPECT_EQ(arguments, query);
}

TEST(FetchOptions, FormUrlEncoding)
{
    // Letters, digits and -_.* pass unchanged and a space becomes +. Every other byte, a high one
    // included, becomes % and two upper-case hex digits, as & becomes %26 and % becomes %25.
    EXPECT_EQ(FormUrlEncode("abc-XYZ_0.9*"), "abc-XYZ_0.9*");
    EXPECT_EQ(FormUrlEncode("a b&c=d+e%f"), "a+b%26c%3Dd%2Be%25f");
    EXPECT_EQ(FormUrlEncode("\"\\\n\xB0"), "%22%5C%0A%B0");
    EXPECT_EQ(FormUrlEncode(""), "");
}

TEST(FetchOptions, TokenRequestCarriesTheEncodedFormOnly)
{
    // Both values are form-encoded before they go inside the quoted data-raw value. The secret's
    // quote and backslash therefore arrive as %22 and %5C and cannot end the config string.
    const std::string config = TokenRequestConfig("my client", "s3cr&t\"=\\");
    EXPECT_THAT(config, ::testing::HasSubstr(
                            "data-raw = \"grant_type=client_credentials&client_id=my+client"
                            "&client_secret=s3cr%26t%22%3D%5C\"\n"));
    EXPECT_THAT(config, ::testing::HasSubstr("header = \"Content-Type: application/x-www-form-urlencoded\"\n"));
    EXPECT_EQ(BearerConfig("abc.def"), "header = \"Authorization: Bearer abc.def\"\n");
}

// The report line's %header{...} needs curl 7.84: the tool's version, the
// first number on the line, decides, compared as numbers.
TEST(CurlVersion, OlderThan784IsNamed)
{
    struct Case {
        const char* firstLine;
        bool tooOld;
    };
    // 10.1.0 must pass, which a comparison of the versions as text would not give. 7.84.0-DEV
    // counts as 7.84.
    const Case cases[] = {
        {"curl 7.88.1 (x86_64-pc-linux-gnu) libcurl/7.88.1 OpenSSL/3.0.11 zlib/1.2.13", false},
        {"curl 7.84.0 (x86_64-pc-linux-gnu) libcurl/7.84.0", false},
        {"curl 8.5.0 (x86_64-pc-linux-gnu) libcurl/8.5.0", false},
        {"curl 10.1.0 (x86_64-pc-linux-gnu)", false},
        {"curl 7.83.1 (x86_64-pc-linux-gnu) libcurl/7.83.1", true},
        {"curl 7.74.0 (x86_64-pc-linux-gnu) libcurl/7.74.0 OpenSSL/1.1.1n", true},
        {"curl 7.8.0 (i686-pc-linux-gnu) libcurl/7.99.0", true}, // 8 < 84; the tool's number counts
        {"curl 6.99.99", true},
        {"curl 7.84.0-DEV (x86_64-pc-linux-gnu)", false},
    };
    for (const Case& c : cases) {
        const std::string text = CurlTooOldText({c.firstLine, "Release-Date: 2022-05-11", "Protocols: http https"});
        if (c.tooOld) {
            // The expected version is the text after "curl " up to the next space, or to the end
            // of the line when there is none. "curl 7.83.1 (x86_64..." gives 7.83.1, and "curl
            // 6.99.99" gives 6.99.99.
            const std::string version = std::string(c.firstLine).substr(5, std::string(c.firstLine).find(' ', 5) - 5);
            EXPECT_EQ(text, "OpenSky: curl " + version +
                                " is too old, 7.84 or later is needed: credits left and rate-limit waits go unread")
                << c.firstLine;
        } else {
            EXPECT_EQ(text, "") << c.firstLine;
        }
    }
    // Nothing that reads as a version: nothing is claimed.
    EXPECT_EQ(CurlTooOldText({}), "");
    EXPECT_EQ(CurlTooOldText({"curl: (2) option --version: is unknown"}), "");
    EXPECT_EQ(CurlTooOldText({"curl x.y"}), "");
    EXPECT_EQ(CurlTooOldText({"curl 7"}), "");
    // The first line that names curl decides, wherever it stands.
    EXPECT_NE(CurlTooOldText({"WARNING: old build", "curl 7.61.1 (x86_64-redhat-linux-gnu)"}), "");
}

} // namespace
