#pragma once

#include <string>

#include "aim_rules.h"
#include "rotator_address.h"
#include "rotator_settings.h"

// What the rotator settings mean. A setting that cannot be used keeps the
// rotator still, with the reason, rather than steering by a guess.
struct RotatorOptions {
    bool enabled = false; // an address is set
    RotatorAddress address;
    AimLimits limits;
    std::string error; // empty when every setting is usable

    bool ok() const { return error.empty(); }
};

RotatorOptions ReadRotatorOptions(const RotatorSettings& settings);

// The text a number setting is written with: as short as it reads back.
std::string SettingNumberText(double value);
