#include "source_choice.h"

#include "curl_address.h"
#include "padded_json.h"

#include <algorithm>
#include <cctype>
#include <string>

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

} // namespace

FeedSource SourceOfAddress(std::string_view written)
{
    // Judged without a user name and password: a "#" or "?" in one must
    // not cut the path short.
    const std::string without = SplitCurlAddress(written).url;
    const std::string_view address = without;
    if (StartsWithNoCase(address, "file://"))
        return FeedSource::Receiver;
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://"))
        return FeedSource::OpenSky;
    const std::string_view path = address.substr(0, address.find_first_of("?#"));
    return EndsWithNoCase(path, "/aircraft.json") ? FeedSource::Receiver : FeedSource::OpenSky;
}

FeedSource SourceOfAnswer(const std::string& answer, FeedSource byAddress)
{
    // Only the top level's keys are looked at; the values are skipped.
    const PaddedJson json(answer);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    simdjson::ondemand::object top;
    if (parser.iterate(json.view()).get(doc) || doc.get_object().get(top))
        return byAddress;
    for (auto field : top) {
        std::string_view key;
        if (field.unescaped_key().get(key))
            return byAddress;
        if (key == "aircraft")
            return FeedSource::Receiver;
        if (key == "states")
            return FeedSource::OpenSky;
    }
    return byAddress;
}
