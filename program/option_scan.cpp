/*
 * Reads the command line in two passes. The first pass only asks whether any argument wants
 * windowless work (help, version, importing or forgetting credentials); if none does, the scan
 * reports the window and leaves every other argument alone, so options meant for the window pass.
 * The second pass records each such option, takes the import's file, and stops at the first
 * unknown option not named in windowOptions. The result then ranks version over help over the
 * credential options, and import with forget together is itself a mistake.
 */
#include "option_scan.h"

#include <algorithm>

namespace {

constexpr const char* kImport = "--import-credentials";
constexpr const char* kForget = "--forget-credentials";

bool IsHelp(const std::string& argument)
{
    return argument == "-h" || argument == "--help" || argument == "--help-all";
}

bool IsVersion(const std::string& argument) { return argument == "-v" || argument == "--version"; }

bool IsImport(const std::string& argument)
{
    // Both the spaced form and "--import-credentials=FILE".
    return argument == kImport || argument.rfind(std::string(kImport) + "=", 0) == 0;
}

bool AsksForWork(const std::string& argument)
{
    return IsHelp(argument) || IsVersion(argument) || argument == kForget || IsImport(argument);
}

// "-" and words are no options; "---" and "--=" are options of no known name.
bool LooksLikeOption(const std::string& argument) { return argument.size() >= 2 && argument[0] == '-'; }

// The name as the error names it: without its dashes and value, or the
// whole argument when that leaves nothing.
std::string OptionName(const std::string& argument)
{
    // "--config-home=/x" gives "config-home", "-x" gives "x"; "--=" leaves nothing and is named as
    // a whole.
    const std::size_t dashes = argument.rfind("--", 0) == 0 ? 2 : 1;
    std::string name = argument.substr(dashes, argument.find('=', dashes) - dashes);
    return name.empty() ? argument : name;
}

OptionScan Mistake(std::string message)
{
    OptionScan scan;
    scan.work = OptionScan::Work::Mistake;
    scan.message = std::move(message);
    scan.exitCode = 1;
    return scan;
}

} // namespace

OptionScan ScanOptions(const std::vector<std::string>& arguments, const std::vector<std::string>& windowOptions)
{
    // Skips the program's name; an empty list starts at its end.
    const auto first = arguments.begin() + std::min<std::ptrdiff_t>(1, std::ssize(arguments));
    const auto end = std::find(first, arguments.end(), std::string("--"));
    // A trailing "--" is accepted; any argument after it is a mistake, even when no work is asked.
    if (end != arguments.end() && end + 1 != arguments.end())
        return Mistake("Avistrel: '" + *(end + 1) +
                       "' follows '--', which ends the options; Avistrel takes no other arguments\n");
    // A value may look like an option: "--import-credentials --help" names a file.
    bool asked = false;
    for (auto it = first; it != end; ++it) {
        asked = asked || AsksForWork(*it);
        // The file after a bare import is skipped, so a name that looks like an option is not
        // scanned as one.
        if (*it == kImport && it + 1 != end)
            ++it;
    }
    OptionScan scan;
    // No windowless work: unknown options are not checked here.
    if (!asked)
        return scan;

    bool help = false;
    bool version = false;
    bool import = false;
    bool forget = false;
    for (auto it = first; it != end; ++it) {
        const std::string& argument = *it;
        if (IsHelp(argument)) {
            help = true;
            scan.helpAll = scan.helpAll || argument == "--help-all";
        } else if (IsVersion(argument)) {
            version = true;
        } else if (argument == kForget) {
            forget = true;
        } else if (argument == kImport) {
            if (it + 1 == end)
                return Mistake("Missing value after '" + argument + "'.\n");
            import = true;
            // A later import replaces an earlier file.
            scan.path = *++it;
        } else if (IsImport(argument)) {
            import = true;
            scan.path = argument.substr(std::string(kImport).size() + 1);
        } else if (LooksLikeOption(argument) &&
                   std::find(windowOptions.begin(), windowOptions.end(), OptionName(argument)) ==
                       windowOptions.end()) {
            // Returns at once, so an unknown option wins over help or version given earlier.
            return Mistake("Unknown option '" + OptionName(argument) + "'.\n");
        }
    }
    // Version first, then help, so "--help --version" prints the version.
    if (version)
        scan.work = OptionScan::Work::Version;
    else if (help)
        scan.work = OptionScan::Work::Help;
    else if (import && forget) {
        scan.work = OptionScan::Work::Mistake;
        scan.message = "Avistrel: --import-credentials and --forget-credentials exclude each other\n";
        // Exit code 2 for this clash, unlike the 1 of the other mistakes.
        scan.exitCode = 2;
    } else if (import)
        scan.work = OptionScan::Work::Import;
    else if (forget)
        scan.work = OptionScan::Work::Forget;
    return scan;
}
