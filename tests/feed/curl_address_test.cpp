#include "curl_address.h"

#include <gmock/gmock.h>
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
        AddressCase{"AtInQueryOfAReceiver", "http://pi/data/aircraft.json?mail=a@b",
                    "http://pi/data/aircraft.json?mail=a@b", "", "http://pi/data/aircraft.json?mail=a@b"},
        AddressCase{"AtInFilePath", "file:///srv/op@home/aircraft.json", "file:///srv/op@home/aircraft.json", "",
                    "file:///srv/op@home/aircraft.json"},
        AddressCase{"BracketedHost", "http://op:pa%2Fss@[::1]:8080/data/aircraft.json",
                    "http://[::1]:8080/data/aircraft.json", "user = \"op:pa/ss\"\n",
                    "http://***@[::1]:8080/data/aircraft.json"},
        // Escapes are decoded as curl decodes them, then quoted for its
        // configuration: a quotation mark, a backslash or a line end inside
        // must neither end the value nor start a second line.
        AddressCase{"Escaped", "http://op:p%40ss%3Aw%22d@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:p@ss:w\\\"d\"\n", "http://***@pi/aircraft.json"},
        AddressCase{"BackslashAndLineEnds", "http://op:a%5Cb%0Ac%0D%09@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:a\\\\b\\nc\\r\\t\"\n", "http://***@pi/aircraft.json"},
        AddressCase{"NotEscapes", "http://op:100%25%zz%4%00@pi/aircraft.json", "http://pi/aircraft.json",
                    "user = \"op:100%%zz%4%00\"\n", "http://***@pi/aircraft.json"},
        // curl reads an address without a scheme with http, and so is it cut.
        AddressCase{"NoScheme", "op:secret@pi/data/aircraft.json", "pi/data/aircraft.json", "user = \"op:secret\"\n",
                    "***@pi/data/aircraft.json"}),
    [](const ::testing::TestParamInfo<AddressCase>& row) { return std::string(row.param.name); });

// An "@" after the authority's end (the first "/", "?" or "#") outside the
// query, or a port that is not a number: a user name or password holding a
// raw "/", "?" or "#". Where it ends would be a guess, so the address is
// refused with the fix named, and masked up to its last "@".
struct RefusedCase {
    const char* name;
    const char* address;
    const char* masked;
    const char* password; // text that must not show
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedAddress : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAddress, NamesTheFixAndShowsNoPassword)
{
    const RefusedCase& c = GetParam();
    const CurlAddress split = SplitCurlAddress(c.address);
    EXPECT_EQ(split.url, "");
    EXPECT_EQ(split.config, "");
    EXPECT_THAT(split.problem, ::testing::EndsWith(
                                   ": write / ? # @ inside a user name or password as %2F %3F %23 %40"));
    EXPECT_EQ(MaskedAddress(c.address), c.masked);
    EXPECT_THAT(split.problem, ::testing::Not(::testing::HasSubstr(c.password)));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, RefusedAddress,
    ::testing::Values(
        RefusedCase{"DigitsThenSlash", "http://op:2024/x@pi/data/aircraft.json", "http://***@pi/data/aircraft.json",
                    "2024"},
        RefusedCase{"AtInPasswordAndPath", "http://op:a@b/c@pi/data", "http://***@pi/data", "a@b/c"},
        RefusedCase{"DigitsThenHash", "http://op:1234#5@pi/x", "http://***@pi/x", "1234"},
        RefusedCase{"SlashInPassword", "http://op:pa/ss@pi/data/aircraft.json", "http://***@pi/data/aircraft.json",
                    "pa/ss"},
        RefusedCase{"HashInPassword", "https://op:pa#ss@opensky.example/api/states/all?",
                    "https://***@opensky.example/api/states/all?", "pa#ss"},
        // Cut at "?", the rest is a query, and "pa" a port.
        RefusedCase{"QuestionMarkInPassword", "http://op:pa?ss@pi:8080/data/aircraft.json",
                    "http://***@pi:8080/data/aircraft.json", "pa?ss"},
        RefusedCase{"NoSchemeSlashInPassword", "op:pa/ss@pi/data/aircraft.json", "***@pi/data/aircraft.json",
                    "pa/ss"},
        RefusedCase{"AtInPath", "http://pi:8080/op@home/aircraft.json", "http://***@home/aircraft.json", "op@"},
        RefusedCase{"AtInFragment", "https://opensky.example/api/states/all#op@home", "https://***@home", "op@"},
        RefusedCase{"AtInPathAndQuery", "http://op:pa/ss@pi/x?mail=a@b", "http://***@b", "pa/ss"},
        RefusedCase{"PortOfLetters", "http://pi:http/data/aircraft.json", "http://***/data/aircraft.json", "pi:"}),
    [](const ::testing::TestParamInfo<RefusedCase>& row) { return std::string(row.param.name); });

} // namespace
