#pragma once

#include <string>

#include "aim_rules.h"

// "123.4° / 5.2°" in UTF-8, one decimal, whatever the process locale says.
std::string AngleText(const Aim& aim);
