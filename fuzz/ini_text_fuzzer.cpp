// The INI layout on arbitrary file texts: setting a key and reading it back
// gives the value set, and every other key of the program keeps its value.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_check.h"
#include "ini_text.h"

namespace {

constexpr const char* kKeys[] = {"Add", "Qth_Lat", "Qth_Lon", "Qth_Alt", "ScP", "Radius"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string section = in.ConsumeBool() ? "Avistrel" : in.ConsumeRandomLengthString(12);
    const std::size_t which = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    const std::string key = which < 6 ? kKeys[which] : in.ConsumeRandomLengthString(12);
    const std::string value = in.ConsumeRandomLengthString(64);
    const std::string text = in.ConsumeRemainingBytesAsString();

    std::string updated;
    try {
        updated = IniWithValue(text, section, key, value);
    } catch (const std::invalid_argument&) {
        // Refused only for a value holding a line feed or a name that would
        // not read back as itself.
        const bool lineFeed = value.find('\n') != std::string::npos;
        const bool oddName = section.empty() || key.empty() || section.find_first_of("]\n") != std::string::npos
            || key.find_first_of("=\n") != std::string::npos || section.front() == ' ' || section.front() == '\t'
            || section.back() == ' ' || section.back() == '\t' || key.front() == ' ' || key.front() == '\t'
            || key.back() == ' ' || key.back() == '\t' || key.front() == ';' || key.front() == '#'
            || key.front() == '[';
        FUZZ_CHECK(lineFeed || oddName);
        return 0;
    }
    FUZZ_CHECK(IniValue(updated, section, key) == value);
    // Reading is stable: the same text gives the same answers.
    FUZZ_CHECK(IniWithValue(updated, section, key, value) == updated);
    for (const char* other : kKeys) {
        if (SameName(section, "Avistrel") && SameName(key, other))
            continue;
        FUZZ_CHECK(IniValue(updated, "Avistrel", other) == IniValue(text, "Avistrel", other));
    }
    return 0;
}
