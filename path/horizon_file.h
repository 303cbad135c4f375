#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "horizon_profile.h"

// The most points a horizon file may hold, and the most bytes: a profile of
// one point every 0.0036 degrees with room for comments, far beyond any
// survey, yet a wrong file (a disc image, a log) is refused before it fills
// memory.
inline constexpr std::size_t kMostHorizonPoints = 100000;
inline constexpr std::uintmax_t kMostHorizonBytes = 16u * 1024 * 1024;

// What a horizon file gave: a profile, or why there is none. `note` tells of
// something accepted that the operator may not have meant (two elevations
// at one azimuth: the higher counts).
struct HorizonRead {
    std::shared_ptr<const HorizonProfile> profile;
    std::string problem;
    std::string note;
};

// The text of a horizon file: "azimuth elevation" pairs, one a line,
// separated by blanks, tabs, commas or semicolons; further columns are
// ignored; "#" starts a comment; one line that is not numbers may stand
// before the first pair as a header. `name` is the file's name as the
// operator gave it, for the messages, such as
// Horizon file "alps.hrz", line 12: "abc" is not an elevation.
HorizonRead ParseHorizonText(std::string_view text, const std::string& name);

// One end's horizon key and the profile it gives. The file is read when the
// key changes and again whenever its modification time or size changes,
// checked at each Refresh (after every poll); a file that cannot be used
// gives no profile and says why, never a part of one.
class HorizonSource {
public:
    // The key's text: a path, absolute or relative to the current folder
    // (the settings file's); empty for none.
    void Set(const std::string& text);
    // Reads the file when the key or the file changed. True when the profile
    // or the problem changed.
    bool Refresh();

    const std::string& Text() const { return text_; }
    // Null when none is set or the file cannot be used.
    const std::shared_ptr<const HorizonProfile>& Profile() const { return read_.profile; }
    const std::string& Problem() const { return read_.problem; }
    const std::string& Note() const { return read_.note; }

private:
    std::string text_;
    bool stale_ = false;
    bool seen_ = false; // the file's time and size below are valid
    std::filesystem::file_time_type time_{};
    std::uintmax_t size_ = 0;
    HorizonRead read_;
};
