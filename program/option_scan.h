#pragma once

#include <string>
#include <vector>

// What the command line asks of either program: the options that do their
// work without a window (--help, --version, --import-credentials FILE,
// --forget-credentials), a mistake to report, or the window.
struct OptionScan {
    enum class Work { Window, Mistake, Help, Version, Import, Forget };
    Work work = Work::Window;
    bool helpAll = false;  // Help: --help-all was asked
    std::string path;      // Import: the file
    std::string message;   // Mistake: the line for the error output
    int exitCode = 0;      // Mistake
};

// Scans the arguments (the program's name first). The window's own options
// (Qt's on Linux) pass untouched unless one of the options above is given;
// `windowOptions` names the ones the scan knows itself ("config-home").
// "--" ends the options: anything after it is a mistake, and says so.
// A mistake anywhere wins over the help and the version, the version over
// the help; an option given twice counts once (the last file for an import).
OptionScan ScanOptions(const std::vector<std::string>& arguments, const std::vector<std::string>& windowOptions = {});
