// The settings file over arbitrary file contents: reading stores what the
// rules say and keeps every bound; writing then re-reading gives back the
// values written, and a second write changes nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "fake_window.h"
#include "fuzz_check.h"
#include "number_fields.h"
#include "parse_number.h"
#include "settings_file.h"
#include "stored_number.h"

namespace {

struct Read {
    StationState state;
    std::string panel0;
    std::map<Field, std::string> fields;
};

Read ReadSettings()
{
    FakeWindow window;
    Station station(window);
    window.onFieldChanged = [&](Field field, const std::string& text) { FieldChanged(station, field, text); };
    IniFileLesen(station);
    return {station.state, window.status[0], window.fields};
}

void WriteSettings(const StationState& state)
{
    FakeWindow window;
    Station station(window);
    station.state = state;
    IniFileSchreiben(station);
}

std::string FileText()
{
    std::ifstream in(kSettingsFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckBounds(const Read& r)
{
    FUZZ_CHECK(r.state.ScatterLocator.size() <= 6);
    FUZZ_CHECK(r.state.ScatterHint.size() <= 17);
    for (const Field f : {Field::Edit1, Field::Edit2, Field::Edit3, Field::Edit4}) {
        const auto it = r.fields.find(f);
        FUZZ_CHECK(it == r.fields.end() || it->second.size() <= 10);
    }
    // Each number is what its field's text reads as, failure value included.
    const struct {
        Field field;
        double value;
    } numbers[] = {{Field::Edit1, r.state.QthLat}, {Field::Edit2, r.state.QthLon},
                   {Field::Edit4, r.state.QthAlt}, {Field::Edit3, r.state.ScatterRadius}};
    for (const auto& n : numbers) {
        const auto it = r.fields.find(n.field);
        FUZZ_CHECK(ParseReal(it == r.fields.end() ? std::string() : it->second).value == n.value);
    }
    // A locator that is not six long leaves the scatter point at its start.
    if (r.state.ScatterLocator.size() != 6) {
        FUZZ_CHECK(r.panel0 == "ScatterPoint Locator Error!");
        FUZZ_CHECK(r.state.ScatterLat == 0 && r.state.ScatterLon == 0);
    }
}

// What a number comes back as once written.
double Written(double value, int width) { return ParseReal(StoredNumberText(value, width)).value; }

bool Same(double a, double b) { return a == b || (a != a && b != b); }

// `after` is `before` with the minus sign dropped from some "-0.0000" values.
bool SameButNegativeZeros(const std::string& before, const std::string& after)
{
    std::size_t i = 0, j = 0;
    while (i < before.size() && j < after.size()) {
        if (before.compare(i, 8, "=-0.0000") == 0 && after.compare(j, 7, "=0.0000") == 0) {
            i += 8;
            j += 7;
        } else if (before[i++] != after[j++]) {
            return false;
        }
    }
    return i == before.size() && j == after.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A directory of its own, in memory where there is one: every write
    // replaces the file and syncs it.
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string dir = base + "/avistrel-settings-fuzz-XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(kSettingsFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    const Read first = ReadSettings();
    CheckBounds(first);

    WriteSettings(first.state);
    const std::string written = FileText();
    const Read second = ReadSettings();
    CheckBounds(second);

    // The texts come back as written, the numbers as their stored form reads.
    FUZZ_CHECK(second.state.QueryBase == first.state.QueryBase);
    FUZZ_CHECK(second.state.ScatterLocator == first.state.ScatterLocator);
    FUZZ_CHECK(Same(second.state.QthLat, Written(first.state.QthLat, 4)));
    FUZZ_CHECK(Same(second.state.QthLon, Written(first.state.QthLon, 4)));
    FUZZ_CHECK(Same(second.state.QthAlt, Written(first.state.QthAlt, 4)));
    FUZZ_CHECK(Same(second.state.ScatterRadius, Written(first.state.ScatterRadius, 2)));
    // Whatever the program wrote reads back without a number error.
    const bool locatorOk = second.state.ScatterLocator.size() == 6;
    FUZZ_CHECK(second.panel0 == (locatorOk ? "" : "ScatterPoint Locator Error!"));

    // A second round keeps every value. Its text may differ in one way only:
    // a number that rounds to zero from below is written "-0.0000" and reads
    // back as zero, which is written "0.0000". From then on the file stays.
    WriteSettings(second.state);
    const std::string rewritten = FileText();
    FUZZ_CHECK(SameButNegativeZeros(written, rewritten));
    const Read third = ReadSettings();
    FUZZ_CHECK(third.state.QueryBase == second.state.QueryBase);
    FUZZ_CHECK(Same(third.state.QthLat, second.state.QthLat) && Same(third.state.QthLon, second.state.QthLon)
               && Same(third.state.QthAlt, second.state.QthAlt)
               && Same(third.state.ScatterRadius, second.state.ScatterRadius));
    WriteSettings(third.state);
    FUZZ_CHECK(FileText() == rewritten);
    return 0;
}
