/*
 * Turns a UTF-8 program name into the full path of an existing file that is not a folder. An
 * absolute name is checked where it stands, and a bare name is looked for in each absolute folder
 * of PATH in turn. A name that has a folder but no drive or share is refused. Search and
 * PathVariable both grow their buffer until the system's answer fits.
 */
#include "program_search.h"

#include <windows.h>

#include <vector>

#include "wide_text.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A drive and a root ("C:\"), or a share ("\\server\share").
bool IsAbsolute(const std::wstring& path)
{
    // Drive form: "C:\x" passes, but "C:x" does not, since path[2] must be a separator.
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]))
        return true;
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// An existing file (no folder) with this name, or with ".exe" appended
// when the name has no extension; searched in `folder`, or as it is.
std::optional<std::wstring> Search(const wchar_t* folder, const std::wstring& name)
{
    std::vector<wchar_t> found(MAX_PATH);
    for (;;) {
        // SearchPathW returns the length without the zero when the path fits, or the size needed
        // with the zero when it does not. So size < found.size() means done, and otherwise the
        // buffer grows and the call repeats.
        const DWORD size = SearchPathW(folder, name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                                       found.data(), nullptr);
        if (size == 0)
            return std::nullopt;
        if (size < found.size()) {
            std::wstring path(found.data(), size);
            const DWORD attributes = GetFileAttributesW(path.c_str());
            // A folder with this name, or a failed attribute query, counts as not found.
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                return std::nullopt;
            return path;
        }
        found.resize(size);
    }
}

std::wstring PathVariable()
{
    std::vector<wchar_t> value(1024);
    for (;;) {
        // The same growth as in Search. An unset PATH returns 0, which gives an empty string.
        const DWORD size = GetEnvironmentVariableW(L"PATH", value.data(), static_cast<DWORD>(value.size()));
        if (size < value.size())
            return std::wstring(value.data(), size);
        value.resize(size);
    }
}

} // namespace

std::optional<std::wstring> FindProgram(const std::string& program)
{
    const std::optional<std::wstring> name = WideFromUtf8(program);
    if (!name || name->empty())
        return std::nullopt;
    if (IsAbsolute(*name))
        return Search(nullptr, *name);
    // Bare names only: "bin\tool" or "C:tool" would depend on the current folder.
    for (const wchar_t c : *name) {
        if (IsSeparator(c) || c == L':')
            return std::nullopt;
    }
    const std::wstring path = PathVariable();
    std::size_t start = 0;
    // "<=" also takes the entry after the last ';'. For example, "C:\a;" gives "C:\a" and then "",
    // and start ends at size()+1.
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring folder = path.substr(start, end - start);
        start = end + 1;
        // A quoted entry such as "\"C:\Program Files\"" is searched without its quotes.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
            folder = folder.substr(1, folder.size() - 2);
        // An empty or relative entry would mean the current directory.
        if (!IsAbsolute(folder))
            continue;
        if (std::optional<std::wstring> found = Search(folder.c_str(), *name))
            return found;
    }
    return std::nullopt;
}
