// The current that flows in the primary at full load, and what it costs in the primary's copper.
#pragma once

namespace trasfo::workshop {

// What the primary has to supply and what it is wound with.
struct PrimaryDuty {
    float delivered_w;  // the secondaries' volts times amperes
    float secondaries_copper_w;
    float iron_w;
    float volts;            // the form's primary voltage
    float resistance_warm;  // ohm at 70 degrees C, of the sections up to the tap in use
};

struct PrimaryLoad {
    float current = 0;  // A
    float drop_v = 0;
    float copper_loss_w = 0;
};

// The active current: what is delivered and lost in the secondaries and the iron, over the
// primary's voltage, then once more with the primary's own copper loss at that current added.
// The magnetising current is left out, and so are the extra watts of the design, which never
// flow. NaN figures when the voltage is not above zero or a figure is not a number.
PrimaryLoad primary_load(const PrimaryDuty& duty);

}  // namespace trasfo::workshop
