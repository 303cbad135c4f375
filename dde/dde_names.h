#pragma once

#include <cstdint>
#include <string_view>

// What DDE clients on the session bus address. Every name here is relied on
// by programs written elsewhere.
inline constexpr const char* kDdeTopicPath = "/VOK_DATA";
inline constexpr const char* kDdeInterface = "dde.Conversation";
inline constexpr const char* kDdeItemName = "VOK_SERVER";
inline constexpr std::uint32_t kDdeCfText = 1;
inline constexpr const char* kDdeNotProcessed = "dde.Error.NotProcessed";

// A DDE topic is named without regard to letter case, so every spelling of
// the topic's one path element reaches it: /VOK_DATA, /vok_data, /Vok_Data.
bool IsDdeTopicPath(std::string_view path);
