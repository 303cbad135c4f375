#include "settings_storage.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "handle.h"

// The ANSI functions throughout: the path is the ANSI code page's bytes,
// like every text of the window.

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The folder part of a path, "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return ".";
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1); // a root keeps its separator
    return path.substr(0, slash);
}

bool WriteAll(HANDLE file, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// The text in a new file beside the old one, on the disk before it is
// renamed over it. Its name, or nothing when the folder takes no new file
// or the write fails (nothing is left behind then).
std::optional<std::string> WriteTemporary(const std::string& path, const std::string& text)
{
    char name[MAX_PATH];
    if (GetTempFileNameA(FolderOf(path).c_str(), "avi", 0, name) == 0)
        return std::nullopt;
    bool written = false;
    {
        Handle file(CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        written = file && WriteAll(file.get(), text) && FlushFileBuffers(file.get());
    }
    if (!written) {
        DeleteFileA(name);
        return std::nullopt;
    }
    return std::string(name);
}

// Without the all-or-nothing guarantee, for a folder where nothing new can
// be made: the same file, rewritten and cut to the new length.
bool WriteInPlace(const std::string& path, const std::string& text)
{
    Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file && WriteAll(file.get(), text) && SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
}

} // namespace

// GetCurrentDirectoryA, not std::filesystem: libstdc++ gives UTF-8 on
// Windows, which the ANSI file functions would misread in any folder whose
// name is not plain ASCII.
std::optional<std::string> CurrentFolderText()
{
    std::string folder(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0)
            return std::nullopt;
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length); // the size asked for, with room for the zero
    }
}

StoredFileState SettingsFileState(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? StoredFileState::Missing
                                                                              : StoredFileState::NotWritable;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return StoredFileState::NotWritable;
    // The file's security may still deny writing; opening it asks.
    const Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? StoredFileState::Writable : StoredFileState::NotWritable;
}

std::optional<std::string> ReadSettingsText(const std::string& path)
{
    const Handle file(CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    std::string text;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr))
            return std::nullopt;
        if (count == 0)
            return text;
        text.append(chunk.data(), count);
    }
}

bool ReplaceSettingsText(const std::string& path, const std::string& text)
{
    const StoredFileState state = SettingsFileState(path);
    if (state == StoredFileState::NotWritable)
        return false;
    const std::optional<std::string> temporary = WriteTemporary(path, text);
    if (!temporary)
        return state == StoredFileState::Writable && WriteInPlace(path, text);
    // ReplaceFile keeps the old file's attributes and security; a new file
    // (or a system where that fails) takes a plain rename, through to the
    // disk before it returns. The attributes go over beforehand too, for the
    // rename and for systems whose ReplaceFile leaves them behind (wine).
    if (state == StoredFileState::Writable) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKept) != 0)
            SetFileAttributesA(temporary->c_str(), attributes & kKept);
    }
    const bool replaced =
        (state == StoredFileState::Writable &&
         ReplaceFileA(path.c_str(), temporary->c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) ||
        MoveFileExA(temporary->c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        DeleteFileA(temporary->c_str());
    return replaced;
}
