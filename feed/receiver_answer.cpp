#include "receiver_answer.h"

#include <rapidjson/reader.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "format_fixed.h"
#include "json_error_text.h"
#include "json_number.h"
#include "motion_bounds.h"
#include "observer_frame.h"
#include "receiver_entry.h"
#include "utf8_text.h"

namespace {

using receiver::Entry;
using receiver::Field;
using receiver::FieldOf;
using receiver::Got;
using receiver::OptionalNumber;
using receiver::ReadField;
using receiver::Value;

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double kMetresPerSecondPerFootPerMinute = kMetresPerFoot / 60.0;

std::string_view TrailingBlanksRemoved(std::string_view text)
{
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// A name must survive the track list and its cutting: printable single
// bytes, and no ":" (the follower cuts the call sign there).
bool UsableName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c >= ' ' && c <= '~' && c != ':';
    });
}

// Line ends made blanks, so that the object is one line of the raw list.
// Rarely any: memchr finds that out far faster than a walk by hand.
void BlankLineEnds(std::string& text)
{
    for (const char end : {'\n', '\r'}) {
        char* at = text.data();
        char* const stop = at + text.size();
        while ((at = static_cast<char*>(std::memchr(at, end, static_cast<std::size_t>(stop - at)))) != nullptr)
            *at++ = ' ';
    }
}

bool NumberCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool InBox(const ReceiverView& view, double latitude, double longitude)
{
    // Longitudes compared as the shorter turn between them, so a box around
    // 359.5 takes in 0.2 and one around 0.5 takes in -0.3 (359.7).
    const double lonOffset = std::remainder(longitude - view.scatterLon, 360.0);
    return std::fabs(latitude - view.scatterLat) <= view.radius && std::fabs(lonOffset) <= view.radius;
}

class AnswerReader {
public:
    // `answerAge`: our clock minus the answer's "now", in seconds, never
    // below 0. `written`: when the answer was written, in our clock.
    AnswerReader(const ReceiverView& view, double answerAge, double written, ReceiverReading& reading)
        : view_(view), observer_(view.observerLat, view.observerLon, view.observerHeight), answerAge_(answerAge),
          written_(written), reading_(reading)
    {
    }

    // One entry of the aircraft array: an object with its text, or else
    // something that is none.
    void Read(const Entry& entry, std::string_view raw)
    {
        ++reading_.total;
        Take(entry, raw);
    }
    void ReadNoObject()
    {
        ++reading_.total;
        ++reading_.unreadable;
    }
    void Finish() { reading_.newestAge = answerAge_ + (std::isfinite(smallestSeen_) ? smallestSeen_ : 0); }

private:
    void Take(const Entry& entry, std::string_view raw)
    {
        if (entry.seen && *entry.seen >= 0 && *entry.seen < smallestSeen_)
            smallestSeen_ = *entry.seen;

        const std::string_view flight = entry.flight == Got::Usable ? TrailingBlanksRemoved(entry.flightText)
                                                                    : std::string_view();
        const std::string_view hex = entry.hex == Got::Usable ? TrailingBlanksRemoved(entry.hexText)
                                                              : std::string_view();
        const std::string_view name = UsableName(flight) ? flight : UsableName(hex) ? hex : std::string_view();
        const bool hasPosition = entry.lat == Got::Usable && entry.lon == Got::Usable;
        const bool hasAltitude = entry.altGeom == Got::Usable || entry.altBaro == Got::Usable;
        const bool altitudeWrong = entry.altGeom == Got::Wrong || entry.altBaro == Got::Wrong;
        // Counted: what was sent cannot be read. Merely not known yet (no
        // position, no altitude) is the normal state of a new aircraft.
        const bool wrong = entry.hex == Got::Wrong || entry.lat == Got::Wrong || entry.lon == Got::Wrong ||
                           entry.seenPos == Got::Wrong ||
                           (hasPosition && (name.empty() || (!hasAltitude && altitudeWrong)));
        if (wrong) {
            ++reading_.unreadable;
            return;
        }
        if (!hasPosition || !hasAltitude)
            return;
        // A position is as old as the answer plus what the answer says of it.
        const double positionAge = answerAge_ + (entry.seenPos == Got::Usable ? entry.seenPosSeconds : 0);
        if (positionAge > kReceiverMaxAgeSeconds || !InBox(view_, entry.latitude, entry.longitude))
            return;
        ++reading_.inBox;
        if (reading_.listed.size() >= kReceiverMaxListed)
            return;

        ReceiverAircraft aircraft;
        aircraft.raw.assign(raw);
        BlankLineEnds(aircraft.raw);
        AircraftRecord& record = aircraft.record;
        record.address.assign(hex);
        record.callSign.assign(name);
        record.latitude = entry.latitude;
        record.longitude = entry.longitude;
        if (entry.altGeom == Got::Usable) {
            record.altitude = entry.altGeomFeet * kMetresPerFoot;
            record.altitudeSource = AltitudeSource::Geometric;
        } else if (entry.ground) {
            record.altitude = 0;
            record.altitudeSource = AltitudeSource::Ground;
        } else {
            record.altitude = entry.altBaroFeet * kMetresPerFoot;
            record.altitudeSource = AltitudeSource::Barometric;
        }
        const TLookAngles angles = observer_.LookAt(record.latitude, record.longitude, record.altitude);
        record.azimuth = angles.azimuth;
        record.elevation = angles.elevation;
        record.distance = angles.distance;
        // Without seen_pos the position's time is not known, nor its motion.
        if (entry.seenPos == Got::Usable)
            record.positionTime = written_ - entry.seenPosSeconds;
        if (entry.groundSpeed)
            record.groundSpeed = *entry.groundSpeed * kMetresPerSecondPerKnot;
        record.track = entry.track;
        if (const auto rate = entry.geomRate ? entry.geomRate : entry.baroRate)
            record.verticalRate = *rate * kMetresPerSecondPerFootPerMinute;
        DropImplausibleMotion(record);
        record.category = entry.category;

        aircraft.latitudeText.assign(entry.latitudeText);
        aircraft.longitudeText.assign(entry.longitudeText);
        if (record.altitudeSource != AltitudeSource::Geometric)
            aircraft.altitudeText.push_back('~');
        AppendFixed(aircraft.altitudeText, record.altitude, 0, 0);
        aircraft.lookAngles = LookAnglesTextOf(angles);
        reading_.listed.push_back(std::move(aircraft));
    }

