#pragma once

#include <string>
#include <string_view>

#include "bounded_text.h"
#include "listed_aircraft.h"
#include "station.h"
#include "text_list.h"

// Appended to the raw-data list when the fetch gave no output at all.
inline constexpr const char* kConnectionError = " -- Connection Error! --";

// The output lines as one comma-separated text. A line holding a blank, a
// control character, a quotation mark or a comma is put in quotation marks,
// with each of its own quotation marks doubled. One empty line gives "";
// no lines give the empty text.
std::string JoinOutputLines(const TextList& lines);

// The joined answer with every ",", "[" and "]" that stands inside a JSON
// string replaced by another byte; same length, so positions carry over.
// Strings reach the walk with their quotation marks doubled by the joining,
// and a country such as "Iran, Islamic Republic of" would otherwise shift
// every value after it.
std::string HideStringContents(std::string_view joined);

// What the walk cuts out of one state vector's text, by counting the commas
// that stand outside strings.
struct VectorFields {
    BoundedText<10> address;   // empty when the vector is too short to be one
    BoundedText<10> callSign;  // quotation marks and trailing blanks removed;
                               // empty for a bare null
    bool callSignEnded = false; // a comma follows the call sign: there are
                                // fields after it
    BoundedText<12> positionTime; // unix seconds, as received
    BoundedText<10> longitude; // the texts as received
    BoundedText<10> latitude;
    BoundedText<10> altitude;
    BoundedText<10> velocity;     // motion: m/s, degrees, m/s
    BoundedText<10> track;
    BoundedText<10> verticalRate;
    BoundedText<10> category; // the 18th value, when the vector holds exactly 18
};

VectorFields CutVector(std::string_view vector);

// Everything the poll does with curl's output: the connection error line when
// there is none; a JSON answer indented or spread over lines compacted into
// one line (compact_json.h); then the walk over the answer, state vector by
// state vector, appending each vector's raw line and a track-list line,
// numbered 1, 2, 3 ..., for each vector with a call sign. A vector whose call
// sign is empty, all blanks or a bare null gets its raw line only. The first
// vector too short to hold an address, or without a comma after its call
// sign, ends the walk. Commas and brackets inside strings do not cut. Sets
// AcLat, AcLon, AcAlt and AzElDis for every vector read.
// Station::aircraft gets one record per track-list line.
void ReadAnswer(Station& station, const TextList& output);

// The same walk, with each aircraft handed to `listed` instead of the track
// list and Station::aircraft; the raw lines still go to the window.
void ReadAnswer(Station& station, const TextList& output, const ListedSink& listed);
