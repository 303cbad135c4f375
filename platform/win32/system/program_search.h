#pragma once

#include <optional>
#include <string>

// The file to start for a program name (UTF-8): an absolute path as it is,
// a bare name in the absolute folders of PATH, in their order; ".exe" is
// appended to a name without an extension. Never the current directory or
// a folder relative to it, so a name with a folder but no drive or share
// finds nothing. Nothing when no such file exists.
std::optional<std::wstring> FindProgram(const std::string& program);
