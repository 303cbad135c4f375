/*
 * Joins the service's and the receiver's aircraft into one list keyed by transponder address. A
 * map records the place of each address's first arrival. Later arrivals are folded into that place
 * by Join, and the finished list is renumbered.
 */
#include "source_merge.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// Both send the address as hex digits; one may write them in capitals.
std::string AddressKey(const std::string& address)
{
    // Spaces are dropped and letters lowered, so "4B 1A2C" and "4b1a2c" give the same key.
    std::string key;
    key.reserve(address.size());
    for (const char c : address)
        if (c != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

bool IsNewer(const AircraftRecord& candidate, const AircraftRecord& kept)
{
    if (!candidate.positionTime)
        return false;
    // Strictly later only: on equal times the entry already kept wins, and since the service's
    // aircraft are added first, that is the service's.
    return !kept.positionTime || *candidate.positionTime > *kept.positionTime;
}

// `kept` holds the place in the list; `other` may bring a newer position or
// the call sign `kept` lacks.
void Join(ListedAircraft& kept, ListedAircraft&& other)
{
    // After the swap, `other` holds the losing entry, so its call sign is still available below.
    if (IsNewer(other.record, kept.record))
        std::swap(kept, other);
    if (kept.namedByAddress && !other.namedByAddress) {
        kept.record.callSign = other.record.callSign;
        kept.entry.callSign = other.entry.callSign;
        kept.namedByAddress = false;
    }
}

} // namespace

std::vector<ListedAircraft> MergeSources(std::vector<ListedAircraft> service, std::vector<ListedAircraft> receiver)
{
    std::vector<ListedAircraft> merged;
    merged.reserve(service.size() + receiver.size());
    std::unordered_map<std::string, std::size_t> placeOf;
    placeOf.reserve(merged.capacity());
    for (std::vector<ListedAircraft>* source : {&service, &receiver}) {
        for (ListedAircraft& aircraft : *source) {
            std::string key = AddressKey(aircraft.record.address);
            if (key.empty()) {
                merged.push_back(std::move(aircraft));
                continue;
            }
            // Records the index the aircraft is about to take. A repeat finds the index of the
            // first arrival instead.
            const auto [place, first] = placeOf.try_emplace(std::move(key), merged.size());
            if (first)
                merged.push_back(std::move(aircraft));
            else
                Join(merged[place->second], std::move(aircraft));
        }
    }
    // Numbers run 1 to n in list order, replacing whatever each source gave.
    std::int32_t number = 0;
    for (ListedAircraft& aircraft : merged) {
        aircraft.record.number = ++number;
        aircraft.entry.number = number;
    }
    return merged;
}
