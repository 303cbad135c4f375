#pragma once

#include <string_view>

#include "station.h"
#include "window_port.h"

// Change handlers of the number fields. Each parses the field's whole text
// and stores the value whatever the outcome (a text that does not parse
// gives ParseReal's failure value), without a message.
void Edit1Change(Station& station, std::string_view text); // QthLat
void Edit2Change(Station& station, std::string_view text); // QthLon
void Edit3Change(Station& station, std::string_view text); // ScatterRadius
void Edit4Change(Station& station, std::string_view text); // QthAlt

// Routes a field's new text to its change handler; the locator field goes to
// Edit6Change, and the track-number field has none.
void FieldChanged(Station& station, Field field, std::string_view text);
