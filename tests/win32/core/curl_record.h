#pragma once

// The recording curl.exe stand-in (recording_curl.cpp) first on PATH for as
// long as this lives, and the calls it wrote down.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"

class RecordedCurl {
public:
    struct Call {
        std::string commandLine;             // as the system handed it over
        std::vector<std::string> arguments; // as the child's C runtime split it
    };

    RecordedCurl()
    {
        oldPath_ = Variable("PATH");
        SetEnvironmentVariableA("PATH", (ProgramFolder() + "\\recording_curl;" + oldPath_).c_str());
        SetEnvironmentVariableA("AVISTREL_CURL_RECORD", File().c_str());
    }
    RecordedCurl(const RecordedCurl&) = delete;
    RecordedCurl& operator=(const RecordedCurl&) = delete;
    ~RecordedCurl()
    {
        SetEnvironmentVariableA("PATH", oldPath_.c_str());
        SetEnvironmentVariableA("AVISTREL_CURL_RECORD", nullptr);
    }

    bool Valid() const { return folder_.Valid(); }

    // Every call so far, in order; a call cut short ends the list.
    std::vector<Call> Calls() const
    {
        std::ifstream file(File(), std::ios::binary);
        std::vector<Call> calls;
        std::string line;
        while (std::getline(file, line) && line.rfind("call ", 0) == 0) {
            const int count = std::stoi(line.substr(5));
            Call call;
            if (!std::getline(file, call.commandLine))
                break;
            for (int i = 0; i < count && std::getline(file, line); ++i)
                call.arguments.push_back(line);
            if (static_cast<int>(call.arguments.size()) != count)
                break;
            calls.push_back(std::move(call));
        }
        return calls;
    }

private:
    std::string File() const { return folder_.File("record.txt"); }

    static std::string ProgramFolder()
    {
        char path[MAX_PATH];
        const DWORD size = GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string folder(path, size);
        return folder.substr(0, folder.find_last_of('\\'));
    }

    static std::string Variable(const char* name)
    {
        std::vector<char> value(32768);
        const DWORD size = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        return size > 0 && size < value.size() ? std::string(value.data(), size) : std::string();
    }

    TempFolder folder_;
    std::string oldPath_;
};
