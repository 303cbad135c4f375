#pragma once

#include <optional>

#include "emitter_category.h"

// The radar cross-section of an aircraft of this size class, dBsm; empty
// when the class says nothing of its size (the budget then uses RcsDbsm).
std::optional<double> CrossSectionDbsm(EmitterCategory category);
