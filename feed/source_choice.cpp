#include "source_choice.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "curl_address.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Stops at the first top-level key that tells the source; whatever comes
// after it is not looked at.
class TopLevelKeys : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TopLevelKeys> {
public:
    // Anything but an object at the top ends the walk at once.
    bool Default() { return depth_ > 0; }
    bool StartObject() { return Open(); }
    bool StartArray() { return depth_ > 0 && Open(); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string_view key(text, length);
        if (depth_ == 1 && key == "aircraft")
            source = FeedSource::Receiver;
        else if (depth_ == 1 && key == "states")
            source = FeedSource::OpenSky;
        return !source;
    }

    std::optional<FeedSource> source;

private:
    bool Open()
    {
        ++depth_;
        return true;
    }
    bool Close()
    {
        --depth_;
        return true;
    }

    int depth_ = 0;
};

} // namespace

FeedSource SourceOfAddress(std::string_view written)
{
    // Judged without a user name and password: a "#" or "?" in one must
    // not cut the path short.
    // A refused address is judged by what follows its masked password.
    const CurlAddress split = SplitCurlAddress(written);
    const std::string without = split.problem.empty() ? split.url : MaskedAddress(written);
    const std::string_view address = without;
    if (StartsWithNoCase(address, "file://"))
        return FeedSource::Receiver;
    // Without a scheme curl reads a host's address with http.
    const bool hostWithoutScheme =
        address.find("://") == std::string_view::npos && !address.empty() && address.front() != '/';
    if (!hostWithoutScheme && !StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://"))
        return FeedSource::OpenSky;
    const std::string_view path = address.substr(0, address.find_first_of("?#"));
    return EndsWithNoCase(path, "/aircraft.json") ? FeedSource::Receiver : FeedSource::OpenSky;
}

FeedSource SourceOfAnswer(const std::string& answer, FeedSource byAddress)
{
    // Only the top level's keys are looked at; the values are skipped.
    // A stream with an end: the parser's 16-byte reads stay inside the text.
    rapidjson::MemoryStream stream(answer.data(), answer.size());
    TopLevelKeys keys;
    rapidjson::Reader parser;
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                                rapidjson::kParseNumbersAsStringsFlag;
    parser.Parse<kFlags>(stream, keys);
    return keys.source.value_or(byAddress);
}
