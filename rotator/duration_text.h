#pragma once

#include <string>

// "5 s", or "0.8 s" for a wait that is not whole seconds.
std::string DurationText(int milliseconds);
