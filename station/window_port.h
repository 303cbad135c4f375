#pragma once

#include <string>
#include <vector>

#include "aircraft_record.h"

// The window's input fields, by their component names.
enum class Field { Edit1, Edit2, Edit3, Edit4, Edit6, Edit7 };

// What the station logic needs of the main window. The real window implements
// it with widgets; tests implement it with plain containers. Texts are
// single-byte strings; converting them for display is the window's business.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Memo1, the raw-data list.
    virtual void SetRawText(const std::string& text) = 0; // split into lines
    virtual void AppendRawLine(const std::string& line) = 0;
    virtual std::vector<std::string> RawLines() const = 0;

    // Memo2, the track list.
    virtual void ClearTrackList() = 0;
    virtual void AppendTrackLine(const std::string& line) = 0;
    virtual std::vector<std::string> TrackLines() const = 0;

    // StatusBar1: panel 0 (messages, followed line) and panel 1 ("DDE= ...").
    virtual void SetStatusText(int panel, const std::string& text) = 0;

    // Input fields. Setting a text that differs from the field's current text
    // runs the field's change handler, as typing would.
    virtual std::string FieldText(Field field) const = 0;
    virtual void SetFieldText(Field field, const std::string& text) = 0;
    virtual void SetFieldHint(Field field, const std::string& hint) = 0;
    virtual void SetInputsEnabled(bool enabled) = 0; // Edit1, 2, 3, 4, 6
    virtual void FocusField(Field field) = 0;

    // Window caption and the raw-data list's hint.
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetRawListHint(const std::string& hint) = 0;

    // OpenSkyTimer: enabling starts a fresh 10-second count.
    virtual void SetTimerEnabled(bool enabled) = 0;

    // The service panel: what the data source (the service or a receiver)
    // said last, in full.
    virtual void SetServiceStatus(const std::string& text) = 0;
    // The receiver's indicator, when one is polled beside the service.
    virtual void SetReceiverStatus(const std::string& text) = 0;

    // VOK_SERVER: the published item's text; every call announces a change.
    virtual void SetDdeItemText(const std::string& text) = 0;

    // The aircraft of the latest poll as values, in track-list order.
    virtual void SetAircraft(const std::vector<AircraftRecord>& aircraft) = 0;
};
