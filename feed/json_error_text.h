#pragma once

#include <rapidjson/error/error.h>

#include <string>
#include <string_view>

// Why `text` is no JSON, for the raw list: the parser's error at `offset`,
// told as a person reading the file would put it.
std::string JsonErrorText(rapidjson::ParseErrorCode code, std::size_t offset, std::string_view text);