    const ReceiverView& view_;
    const ObserverFrame observer_; // set up once for the whole answer
    const double answerAge_;
    const double written_;
    ReceiverReading& reading_;
    double smallestSeen_ = HUGE_VAL; // none yet
};

ReceiverReading Failed(ReceiverOutcome outcome, std::string detail = {})
{
    ReceiverReading reading;
    reading.outcome = outcome;
    reading.detail = std::move(detail);
    return reading;
}

ReceiverOutcome OutcomeOfAge(double answerAge)
{
    if (answerAge > kReceiverMaxAgeSeconds)
        return ReceiverOutcome::Stale;
    if (answerAge < -kReceiverMaxAgeSeconds)
        return ReceiverOutcome::ClockAhead;
    return ReceiverOutcome::Read;
}

// Where the answer's aircraft go as the walk meets them.
struct Destination {
    const ReceiverView& view;
    double clockSeconds;
    ReceiverClock& ages;
    const std::string& address;
    ReceiverReading& reading;

    AnswerReader ReaderFor(double now) const
    {
        reading.answerAge = clockSeconds - now;
        // Only answers that are read count towards the receiver's offset.
        const double written = clockSeconds - ages.AnswerAge(address, reading.answerAge);
        return AnswerReader(view, std::max(reading.answerAge, 0.0), written, reading);
    }
};

// One walk over the answer, as the parser reports its parts. The answer's
// age decides what a position's age is, and a stale answer lists nothing at
// all. Readsb and dump1090 write "now" first, so the aircraft are read as
// they pass; those before their time are kept until the end.
class AnswerWalk : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, AnswerWalk> {
public:
    AnswerWalk(rapidjson::InsituStringStream& stream, std::string_view text, const Destination& destination)
        : stream_(stream), text_(text), destination_(destination)
    {
    }

