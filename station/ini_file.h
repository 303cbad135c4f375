#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A write to the settings file that could not be made.
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const std::string& path)
        : std::runtime_error("Unable to write to " + path), path_(path)
    {
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A settings file in the INI layout of ini_text.h, used key by key as the
// Windows profile functions are: every read looks at the file as it is now,
// every write replaces the whole file at once, so that a crash or a full
// disk leaves either the old file or the new one, never a part of it. The
// replacement keeps the file's permissions. Only a writable file in a folder
// where no new file can be made is written in place instead.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // A missing or unreadable file, section or key gives the default.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Several keys of one section from a single reading of the file, in
    // the order asked: one look at the file, as ReadString for each key
    // would take when nothing writes it meanwhile.
    struct Wanted {
        std::string_view key;
        std::string_view defaultValue;
    };
    std::vector<std::string> ReadStrings(std::string_view section, const std::vector<Wanted>& keys) const;

    // Creates the file or section when missing. Throws SettingsWriteError
    // when the file cannot be written, also when it exists and is read-only
    // although its directory would let it be replaced.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string path_;
};
