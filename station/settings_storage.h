#pragma once

#include <optional>
#include <string>

// Platform seam for the settings file's bytes (QFile and QSaveFile on Linux,
// the Win32 file functions with ReplaceFile/MoveFileEx on Windows). Paths are
// the platform's own bytes: the local 8-bit encoding on Linux, the ANSI code
// page on Windows.

enum class StoredFileState {
    Missing,     // no such file: a write creates it
    Writable,    // a regular file the program may replace
    NotWritable, // read-only, a folder, or otherwise not to be replaced
};

StoredFileState SettingsFileState(const std::string& path);

// The process's current directory in the same bytes as the paths above, or
// nothing when it cannot be taken (a deleted folder).
std::optional<std::string> CurrentFolderText();

// What joins a folder and a file name in such a path.
#ifdef _WIN32
inline constexpr char kFolderSeparator = '\\';
#else
inline constexpr char kFolderSeparator = '/';
#endif

// The file's whole content, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadSettingsText(const std::string& path);

// Replaces the whole file at once: a crash or a full disk leaves either the
// old file or the new one, never a part of it, and the file keeps its
// permissions. Only a writable file in a folder where no new file can be made
// is written in place instead. False when the file could not be written.
bool ReplaceSettingsText(const std::string& path, const std::string& text);
