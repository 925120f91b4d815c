// The transformer calculation at the mains frequency it is given, the standard wire table and the
// top-right indicator.
#pragma once

#include <array>

#include "design/design.h"

namespace trasfo::calc {

// The wire of one winding.
struct Wire {
    float section = 0;    // mm2 of copper
    float bare = 0;       // mm, a standard size
    float enamelled = 0;  // mm
    float fill_term = 0;  // enamelled diameter squared times the turns, mm2
};

// Every figure of the last calculation. A figure that cannot be computed (a zero divisor, an
// overflow) is NaN or an infinity; it is shown as dashes.
struct Results {
    std::array<float, design::secondary_count> winding_power{};
    float delivered_power = 0;
    float efficiency_factor = 0;
    float consumed_power = 0;
    float consumption_margin = 0;
    float core_section = 0;
    float turns_per_volt = 0;
    float primary_turns = 0;
    float transfer_factor = 0;
    float secondary_turns_per_volt = 0;
    std::array<float, design::secondary_count> secondary_turns{};
    float primary_current = 0;
    Wire primary_wire;
    std::array<Wire, design::secondary_count> secondary_wires{};
    float wire_only_fill = 0;
    float expected_fill = 0;
    float indicator_value = 0;
    float mains_hz = 0;  // the frequency the figures are for
};

// The mains the program designs for: 50 Hz, as everywhere in Italy.
inline constexpr float italian_mains_hz = 50.0f;

struct WireSize {
    float bare = 0;       // mm
    float enamelled = 0;  // mm
};

// The standard wire for a computed bare diameter: the smallest standard size not thinner than
// it (the largest size above 2.50 mm). 0 and 0 for a diameter of 0; dashes-worthy NaN for a
// diameter that is not a finite number.
WireSize wire_lookup(float computed_bare_diameter);

// The primary's wire for a current, by the primary's own rule: 2 A/mm2 and the standard size
// for the diameter of that section.
Wire primary_wire_for(float current);

// The figure shown at the top right for a consumed power.
float indicator_value(float consumed_power);

// Every figure of the design, from the design, the active setup parameters and the mains
// frequency alone.
Results calculate(const design::Design& design, const design::SetupParameters& active,
                  float mains_hz);

}  // namespace trasfo::calc
