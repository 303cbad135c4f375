/*
 * Implements WindowPort over public containers, so a test drives the station logic and then reads
 * what it showed from raw, tracks, fields, status and the other members. Each override stores or
 * appends its argument. The counters timerStarts and aircraftUpdates and the ddeItemTexts history
 * let a test see how often something was done, not only the last value. SetFieldText is the only
 * method that calls back, through onFieldChanged, and only when the text really changes.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text_list.h"
#include "window_port.h"

// The main window as plain containers, for tests of the station logic.
// onFieldChanged stands in for the fields' change handlers: it runs when
// SetFieldText changes a field's text, as it would in the real window.
class FakeWindow : public WindowPort {
public:
    std::vector<std::string> raw;
    std::vector<std::string> tracks;
    // SetStatusText writes status[panel] without a check, so callers pass panel 0 or 1 only.
    std::string status[2];
    std::map<Field, std::string> fields;
    std::map<Field, std::string> hints;
    bool inputsEnabled = true;
    Field focused = Field::Edit1;
    std::string caption;
    std::string rawListHint;
    bool timerEnabled = false;
    int timerStarts = 0;
    std::vector<std::string> ddeItemTexts; // every text handed to the item
    std::vector<AircraftRecord> aircraft;
    int aircraftUpdates = 0;
    std::string serviceStatus;
    std::string receiverStatus;
    std::function<void(Field, const std::string&)> onFieldChanged;

    void SetRawText(const std::string& text) override { raw = SplitLines(text); }
    void AppendRawLine(const std::string& line) override { raw.push_back(line); }
    std::vector<std::string> RawLines() const override { return raw; }

    void ClearTrackList() override { tracks.clear(); }
    void AppendTrackLine(const std::string& line) override { tracks.push_back(line); }
    std::vector<std::string> TrackLines() const override { return tracks; }

    void SetStatusText(int panel, const std::string& text) override { status[panel] = text; }

    std::string FieldText(Field field) const override
    {
        auto it = fields.find(field);
        // A field never set reads as an empty string, the same as one set to "".
        return it == fields.end() ? std::string() : it->second;
    }
    void SetFieldText(Field field, const std::string& text) override
    {
        // Equal text returns before storing or calling onFieldChanged. Setting "" on an unset
        // field therefore fires nothing, and a handler that writes the same text back does not
        // re-enter.
        if (FieldText(field) == text)
            return;
        fields[field] = text;
        if (onFieldChanged)
            onFieldChanged(field, text);
    }
    void SetFieldHint(Field field, const std::string& hint) override { hints[field] = hint; }
    void SetInputsEnabled(bool enabled) override { inputsEnabled = enabled; }
    void FocusField(Field field) override { focused = field; }

    void SetCaption(const std::string& text) override { caption = text; }
    void SetRawListHint(const std::string& hint) override { rawListHint = hint; }

    void SetTimerEnabled(bool enabled) override
    {
        timerEnabled = enabled;
        // Each enabling call counts, even when the timer is already on; disabling leaves the count
        // alone.
        if (enabled)
            ++timerStarts;
    }

    void SetDdeItemText(const std::string& text) override { ddeItemTexts.push_back(text); }

    void SetAircraft(const std::vector<AircraftRecord>& records) override
    {
        aircraft = records;
        // Counts every call, even one that passes an unchanged list.
        ++aircraftUpdates;
    }
    void SetServiceStatus(const std::string& text) override { serviceStatus = text; }
    void SetReceiverStatus(const std::string& text) override { receiverStatus = text; }
};
