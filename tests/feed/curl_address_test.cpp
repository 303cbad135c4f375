#include "curl_address.h"

#include <gtest/gtest.h>

#include <ostream>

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

} // namespace
