#include "json_error_text.h"

std::string JsonErrorText(rapidjson::ParseErrorCode code, std::size_t offset, std::string_view text)
{
    using namespace rapidjson;
    // The words the raw list has always shown for these faults.
    const bool atEnd = offset >= text.size();
    const char at = atEnd ? '\0' : text[offset];
    switch (code) {
    case kParseErrorDocumentEmpty:
        return "Empty: no JSON found";
    case kParseErrorStringMissQuotationMark:
        return "A string is opened, but never closed.";
    case kParseErrorStringInvalidEncoding:
        return "The input is not valid UTF-8";
    case kParseErrorStringEscapeInvalid:
        // The parser says so of a line break or tab inside a string too.
        if (static_cast<unsigned char>(at) < 0x20)
            return "Within strings, some characters must be escaped, we found unescaped characters";
        return "Problem while parsing a string";
    case kParseErrorStringUnicodeEscapeInvalidHex:
    case kParseErrorStringUnicodeSurrogateInvalid:
        return "Problem while parsing a string";
    default:
        break;
    }
    // A file read while it was being written ends inside an object or array.
    if (atEnd)
        return "JSON document ended early in the middle of an object or array.";
    switch (code) {
    case kParseErrorNumberTooBig:
    case kParseErrorNumberMissFraction:
    case kParseErrorNumberMissExponent:
        return "Problem while parsing a number";
    default:
        break;
    }
    return "The JSON document has an improper structure: missing or superfluous commas, braces, missing keys, "
           "etc.";
}