    bool Null() { return Scalar({}); }
    bool Bool(bool) { return Scalar({}); }
    bool Int(int number) { return Number(number); }
    bool Uint(unsigned number) { return Number(number); }
    bool Int64(std::int64_t number) { return Number(static_cast<double>(number)); }
    bool Uint64(std::uint64_t number) { return Number(static_cast<double>(number)); }
    bool Double(double number) { return Number(number); }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        return Scalar({Value::Kind::Text, 0, std::string_view(text, length)});
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view key(text, length);
        if (depth_ == kTopLevel)
            topKey_ = key == "now" ? TopKey::Now : key == "aircraft" ? TopKey::Aircraft : TopKey::Other;
        else if (depth_ == kEntryField && inEntry_)
            field_ = FieldOf(key);
        return true;
    }
    bool StartObject() { return Open(true); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(false); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    bool RootIsNoObject() const { return rootIsNoObject_; }
    bool TooDeep() const { return tooDeep_; }
    bool HasArray() const { return hasArray_; }
    const std::optional<double>& Now() const { return now_; }

    // Aircraft kept for want of "now", read now that it is known.
    void ReadKept()
    {
        if (mode_ != Mode::Keep)
            return;
        AnswerReader reader = destination_.ReaderFor(*now_);
        for (const Kept& kept : kept_) {
            if (kept.object)
                reader.Read(kept.entry, text_.substr(kept.start, kept.end - kept.start));
            else
                reader.ReadNoObject();
        }
        reader.Finish();
    }

private:
    // How many arrays and objects are open around a value.
    static constexpr int kRoot = 0;
    static constexpr int kTopLevel = 1;
    static constexpr int kArrayEntry = 2;
    static constexpr int kEntryField = 3;
    // The parser recurses once for every level; a hostile answer must not
    // run the stack out.
    static constexpr int kDeepest = 1024;

    enum class TopKey { Other, Now, Aircraft };
    // What becomes of the aircraft array's entries: none met yet, read as
    // they pass, kept for the end, or left (a stale answer, a second array).
    enum class Mode { None, Read, Keep, Leave };

    struct Kept {
        bool object = false;
        Entry entry;
        std::size_t start = 0;
        std::size_t end = 0;
    };

    bool Number(double number)
    {
        // The number's text around where the parser stands (its start, as it
        // reads from a copy of the stream): no ":", ",", "]", "}" or blank.
        const std::size_t at = stream_.Tell();
        std::size_t start = at;
        while (start > 0 && NumberCharacter(text_[start - 1]))
            --start;
        std::size_t end = at;
        while (end < text_.size() && NumberCharacter(text_[end]))
            ++end;
        const std::string_view text = text_.substr(start, end - start);
        // The list must show the very number the antenna is aimed by. The
        // parser's value is exact for a plain decimal of up to 14 digits (one
        // division by an exact power of ten); others come from the text.
        constexpr std::size_t kExactLength = 15;
        auto isExponent = [](char c) { return c == 'e' || c == 'E'; };
        if (text.size() > kExactLength || std::any_of(text.begin(), text.end(), isExponent))
            number = JsonNumber(text).value_or(std::nan(""));
        return Scalar({Value::Kind::Number, number, text});
    }

    bool Scalar(const Value& value)
    {
        switch (depth_) {
        case kRoot: rootIsNoObject_ = true; return false;
        case kTopLevel: TopLevelValue(value); break;
        case kArrayEntry:
            if (inArray_)
                NoObject();
            break;
        case kEntryField:
            if (inEntry_ && field_ != Field::Other)
                ReadField(field_, value, entry_);
            break;
        default: break;
        }
        return true;
    }

    bool Open(bool object)
    {
        if (depth_ >= kDeepest) {
            tooDeep_ = true;
            return false;
        }
        switch (depth_) {
        case kRoot:
            if (!object) {
                rootIsNoObject_ = true;
                return false;
            }
            break;
        case kTopLevel:
            if (!object && topKey_ == TopKey::Aircraft && mode_ == Mode::None)
                OpenArray();
            TopLevelValue({});
            break;
        case kArrayEntry:
            if (inArray_ && object) {
                inEntry_ = true;
                entry_ = Entry();
                entryStart_ = stream_.Tell() - 1; // the parser stands past its "{"
            } else if (inArray_) {
                NoObject();
            }
            break;
        case kEntryField:
            if (inEntry_ && field_ != Field::Other)
                ReadField(field_, {}, entry_);
            break;
        default: break;
        }
        ++depth_;
        return true;
    }

    bool Close()
    {
        --depth_;
        if (depth_ == kArrayEntry && inEntry_) {
            inEntry_ = false;
            const std::size_t end = stream_.Tell(); // past its "}"
            if (mode_ == Mode::Read)
                reader_->Read(entry_, text_.substr(entryStart_, end - entryStart_));
            else if (mode_ == Mode::Keep)
                kept_.push_back({true, std::move(entry_), entryStart_, end});
        } else if (depth_ == kTopLevel && inArray_) {
            inArray_ = false;
            if (mode_ == Mode::Read)
                reader_->Finish();
        }
        return true;
    }

    void TopLevelValue(const Value& value)
    {
        // The first usable "now" and the first "aircraft" count.
        if (topKey_ == TopKey::Now && !now_)
            now_ = OptionalNumber(value);
        else if (topKey_ == TopKey::Aircraft && mode_ == Mode::None)
            mode_ = Mode::Leave;
        topKey_ = TopKey::Other;
    }

    void OpenArray()
    {
        hasArray_ = true;
        inArray_ = true;
        if (!now_) {
            mode_ = Mode::Keep;
        } else if (OutcomeOfAge(destination_.clockSeconds - *now_) == ReceiverOutcome::Read) {
            mode_ = Mode::Read;
            reader_.emplace(destination_.ReaderFor(*now_));
        } else {
            mode_ = Mode::Leave;
        }
    }

    void NoObject()
    {
        if (mode_ == Mode::Read)
            reader_->ReadNoObject();
        else if (mode_ == Mode::Keep)
            kept_.push_back({});
    }

    rapidjson::InsituStringStream& stream_; // asked only where it stands
    const std::string_view text_;
    const Destination& destination_;
    int depth_ = kRoot;
    bool rootIsNoObject_ = false;
    bool tooDeep_ = false;
    TopKey topKey_ = TopKey::Other;
    std::optional<double> now_;
    bool hasArray_ = false;
    bool inArray_ = false;
    Mode mode_ = Mode::None;
    std::optional<AnswerReader> reader_;
    std::vector<Kept> kept_;
    bool inEntry_ = false;
    Entry entry_;
    std::size_t entryStart_ = 0;
    Field field_ = Field::Other;
};

} // namespace

