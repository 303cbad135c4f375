// The service's and a receiver's aircraft joined by transponder address.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "source_merge.h"

namespace {

// One aircraft as a source lists it; `tag` stands for its position, so a
// result tells whose position won.
struct Given {
    // An empty address means no transponder address; the cases show such aircraft are never
    // joined, even with equal call signs.
    const char* address;
    const char* callSign;
    // nullopt stands for a position without a time, which loses to any timed one.
    std::optional<double> time;
    const char* tag;
    // Set for receiver entries whose call sign is just their address. Such a name gives way to a
    // real call sign from the other source, even when that source's position loses.
    bool namedByAddress = false;
};

// A line of the merged list: number, call sign and whose position.
struct Line {
    // number is the 1-based place in the merged list, counted after merging across both sources.
    int number;
    std::string callSign;
    std::string tag;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of lines, and PrintTo shows each
    // line readably on failure.
    friend bool operator==(const Line&, const Line&) = default;
    friend void PrintTo(const Line& line, std::ostream* os)
    {
        *os << line.number << ": " << line.callSign << " (" << line.tag << ")";
    }
};

// Each Given becomes one ListedAircraft. Its tag goes into entry.latitude so the merged result
// shows whose entry survived. Its call sign goes into both record and entry so the test can check
// they still agree afterwards. altitude takes the item's 1-based place in its own list.
std::vector<ListedAircraft> Listed(const std::vector<Given>& given)
{
    std::vector<ListedAircraft> listed;
    for (const Given& g : given) {
        ListedAircraft& a = listed.emplace_back();
        a.record.address = g.address;
        a.record.callSign = g.callSign;
        a.record.positionTime = g.time;
        a.entry.callSign = g.callSign;
        a.entry.latitude = g.tag; // the line shows whose position it took
        // listed.size() is read after emplace_back, so the first item gets 1, not 0.
        a.record.altitude = static_cast<double>(listed.size());
        a.namedByAddress = g.namedByAddress;
    }
    return listed;
}

struct MergeCase {
    const char* name;
    std::vector<Given> service;
    std::vector<Given> receiver;
    std::vector<Line> merged;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTable : public ::testing::TestWithParam<MergeCase> {};

// The service list is passed first and the receiver second. The cases show ties in position time
// go to the first, so the order matters.
TEST_P(MergeTable, OneLinePerAddressNumberedInOrder)
{
    const MergeCase& c = GetParam();
    const std::vector<ListedAircraft> merged = MergeSources(Listed(c.service), Listed(c.receiver));
    std::vector<Line> lines;
    // Besides collecting lines, each aircraft is checked so the merge cannot renumber or rename
    // the entry without the record, or the other way round.
    for (const ListedAircraft& a : merged) {
        lines.push_back({a.entry.number, a.entry.callSign.str(), a.entry.latitude.str()});
        // The record and the line never part ways.
        EXPECT_EQ(a.record.number, a.entry.number);
        EXPECT_EQ(a.record.callSign, a.entry.callSign.str());
    }
    EXPECT_EQ(lines, c.merged);
}

// The cases show these rules. A receiver position wins only if strictly newer (104.5 over 100, but
// not 100 against 100, nor 90 against 110). Addresses match regardless of case. Receiver-only
// aircraft follow the service's in receiver order. Three receiver entries for one address collapse
// to the newest (102 over 100 and 101). Numbers run 1, 2, 3 with no gaps. Empty lists give an
// empty result.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    ::testing::Values(
        MergeCase{"ReceiverNewerWinsInTheServicesPlace",
                  {{"4b1815", "SWR123", 100.0, "svc-swr"}, {"3c6444", "DLH4AB", 100.0, "svc-dlh"}},
                  {{"3c6444", "DLH4AB", 104.5, "rx-dlh"}},
                  {{1, "SWR123", "svc-swr"}, {2, "DLH4AB", "rx-dlh"}}},
        MergeCase{"StaleReceiverNeverReplacesAFresherService",
                  {{"3c6444", "DLH4AB", 110.0, "svc-dlh"}},
                  {{"3c6444", "DLH4AB", 90.0, "rx-dlh"}},
                  {{1, "DLH4AB", "svc-dlh"}}},
        MergeCase{"EqualTimesKeepTheService",
                  {{"3c6444", "DLH4AB", 100.0, "svc-dlh"}},
                  {{"3c6444", "DLH4AB", 100.0, "rx-dlh"}},
                  {{1, "DLH4AB", "svc-dlh"}}},
        MergeCase{"APositionWithATimeBeatsOneWithout",
                  {{"3c6444", "DLH4AB", std::nullopt, "svc-dlh"}, {"4b1815", "SWR123", 100.0, "svc-swr"}},
                  {{"3c6444", "DLH4AB", 50.0, "rx-dlh"}, {"4b1815", "SWR123", std::nullopt, "rx-swr"}},
                  {{1, "DLH4AB", "rx-dlh"}, {2, "SWR123", "svc-swr"}}},
        MergeCase{"AddressesInAnyCaseAreOne",
                  {{"3c6444", "DLH4AB", 100.0, "svc-dlh"}},
                  {{"3C6444", "DLH4AB", 101.0, "rx-dlh"}},
                  {{1, "DLH4AB", "rx-dlh"}}},
        MergeCase{"NoAddressIsNeverJoined",
                  {{"", "GLIDER1", 100.0, "svc-a"}, {"", "GLIDER1", 101.0, "svc-b"}},
                  {{"", "GLIDER1", 102.0, "rx-c"}},
                  {{1, "GLIDER1", "svc-a"}, {2, "GLIDER1", "svc-b"}, {3, "GLIDER1", "rx-c"}}},
        MergeCase{"TwoCallSignsTheNewerPositionsStands",
                  {{"3c6444", "DLH4AB", 100.0, "svc-dlh"}, {"4b1815", "SWR123", 105.0, "svc-swr"}},
                  {{"3c6444", "DLH9XY", 103.0, "rx-dlh"}, {"4b1815", "SWR9", 101.0, "rx-swr"}},
                  {{1, "DLH9XY", "rx-dlh"}, {2, "SWR123", "svc-swr"}}},
        MergeCase{"ACallSignFromWhicheverSourceHasOne",
                  {{"3c6444", "DLH4AB", 100.0, "svc-dlh"}},
                  {{"3c6444", "3c6444", 103.0, "rx-dlh", true}, {"a0b1c2", "a0b1c2", 103.0, "rx-anon", true}},
                  {{1, "DLH4AB", "rx-dlh"}, {2, "a0b1c2", "rx-anon"}}},
        MergeCase{"ReceiverOnlyAircraftFollowInTheReceiversOrder",
                  {{"3c6444", "DLH4AB", 100.0, "svc-dlh"}},
                  {{"aaaaa1", "EZY1", 100.0, "rx-1"}, {"3c6444", "DLH4AB", 99.0, "rx-dlh"},
                   {"aaaaa2", "EZY2", 100.0, "rx-2"}},
                  {{1, "DLH4AB", "svc-dlh"}, {2, "EZY1", "rx-1"}, {3, "EZY2", "rx-2"}}},
        MergeCase{"AReceiverRepeatingAnAddressGivesOneLine",
                  {},
                  {{"aaaaa1", "EZY1", 100.0, "rx-old"}, {"aaaaa1", "EZY1", 102.0, "rx-new"},
                   {"aaaaa1", "EZY1", 101.0, "rx-mid"}},
                  {{1, "EZY1", "rx-new"}}},
        MergeCase{"ServiceAloneIsAsItCame",
                  {{"3c6444", "DLH4AB", 100.0, "svc-dlh"}, {"4b1815", "SWR123", 99.0, "svc-swr"}},
                  {},
                  {{1, "DLH4AB", "svc-dlh"}, {2, "SWR123", "svc-swr"}}},
        MergeCase{"ReceiverAloneIsAsItCame",
                  {},
                  {{"4b1815", "SWR123", 99.0, "rx-swr"}, {"3c6444", "DLH4AB", 100.0, "rx-dlh"}},
                  {{1, "SWR123", "rx-swr"}, {2, "DLH4AB", "rx-dlh"}}},
        MergeCase{"BothEmpty", {}, {}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
