#pragma once

#include <rapidjson/document.h>

#include <string_view>

// Parses the whole text into `document`: false unless it is one JSON value,
// with nothing but blanks after it and arrays and objects nested at most
// 1024 deep. A UTF-8 byte order mark in front is skipped; strings must be
// valid UTF-8.
bool ParseJsonDocument(std::string_view text, rapidjson::Document& document);

// The same, with the document's strings decoded within `text` itself rather
// than copied: for a secret, whose one copy the caller then wipes. The
// document's strings are valid as long as `text` is unchanged.
bool ParseJsonDocumentInPlace(std::string& text, rapidjson::Document& document);

// The object's member of that name, the last where the name is repeated;
// null when there is none or `object` is no object.
const rapidjson::Value* JsonMember(const rapidjson::Value& object, std::string_view name);

// The value's string, bytes as they are; empty when it is no string.
std::string_view JsonText(const rapidjson::Value* value);
