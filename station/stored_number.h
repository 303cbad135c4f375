#pragma once

#include "bounded_text.h"

// A number as the settings file stores it: FormatFixed with 4 decimals, cut
// to 10 characters, which only drops decimals while the part before the
// point fits in 10. A number whose part before the point is longer would be
// cut to a value many times smaller; it is stored in the exponent form that
// ParseReal reads ("1.23457E10"), with as many digits as fit.
using StoredNumber = BoundedText<10>;

StoredNumber StoredNumberText(double value, int width);
