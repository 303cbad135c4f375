#pragma once

#include <string>
#include <vector>

#include "receiver_answer.h"

// The service panel's text for a receiver's answer, for example
// "Receiver: 183 aircraft, 41 in the box, newest 0.4 s old".
std::string ReceiverPanelText(const ReceiverReading& reading);

// The panel's text before the first poll.
inline constexpr const char* kReceiverNotAskedYet = "Receiver: not asked yet";

// The panel's text when the fetch brought nothing back.
inline constexpr const char* kReceiverNoAnswer = "Receiver: no answer";

// The lines that say in the raw-data list what was not listed and why, in
// the form of " -- Connection Error! --"; none for a clean answer.
std::vector<std::string> ReceiverNotes(const ReceiverReading& reading);
