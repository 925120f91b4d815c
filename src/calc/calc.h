// The transformer calculation at 50 Hz, the standard wire table and the top-right indicator.
#pragma once

#include "app/state.h"

namespace trasfo::calc {

struct WireSize {
    float bare = 0;       // mm
    float enamelled = 0;  // mm
};

// The standard wire for a computed bare diameter: the smallest standard size not thinner than
// it (the largest size above 2.50 mm). 0 and 0 for a diameter of 0; dashes-worthy NaN for a
// diameter that is not a finite number.
WireSize wire_lookup(float computed_bare_diameter);

// The figure shown at the top right for a consumed power.
float indicator_value(float consumed_power);

// Every figure of the design, from the design and the active setup parameters alone.
app::Results calculate(const design::Design& design, const design::SetupParameters& active);

// Writes the results onto the main form, in the order, places, formats and colours of the
// form, the indicator included; leaves bright white on blue.
void show_results(console::Console& console, const design::Design& design,
                  const app::Results& results);

// The calculation of one pass: computes into app.results and shows them.
void design_calculation(app::Application& app);

}  // namespace trasfo::calc
