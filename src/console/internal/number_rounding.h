// How number text rounds a float (private to the console, and to the checks of its two
// routes): the digits of the magnitude rounded to some significant digits or to some decimal
// places, halves rounding up. The integer route is quick and decides where 64-bit results and
// 128-bit arithmetic suffice, the double route quicker still for the common figures;
// the exact decimal expansion decides always, and the routes must agree wherever the quick ones
// decide.
#pragma once

#include <optional>
#include <string>

#include "console/number_text.h"

namespace trasfo::console::rounding {

// A non-negative number 0.d1d2d3... x 10^point; the digits have no leading and no trailing
// zeros, and zero has none.
struct Digits {
    std::string digits;
    int point = 0;
    friend bool operator==(const Digits&, const Digits&) = default;
};

// A finite, non-negative magnitude rounded to `count` significant digits (1 or more).
std::optional<Digits> integer_significant(float magnitude, int count);
Digits exact_significant(float magnitude, int count);

// A finite, non-negative magnitude rounded to `places` decimal places (0 or more).
std::optional<Digits> integer_places(float magnitude, int places);
// The same in double precision, as the quick route rounds: places up to 9, magnitudes times
// 10^places below 2^53.
std::optional<Digits> double_places(float magnitude, int places);
Digits exact_places(float magnitude, int places);

// A number in a numeric field by the quick route, where it decides, and by the digits of its
// rounding, which always decides: the two texts must be the same.
std::optional<std::string> quick_field_text(float value, const NumericField& field);
std::string field_text_by_digits(float value, const NumericField& field);

}  // namespace trasfo::console::rounding
