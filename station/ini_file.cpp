/*
 * Reads and writes single values of an INI file by loading its whole text on every call and
 * handing the text to IniValue and SetIniValue from ini_text.h. ReadString is ReadStrings for one
 * key, and ReadStrings reads the file once, with each key falling back to its own default.
 * WriteString starts from the current text only when the file is writable, sets the value in it
 * and puts the whole new text back through ReplaceSettingsText.
 */
#include "ini_file.h"

#include <optional>

#include "ini_text.h"
#include "settings_storage.h"

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    // front() cannot fail, since ReadStrings returns one value per key asked, and here exactly one
    // is asked.
    return ReadStrings(section, {{key, defaultValue}}).front();
}

std::vector<std::string> IniFile::ReadStrings(std::string_view section, const std::vector<Wanted>& keys) const
{
    const std::optional<std::string> text = ReadSettingsText(path_);
    std::vector<std::string> values;
    values.reserve(keys.size());
    for (const Wanted& wanted : keys) {
        // A file that cannot be read gives every key its default, not an error.
        std::optional<std::string> value = text ? IniValue(*text, section, wanted.key) : std::nullopt;
        values.push_back(value ? std::move(*value) : std::string(wanted.defaultValue));
    }
    return values;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string text;
    switch (SettingsFileState(path_)) {
    // A missing file starts from empty text, so SetIniValue writes the section header and the
    // entry as the new file.
    case StoredFileState::Missing:
        break;
    case StoredFileState::NotWritable:
        // A rename would replace a read-only file all the same.
        throw SettingsWriteError(path_);
    case StoredFileState::Writable: {
        // An unreadable file would lose every other line.
        std::optional<std::string> old = ReadSettingsText(path_);
        if (!old)
            throw SettingsWriteError(path_);
        text = std::move(*old);
        break;
    }
    }
    // Bad names or a value with a line feed throw std::invalid_argument here, before the file is
    // touched.
    SetIniValue(text, section, key, value);
    if (!ReplaceSettingsText(path_, text))
        throw SettingsWriteError(path_);
}
