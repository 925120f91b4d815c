// A core measured at the bench: its four dimensions as the user types them in, their sensible
// ranges, and the area of its E and I plates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trasfo::workshop {

// The dimensions in the order they are asked for, in micrometres.
enum class CoreDimension : std::uint8_t { tongue, window_width, window_height, stack };

struct MeasuredCore {
    int tongue_um = 0;
    int window_width_um = 0;
    int window_height_um = 0;
    int stack_um = 0;
    int& operator[](CoreDimension d);
    int operator[](CoreDimension d) const;
    friend bool operator==(const MeasuredCore&, const MeasuredCore&) = default;
};

// How a dimension is asked for and what it may be.
struct DimensionRule {
    CoreDimension dimension;
    std::string_view prompt;  // "Larghezza della colonna"
    int lowest_mm;
    int highest_mm;
};
// In the order they are asked for.
std::span<const DimensionRule> dimension_rules();

// What a typed answer gives.
struct TypedDimension {
    enum Outcome { kept, taken, out_of_range, not_a_number } outcome = kept;
    int um = 0;  // the value shown when kept, the value typed when taken
};

// A typed value in millimetres, with a point or a comma before the decimals and spaces around
// it; the micrometres are rounded half up from what follows them. An empty text keeps the value
// shown, which is not checked again; with no value shown it is out of range. A value outside the
// rule's range, ends included, is refused.
TypedDimension typed_dimension(std::string_view typed, const DimensionRule& rule, int shown_um);

// Millimetres without trailing zeros: "28", "28.5", "31.75".
std::string millimetre_text(int um);
// The prompt on the entry row, with the value that Enter alone keeps: "Larghezza della colonna
// in mm [28]: "; without brackets when no value is shown.
std::string dimension_prompt(const DimensionRule& rule, int shown_um);
// Why a value was refused: "Larghezza della colonna: da 5 a 100 mm".
std::string range_refusal(const DimensionRule& rule);

// The area of an E and an I together, in square micrometres, taking the outer legs and the
// yokes as half the tongue: (2 tongue + 2 window width) x (window height + tongue) - 2 window
// width x window height.
long long ei_area_um2(int tongue_um, int window_width_um, int window_height_um);

}  // namespace trasfo::workshop
