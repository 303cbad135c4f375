#include "followed_line.h"

#include <string_view>

#include "bounded_text.h"
#include "text_position.h"

int FollowedLine(const Station& station)
{
    const StationState& st = station.state;
    if (st.TrackNr <= 0)
        return 0;
    int followed = 0;
    int position = 0;
    // Cut as the follower cuts, so that both agree on odd lines too.
    for (const std::string& fullLine : station.window.TrackLines()) {
        ++position;
        const BoundedText<100> line = fullLine;
        std::string_view rest = line.str();
        RemovePart(rest, 1, static_cast<long long>(FindPos(rest, ":")) + 1);
        if (st.TrackCall == TextBefore(rest, ":"))
            followed = position;
    }
    return followed;
}