ReceiverReading ReadReceiverAnswer(const std::string& answer, const ReceiverView& view, double clockSeconds,
                                   ReceiverClock* receiverClock, const std::string& address)
{
    ReceiverClock once;
    ReceiverReading reading;
    const Destination destination{view, clockSeconds, receiverClock != nullptr ? *receiverClock : once, address,
                                  reading};
    // Checked whole and at once, as the parser would only check strings,
    // and byte by byte.
    if (!ValidUtf8(answer))
        return Failed(ReceiverOutcome::NotJson, "The input is not valid UTF-8");
    // Parsed in a copy of its own, where strings are unescaped as they stand
    // and nothing is copied. Not to RapidJSON 1.1.0's full precision: that
    // path is undefined for a zero with many digits ("0e40", "0.000...").
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag;
    // The parser reads 16-byte blocks, the last partly past the end.
    constexpr std::size_t kBlock = 16;
    std::string parsed;
    parsed.reserve(answer.size() + kBlock);
    parsed.append(answer); // within the room reserved: no new allocation
    rapidjson::InsituStringStream stream(parsed.data());
    AnswerWalk walk(stream, answer, destination);
    rapidjson::Reader parser;
    const rapidjson::ParseResult result = parser.Parse<kFlags>(stream, walk);
    if (walk.RootIsNoObject())
        return Failed(ReceiverOutcome::NoAircraftArray);
    if (walk.TooDeep())
        return Failed(ReceiverOutcome::NotJson, "The JSON document was too deep (too many nested objects and arrays)");
    if (result.IsError())
        return Failed(ReceiverOutcome::NotJson, JsonErrorText(result.Code(), result.Offset(), answer));
    // Also what follows a zero byte, where the parser's reading stops.
    if (answer.find_first_not_of(" \t\r\n", stream.Tell()) != std::string::npos)
        return Failed(ReceiverOutcome::NotJson, "text after the end of the answer");
    if (!walk.HasArray())
        return Failed(ReceiverOutcome::NoAircraftArray);
    if (!walk.Now())
        return Failed(ReceiverOutcome::NoTime);

    reading.answerAge = clockSeconds - *walk.Now();
    reading.outcome = OutcomeOfAge(reading.answerAge);
    if (reading.outcome == ReceiverOutcome::Read)
        walk.ReadKept();
    return reading;
}
