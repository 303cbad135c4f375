#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.h"

// A curl in front of the real one on PATH (Linux only), for as long as it
// lives. Each run writes down its command line as the system shows it to
// every user (/proc/PID/cmdline) and what it read on standard input, then
// becomes the real curl with that input; or, when given a `versionText`,
// prints that and exits instead of running anything.
class RecordingCurl {
public:
    struct Run {
        std::vector<std::string> arguments; // after the program's name
        std::string input;
    };

    explicit RecordingCurl(std::optional<std::string> versionText = std::nullopt)
    {
        const std::string real = RealCurl();
        const std::filesystem::path runs = std::filesystem::path(folder_.Path()) / "runs";
        std::filesystem::create_directory(runs);
        {
            std::ofstream script(folder_.File("curl"), std::ios::binary);
            script << "#!/bin/sh\n";
            if (versionText) {
                script << "cat <<'EOF'\n" << *versionText << "\nEOF\nexit 0\n";
            } else {
                script << "n=$(ls '" << runs.string() << "' | wc -l)\n"
                       << "d='" << runs.string() << "'/$n\nmkdir \"$d\"\n"
                       << "cat /proc/$$/cmdline > \"$d/cmdline\"\n"
                       << "cat > \"$d/input\"\n"
                       << "exec '" << real << "' \"$@\" < \"$d/input\"\n";
            }
        }
        std::filesystem::permissions(folder_.File("curl"), std::filesystem::perms::owner_all);
        if (const char* path = std::getenv("PATH"))
            savedPath_ = path;
        ::setenv("PATH", (folder_.Path() + ":" + savedPath_.value_or("")).c_str(), 1);
    }
    ~RecordingCurl()
    {
        if (savedPath_)
            ::setenv("PATH", savedPath_->c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    RecordingCurl(const RecordingCurl&) = delete;
    RecordingCurl& operator=(const RecordingCurl&) = delete;

    bool Valid() const { return folder_.Valid(); }

    // The runs so far, in order.
    std::vector<Run> Runs() const
    {
        std::vector<Run> runs;
        for (int n = 0;; ++n) {
            const std::filesystem::path run = std::filesystem::path(folder_.Path()) / "runs" / std::to_string(n);
            if (!std::filesystem::exists(run))
                return runs;
            Run seen;
            // "sh", the script, then curl's arguments, each ended by a zero.
            const std::string line = Text(run / "cmdline");
            std::size_t start = 0;
            for (std::size_t end = line.find('\0'); end != std::string::npos;
                 start = end + 1, end = line.find('\0', start))
                seen.arguments.push_back(line.substr(start, end - start));
            if (seen.arguments.size() >= 2)
                seen.arguments.erase(seen.arguments.begin(), seen.arguments.begin() + 2);
            seen.input = Text(run / "input");
            runs.push_back(std::move(seen));
        }
    }

private:
    static std::string RealCurl()
    {
        for (const char* candidate : {"/usr/bin/curl", "/bin/curl", "/usr/local/bin/curl"})
            if (std::filesystem::exists(candidate))
                return candidate;
        return "/usr/bin/curl";
    }

    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    TempFolder folder_;
    std::optional<std::string> savedPath_;
};
