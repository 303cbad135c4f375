/*
 * Checks how SourceOfAddress judges a feed address, and how SourceOfAnswer judges a fetched body,
 * as Receiver or OpenSky. The address rows run as a parameterized suite. Each row's name is used
 * both by PrintTo and by the name generator, so a failure names its row instead of dumping the
 * struct. SourceOfAnswer is run with each address verdict in turn, which shows that the body's own
 * top-level keys override the address and that the address is used only when the body decides
 * nothing.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "source_choice.h"

namespace {

// name must be a valid gtest identifier because it becomes the test's name; address is the input;
// source is the expected verdict.
struct AddressCase {
    const char* name;
    const char* address;
    FeedSource source;
};

// Printing only the name keeps gtest's parameter output short.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class SourceOfAddressTable : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SourceOfAddressTable, ReceiversAreKnownByTheirAddress)
{
    EXPECT_EQ(SourceOfAddress(GetParam().address), GetParam().source);
}

// The rows show these rules. Scheme and file name match regardless of letter case, and a query
// after the path is allowed. Any file: address is a receiver. The name only in the query, a longer
// ending, another scheme, a bare path or an empty address all fall to OpenSky. A host with no
// scheme still counts as a receiver.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SourceOfAddressTable,
    ::testing::Values(AddressCase{"Service", "https://opensky-network.org/api/states/all?", FeedSource::OpenSky},
                      AddressCase{"ReceiverOverHttp", "http://127.0.0.1:8080/data/aircraft.json", FeedSource::Receiver},
                      AddressCase{"LetterCaseIgnored", "HTTPS://pi.local/tar1090/data/Aircraft.JSON", FeedSource::Receiver},
                      AddressCase{"QueryKept", "http://pi.local/tar1090/data/aircraft.json?x=1", FeedSource::Receiver},
                      AddressCase{"ReadsbFile", "file:///run/readsb/aircraft.json", FeedSource::Receiver},
                      AddressCase{"AnyFile", "FILE:///tmp/any-name", FeedSource::Receiver},
                      AddressCase{"OtherEnding", "http://pi.local/aircraft.json.bak", FeedSource::OpenSky},
                      AddressCase{"NameInQuery", "http://pi.local/api?file=aircraft.json", FeedSource::OpenSky},
                      AddressCase{"OtherScheme", "ftp://pi.local/aircraft.json", FeedSource::OpenSky},
                      AddressCase{"BarePath", "/run/readsb/aircraft.json", FeedSource::OpenSky},
                      AddressCase{"HostWithoutScheme", "pi.local/data/aircraft.json", FeedSource::Receiver},
                      AddressCase{"PasswordWithoutScheme", "op:s@pi.local/data/aircraft.json", FeedSource::Receiver},
                      AddressCase{"RefusedReceiver", "http://op:pa/ss@pi/data/aircraft.json", FeedSource::Receiver},
                      AddressCase{"Empty", "", FeedSource::OpenSky}),
    [](const auto& param) { return std::string(param.param.name); });

// Bodies that give the same result for both byAddress values decide by themselves. The HTML page,
// the error object and the empty body return byAddress unchanged.
TEST(SourceOfAnswer, TheTopLevelKeysDecideAndTheAddressOtherwise)
{
    for (const FeedSource byAddress : {FeedSource::OpenSky, FeedSource::Receiver}) {
        EXPECT_EQ(SourceOfAnswer("{\"now\":1,\"aircraft\":[]}", byAddress), FeedSource::Receiver);
        // The top-level key alone decides, whatever its value: a number under "aircraft" still
        // means Receiver, and null under "states" still means OpenSky.
        EXPECT_EQ(SourceOfAnswer("{\"aircraft\":5}", byAddress), FeedSource::Receiver);
        EXPECT_EQ(SourceOfAnswer("{\"time\":1,\"states\":null}", byAddress), FeedSource::OpenSky);
        // A key inside a value is not the answer's.
        EXPECT_EQ(SourceOfAnswer("{\"time\":1,\"states\":[[\"aircraft\"]],\"x\":{\"aircraft\":[]}}", byAddress),
                  FeedSource::OpenSky);
        EXPECT_EQ(SourceOfAnswer("<html>502</html>", byAddress), byAddress);
        EXPECT_EQ(SourceOfAnswer("{\"error\":\"Something went wrong\"}", byAddress), byAddress);
        EXPECT_EQ(SourceOfAnswer("", byAddress), byAddress);
    }
}

} // namespace
