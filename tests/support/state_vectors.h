#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Answers of the state-vector service as it sends them: one line, each
// vector an array of 17 values. Numbers are given as the texts to send, so
// that "null" and odd forms can be sent too.
struct StateVector {
    std::string icao24 = "4b1815";
    std::optional<std::string> callSign = std::string("SWR123  "); // nullopt: null
    std::string country = "Switzerland";
    std::string longitude = "8.5426";
    std::string latitude = "47.4512";
    std::string geoAltitude = "10363.2";
    std::string positionTime = "1700000000"; // unix seconds
    std::string velocity = "230.1";          // m/s
    std::string track = "45.2";              // degrees
};

inline std::string VectorJson(const StateVector& v)
{
    const std::string callSign = v.callSign ? "\"" + *v.callSign + "\"" : "null";
    return "[\"" + v.icao24 + "\"," + callSign + ",\"" + v.country + "\"," + v.positionTime + ",1700000004," +
           v.longitude + "," + v.latitude + ",10058.4,false," + v.velocity + "," + v.track + ",0,null," + v.geoAltitude +
           ",\"1000\",false,0]";
}

inline std::string AnswerJson(const std::vector<StateVector>& vectors)
{
    std::string answer = "{\"time\":1700000005,\"states\":[";
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        if (i > 0)
            answer += ',';
        answer += VectorJson(vectors[i]);
    }
    return answer + "]}";
}

// The raw line a vector gives: its text with every quotation mark doubled,
// as the joining of the output lines leaves it.
inline std::string RawLineOf(const StateVector& v)
{
    std::string line;
    for (char c : VectorJson(v)) {
        if (c == '"')
            line += '"';
        line += c;
    }
    return line;
}

// `count` different aircraft spread over a box around 47 N, 11 E.
inline std::vector<StateVector> ManyVectors(std::size_t count)
{
    std::vector<StateVector> vectors(count);
    for (std::size_t i = 0; i < count; ++i) {
        char icao[24];
        char call[24];
        std::snprintf(icao, sizeof icao, "%06zx", 0x300000 + i);
        std::snprintf(call, sizeof call, "AVS%-5zu", i % 100000);
        vectors[i].icao24 = icao;
        vectors[i].callSign = std::string(call);
        vectors[i].longitude = std::to_string(10.3 + static_cast<double>(i % 1000) * 0.0013).substr(0, 7);
        vectors[i].latitude = std::to_string(46.1 + static_cast<double>(i % 997) * 0.0011).substr(0, 7);
        vectors[i].geoAltitude = std::to_string(3000 + i % 9000) + ".7";
    }
    return vectors;
}
