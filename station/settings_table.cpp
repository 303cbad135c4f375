/*
 * Keeps the declared settings keys in a deque searched linearly by name. Declare adds only names
 * not yet there, and both Text overloads find the entry through Find, the non-const one reusing
 * the const one. An undeclared name throws instead of being added.
 */
#include "settings_table.h"

#include <stdexcept>

void SettingsTable::Declare(std::string_view name, std::string_view defaultText)
{
    // A name declared again is skipped, so its first default and any text already set stay as they
    // were.
    if (Find(name) == nullptr)
        entries_.push_back({std::string(name), std::string(defaultText), std::string(defaultText)});
}

const SettingsTable::Entry* SettingsTable::Find(std::string_view name) const
{
    for (const Entry& entry : entries_) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

const std::string& SettingsTable::Text(std::string_view name) const
{
    if (const Entry* entry = Find(name))
        return entry->text;
    throw std::out_of_range("settings key not declared: " + std::string(name));
}

std::string& SettingsTable::Text(std::string_view name)
{
    return const_cast<std::string&>(static_cast<const SettingsTable&>(*this).Text(name));
}
