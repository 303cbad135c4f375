#pragma once

#include <string>
#include <string_view>

// The DDE service name of a program: its executable's file name without the
// directory, cut before the first ".".
std::string DdeServiceName(std::string_view executablePath);

// The session-bus name that clients address: "dde." and the service name as
// one element of a bus name. Characters a bus name cannot hold become "_",
// an element that would be empty or begin with a digit gets a leading "_",
// and the whole stays within the bus's 255 characters.
std::string DdeBusName(std::string_view serviceName);
