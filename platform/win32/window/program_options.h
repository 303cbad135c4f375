#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Avistrel.exe's options that do their work without a window:
// --import-credentials PATH, --forget-credentials, --help and --version,
// with the Linux program's texts and exit codes.

// Where the texts go: the standard output or the error output.
struct OptionOutput {
    std::function<void(const std::string&)> out;
    std::function<void(const std::string&)> err;
};

// When the arguments (the program's name first) ask for one of them, runs
// it and returns the exit code; otherwise nothing, and the window starts.
std::optional<int> RunProgramOptions(const std::vector<std::string>& arguments, const OptionOutput& output);

// The same for this process: its own command line; the texts go to the
// standard handles when they lead somewhere, else to the console of the
// program that started it, else into a message box at the end.
std::optional<int> RunProgramOptions();
