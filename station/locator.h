#pragma once

#include <cstdint>
#include <string_view>

#include "station.h"

// Panel 0 text when the stored locator does not have six characters.
inline constexpr const char* kLocatorError = "ScatterPoint Locator Error!";

// The code of the first character of `c` when it lies in "0".."Z" (digits,
// upper-case letters and the punctuation between them), else 0; an empty
// text also gives 0. Lower-case letters give 0: callers upper-case first.
std::uint8_t LocatorChar(std::string_view c);

// Turns ScatterLocator into the centre of its subsquare: ScatterLat,
// ScatterLon (360 added once to a negative value) and ScatterHint, which also
// becomes Edit6's hint. The characters are not checked; only a locator that
// is not six long is refused, with kLocatorError in panel 0 and the previous
// scatter point left in place.
void QTHLocatorUmrechnen(Station& station);

// Change handler of the locator field: a text of exactly six characters
// becomes the locator and is converted; anything else is ignored.
void Edit6Change(Station& station, std::string_view text);
