#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// Answers in the shape readsb and dump1090-fa write aircraft.json: "now",
// "messages", then one aircraft object a line. Values are given as the JSON
// texts to send, so that wrong types and odd numbers can be sent too.
struct ReadsbAircraft {
    std::vector<std::pair<std::string, std::string>> fields; // key, JSON value, in order

    // Replaces the key's value where it stands, or appends the key.
    ReadsbAircraft& Set(const std::string& key, std::string json)
    {
        for (auto& field : fields)
            if (field.first == key) {
                field.second = std::move(json);
                return *this;
            }
        fields.emplace_back(key, std::move(json));
        return *this;
    }
    ReadsbAircraft& Drop(const std::string& key)
    {
        std::erase_if(fields, [&](const auto& field) { return field.first == key; });
        return *this;
    }

    std::string Json() const
    {
        std::string json = "{";
        for (std::size_t i = 0; i < fields.size(); ++i)
            json += (i > 0 ? "," : "") + ("\"" + fields[i].first + "\":") + fields[i].second;
        return json + "}";
    }
};

inline std::string JsonText(const std::string& text)
{
    return "\"" + text + "\"";
}

// An airliner as readsb lists it: position, both altitudes in feet, motion.
inline ReadsbAircraft Airliner(const std::string& hex, const std::string& flight, const std::string& lat,
                               const std::string& lon, const std::string& altGeomFeet)
{
    ReadsbAircraft a;
    a.Set("hex", JsonText(hex)).Set("type", JsonText("adsb_icao")).Set("flight", JsonText(flight));
    a.Set("alt_baro", "33975").Set("alt_geom", altGeomFeet).Set("gs", "451.2").Set("track", "87.34");
    a.Set("baro_rate", "-64").Set("geom_rate", "-128").Set("squawk", JsonText("1000"));
    a.Set("category", JsonText("A3")).Set("lat", lat).Set("lon", lon).Set("nic", "8");
    a.Set("rc", "186").Set("seen_pos", "0.4").Set("version", "2").Set("mlat", "[]").Set("tisb", "[]");
    a.Set("messages", "3458").Set("seen", "0.1").Set("rssi", "-21.3");
    return a;
}

inline std::string ReadsbAnswer(double now, const std::vector<ReadsbAircraft>& aircraft)
{
    char head[96];
    std::snprintf(head, sizeof head, "{ \"now\" : %.1f,\n  \"messages\" : 1864233,\n  \"aircraft\" : [\n", now);
    std::string answer = head;
    for (std::size_t i = 0; i < aircraft.size(); ++i)
        answer += "    " + aircraft[i].Json() + (i + 1 < aircraft.size() ? ",\n" : "\n");
    return answer + "  ]\n}\n";
}

// `count` aircraft spread over a box around 46.7 N, 11.6 E, all with positions.
inline std::vector<ReadsbAircraft> ManyReadsbAircraft(std::size_t count)
{
    std::vector<ReadsbAircraft> aircraft;
    aircraft.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        char hex[16], flight[16], lat[24], lon[24], alt[24];
        std::snprintf(hex, sizeof hex, "%06zx", 0x300000 + i);
        std::snprintf(flight, sizeof flight, "AVS%-5zu", i % 100000);
        std::snprintf(lat, sizeof lat, "%.6f", 46.1 + static_cast<double>(i % 997) * 0.0011);
        std::snprintf(lon, sizeof lon, "%.6f", 11.0 + static_cast<double>(i % 1000) * 0.0012);
        std::snprintf(alt, sizeof alt, "%zu", 3000 + i % 36000);
        aircraft.push_back(Airliner(hex, flight, lat, lon, alt));
    }
    return aircraft;
}
