#pragma once

#include <optional>

// The program's command-line options that do their work without a window:
// --import-credentials PATH, --forget-credentials, --help and --version.
// When argv asks for one of them, runs it (without a display) and returns
// the exit code; otherwise nothing, and the window starts.
std::optional<int> RunCommandLine(int argc, char** argv);

// Whether argv asks the window to keep its settings in the user's
// configuration folder (--config-home) rather than the current directory.
bool AsksForConfigHome(int argc, char** argv);
