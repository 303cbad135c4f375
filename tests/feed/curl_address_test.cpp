#include "curl_address.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "source_choice.h"

namespace {

struct AddressCase {
    const char* name;
    const char* address;
    const char* url;    // on curl's command line
    const char* config; // on curl's standard input
    const char* masked; // in the raw list and the log
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class CurlAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(CurlAddressTable, KeepsTheSecretOffTheCommandLine)
{
    const AddressCase& c = GetParam();
    const CurlAddress split = SplitCurlAddress(c.address);
    EXPECT_EQ(split.url, c.url);
    EXPECT_EQ(split.config, c.config);
    EXPECT_EQ(MaskedAddress(c.address), c.masked);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CurlAddressTable,
    ::testing::Values(
        AddressCase{"NoUserInformation", "http://pi:8080/data/aircraft.json", "http://pi:8080/data/aircraft.json", "",
                    "http://pi:8080/data/aircraft.json"},
        AddressCase{"File", "file:///run/readsb/aircraft.json", "file:///run/readsb/aircraft.json", "",
                    "file:///run/readsb/aircraft.json"},
        AddressCase{"UserAndPassword", "http://op:s3cret@pi:8080/data/aircraft.json",
                    "http://pi:8080/data/aircraft.json", "user = \"op:s3cret\"\n", "http://***@pi:8080/data/aircraft.json"},
        // Without a colon curl would ask for a password on the terminal.
        AddressCase{"UserOnly", "https://op@pi/aircraft.json", "https://pi/aircraft.json", "user = \"op:\"\n",
                    "https://***@pi/aircraft.json"},
        // Nothing to send: curl sends no user for an empty one either.
        AddressCase{"EmptyUserInformation", "http://@pi/aircraft.json", "http://pi/aircraft.json", "",
                    "http://***@pi/aircraft.json"},
        // The last "@" before the path ends it; one after the host is the path's.
        AddressCase{"AtInPassword", "http://op:p@ss@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:p@ss\"\n", "http://***@pi/aircraft.json"},
        AddressCase{"AtInQuery", "http://pi/aircraft.json?who=op@home", "http://pi/aircraft.json?who=op@home", "",
                    "http://pi/aircraft.json?who=op@home"},
        AddressCase{"AtInPath", "http://pi/op@home/aircraft.json", "http://pi/op@home/aircraft.json", "",
                    "http://pi/op@home/aircraft.json"},
        // Escapes are decoded as curl decodes them, then quoted for its
        // configuration: a quotation mark, a backslash or a line end inside
        // must neither end the value nor start a second line.
        AddressCase{"Escaped", "http://op:p%40ss%3Aw%22d@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:p@ss:w\\\"d\"\n", "http://***@pi/aircraft.json"},
        AddressCase{"BackslashAndLineEnds", "http://op:a%5Cb%0Ac%0D%09@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:a\\\\b\\nc\\r\\t\"\n", "http://***@pi/aircraft.json"},
        AddressCase{"NotEscapes", "http://op:100%25%zz%4%00@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:100%%zz%4%00\"\n", "http://***@pi/aircraft.json"},
        AddressCase{"NoScheme", "op:s3cret@pi/aircraft.json", "op:s3cret@pi/aircraft.json", "",
                    "op:s3cret@pi/aircraft.json"}),
    [](const ::testing::TestParamInfo<AddressCase>& row) { return std::string(row.param.name); });

// A "/", "?" or "#" typed unescaped into a password: the password is still
// split off and masked, and the address still names the receiver or the
// service it names. An "@" after a plain host is the path's or the query's.
struct DelimiterCase {
    const char* name;
    const char* address;
    const char* url;
    const char* config;
    const char* masked;
    FeedSource source;
};

void PrintTo(const DelimiterCase& c, std::ostream* os) { *os << c.name; }

class DelimiterInUserInformation : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(DelimiterInUserInformation, SplitMaskedAndSourceChosenWithoutIt)
{
    const DelimiterCase& c = GetParam();
    const CurlAddress split = SplitCurlAddress(c.address);
    EXPECT_EQ(split.url, c.url);
    EXPECT_EQ(split.config, c.config);
    EXPECT_EQ(MaskedAddress(c.address), c.masked);
    EXPECT_EQ(SourceOfAddress(c.address), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DelimiterInUserInformation,
    ::testing::Values(
        DelimiterCase{"SlashInPassword", "http://op:pa/ss@pi/data/aircraft.json", "http://pi/data/aircraft.json",
                      "user = \"op:pa/ss\"\n", "http://***@pi/data/aircraft.json", FeedSource::Receiver},
        DelimiterCase{"HashInPassword", "http://op:pa#ss@pi/tar1090/data/aircraft.json",
                      "http://pi/tar1090/data/aircraft.json", "user = \"op:pa#ss\"\n",
                      "http://***@pi/tar1090/data/aircraft.json", FeedSource::Receiver},
        DelimiterCase{"QuestionMarkInPassword", "http://op:pa?ss@pi:8080/data/aircraft.json",
                      "http://pi:8080/data/aircraft.json", "user = \"op:pa?ss\"\n",
                      "http://***@pi:8080/data/aircraft.json", FeedSource::Receiver},
        DelimiterCase{"SlashAndAtInPassword", "http://op:p/a@s#s@pi/data/aircraft.json", "http://pi/data/aircraft.json",
                      "user = \"op:p/a@s#s\"\n", "http://***@pi/data/aircraft.json", FeedSource::Receiver},
        DelimiterCase{"AtInQueryAfterSuchAPassword", "http://op:pa/ss@pi/data/aircraft.json?who=a@b",
                      "http://pi/data/aircraft.json?who=a@b", "user = \"op:pa/ss\"\n",
                      "http://***@pi/data/aircraft.json?who=a@b", FeedSource::Receiver},
        DelimiterCase{"EmptyPortIsNoHost", "http://op:/ss@pi/aircraft.json", "http://pi/aircraft.json",
                      "user = \"op:/ss\"\n", "http://***@pi/aircraft.json", FeedSource::Receiver},
        DelimiterCase{"BracketedHost", "http://op:pa/ss@[::1]:8080/data/aircraft.json",
                      "http://[::1]:8080/data/aircraft.json", "user = \"op:pa/ss\"\n",
                      "http://***@[::1]:8080/data/aircraft.json", FeedSource::Receiver},
        // The service's address gets the box, never a password in it.
        DelimiterCase{"HashInServicePassword", "https://op:pa#ss@opensky.example/api/states/all?",
                      "https://opensky.example/api/states/all?", "user = \"op:pa#ss\"\n",
                      "https://***@opensky.example/api/states/all?", FeedSource::OpenSky},
        DelimiterCase{"SlashInServicePassword", "https://op:a/b@opensky.example/api/states/all?",
                      "https://opensky.example/api/states/all?", "user = \"op:a/b\"\n",
                      "https://***@opensky.example/api/states/all?", FeedSource::OpenSky},
        // A plain host and port before the "/": the "@" comes after the host.
        DelimiterCase{"AtInPathAfterPort", "http://pi:8080/op@home/aircraft.json",
                      "http://pi:8080/op@home/aircraft.json", "", "http://pi:8080/op@home/aircraft.json",
                      FeedSource::Receiver},
        DelimiterCase{"AtInPathAfterBracketedHost", "http://[::1]:8080/a@b/aircraft.json",
                      "http://[::1]:8080/a@b/aircraft.json", "", "http://[::1]:8080/a@b/aircraft.json",
                      FeedSource::Receiver},
        DelimiterCase{"AtInFragment", "https://opensky.example/api/states/all#op@home",
                      "https://opensky.example/api/states/all#op@home", "",
                      "https://opensky.example/api/states/all#op@home", FeedSource::OpenSky},
        DelimiterCase{"AtInFilePath", "file:///srv/op@home/aircraft.json", "file:///srv/op@home/aircraft.json", "",
                      "file:///srv/op@home/aircraft.json", FeedSource::Receiver}),
    [](const ::testing::TestParamInfo<DelimiterCase>& row) { return std::string(row.param.name); });

} // namespace
