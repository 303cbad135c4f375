#pragma once

#include <string>

// The short, lower-case reason a Winsock or name-lookup error code gives
// the rotator's status, worded as the Linux program words it.
std::string SocketErrorText(int code);
