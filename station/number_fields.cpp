/*
 * Change handlers that copy each number field's parsed value into its StationState member, and
 * FieldChanged, which sends a field's new text to its handler.
 */
#include "number_fields.h"

#include "locator.h"
#include "parse_number.h"

// The value is stored even when errorPos reports a failure, so a text that does not parse replaces
// the previous coordinate at once.
void Edit1Change(Station& station, std::string_view text) { station.state.QthLat = ParseReal(text).value; }

void Edit2Change(Station& station, std::string_view text) { station.state.QthLon = ParseReal(text).value; }

void Edit3Change(Station& station, std::string_view text)
{
    station.state.ScatterRadius = ParseReal(text).value;
}

void Edit4Change(Station& station, std::string_view text) { station.state.QthAlt = ParseReal(text).value; }

void FieldChanged(Station& station, Field field, std::string_view text)
{
    switch (field) {
    case Field::Edit1:
        Edit1Change(station, text);
        break;
    case Field::Edit2:
        Edit2Change(station, text);
        break;
    case Field::Edit3:
        Edit3Change(station, text);
        break;
    case Field::Edit4:
        Edit4Change(station, text);
        break;
    case Field::Edit6:
        Edit6Change(station, text);
        break;
    // Edit7's text reaches no state here.
    case Field::Edit7:
        break;
    }
}
