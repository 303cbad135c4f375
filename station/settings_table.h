#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// The keys that follow the station's own in the settings file, each kept as
// the text read or set, so that a file edited by hand is written back as it
// was; each capability reads their meaning. The file lists them in the order
// they were declared.
class SettingsTable {
public:
    struct Entry {
        std::string name;
        std::string defaultText;
        std::string text;
    };

    // Appends a key not yet declared, with the text a file without it gives;
    // a key declared again keeps its place and its text.
    void Declare(std::string_view name, std::string_view defaultText);

    // A declared key's text; an undeclared one throws std::out_of_range.
    // The reference stays valid for the table's lifetime.
    std::string& Text(std::string_view name);
    const std::string& Text(std::string_view name) const;

    std::deque<Entry>& Entries() { return entries_; }
    const std::deque<Entry>& Entries() const { return entries_; }

private:
    const Entry* Find(std::string_view name) const;

    std::deque<Entry> entries_; // a deque: Text's references survive later declarations
};

// One key of a capability's settings, kept in a text member of its struct.
// The struct's default value gives the key's default.
template <class Settings>
struct SettingsField {
    const char* name;
    std::string Settings::*text;
};

// A capability's keys, declared once in its own header as an array of
// SettingsField, go through these three.
template <class Settings, std::size_t N>
void DeclareSettings(SettingsTable& table, const SettingsField<Settings> (&fields)[N])
{
    const Settings defaults{};
    for (const auto& field : fields)
        table.Declare(field.name, defaults.*field.text);
}

// Load and Store declare the keys first, so that a table no program filled
// gives the defaults.
template <class Settings, std::size_t N>
Settings LoadSettings(SettingsTable& table, const SettingsField<Settings> (&fields)[N])
{
    DeclareSettings(table, fields);
    Settings settings{};
    for (const auto& field : fields)
        settings.*field.text = table.Text(field.name);
    return settings;
}

template <class Settings, std::size_t N>
void StoreSettings(SettingsTable& table, const Settings& settings, const SettingsField<Settings> (&fields)[N])
{
    DeclareSettings(table, fields);
    for (const auto& field : fields)
        table.Text(field.name) = settings.*field.text;
}
