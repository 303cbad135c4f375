#pragma once

#include <optional>
#include <string>
#include <string_view>

// The INI layout as the Windows profile functions read it, on the whole text
// of a file. The rules:
// - Lines end in LF or CR LF; a file may mix them.
// - "[name]" opens a section; text after the "]" is ignored.
// - "key=value" lines belong to the section above them; lines before the
//   first section, lines without "=", blank lines and comment lines (first
//   character other than a blank ";" or "#") are ignored and kept.
// - Section and key names match without regard to ASCII letter case.
//   Blanks and tabs around names and values are dropped.
// - When a section or key occurs twice, the first one counts.
// - A value enclosed in one pair of matching double or single quotes loses
//   that pair on reading. Writing adds a pair of double quotes where the
//   value would otherwise not read back unchanged.
// - Values are bytes as stored, with no limit on their length.

// The value of `key` in `section`, or nothing when either is missing.
std::optional<std::string> IniValue(std::string_view text, std::string_view section,
                                    std::string_view key);

// `text` with `key` in `section` set to `value`. Every other line stays as
// it was. An existing key is replaced in its place, a new key goes after the
// last non-blank line of its section, and a missing section is added at the
// end. New lines take the line end of the file's first line (LF for a file
// without one).
//
// Throws std::invalid_argument for a value holding a line feed, and for a
// section or key name that would not read back as itself.
std::string IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// The same change made in `text` itself, which saves a copy of a large file.
void SetIniValue(std::string& text, std::string_view section, std::string_view key, std::string_view value);
