#include "json_document.h"

#include <rapidjson/memorystream.h>

#include "wiped_text.h"

namespace {

// Arrays and objects nested deeper than this are refused, as Qt's reader
// did before; the parser itself sets no bound.
constexpr int kDeepest = 1024;

bool NestedWithinBound(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kDeepest)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

// Without recursion, so that deep nesting cannot run the stack out. Not to
// RapidJSON 1.1.0's full precision, which is undefined for a zero with many
// digits ("0e40"); whole seconds are all these texts carry.
constexpr unsigned kParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseValidateEncodingFlag;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool ParseJsonDocument(std::string_view text, rapidjson::Document& document)
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    // A stream with an end, so that a zero byte in the text is no end of it.
    rapidjson::MemoryStream stream(text.data(), text.size());
    document.ParseStream<kParseFlags>(stream);
    return !document.HasParseError() && text.find_first_not_of(" \t\r\n", stream.Tell()) == std::string_view::npos &&
           NestedWithinBound(text);
}

bool ParseJsonDocumentInPlace(std::string& text, rapidjson::Document& document)
{
    // RapidJSON skips blanks in aligned blocks of 16 bytes, reading past the
    // text's end within its last block: the buffer must reach that far. A
    // short one is moved, and its old bytes wiped: they may be a secret.
    constexpr std::size_t kSimdBlock = 16;
    if (text.capacity() < text.size() + kSimdBlock) {
        std::string padded;
        padded.reserve(text.size() + kSimdBlock);
        padded.assign(text);
        WipeText(text);
        text.swap(padded);
    }
    const std::size_t start = std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark
                                  ? kByteOrderMark.size()
                                  : 0;
    // The checks read the text as it came; parsing in place changes it. A
    // zero byte ends the parse there, and is no blank after the value.
    if (!NestedWithinBound(std::string_view(text).substr(start)))
        return false;
    rapidjson::InsituStringStream stream(text.data() + start);
    document.ParseStream<kParseFlags | rapidjson::kParseInsituFlag>(stream);
    return !document.HasParseError() &&
           std::string_view(text).find_first_not_of(" \t\r\n", start + stream.Tell()) == std::string_view::npos;
}

const rapidjson::Value* JsonMember(const rapidjson::Value& object, std::string_view name)
{
    if (!object.IsObject())
        return nullptr;
    const rapidjson::Value* found = nullptr;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        const rapidjson::Value& key = member->name;
        if (std::string_view(key.GetString(), key.GetStringLength()) == name)
            found = &member->value;
    }
    return found;
}

std::string_view JsonText(const rapidjson::Value* value)
{
    if (value == nullptr || !value->IsString())
        return {};
    return std::string_view(value->GetString(), value->GetStringLength());
}
