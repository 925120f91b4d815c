// The primary's flowing current.
#include "workshop/primary_load.h"

#include <cmath>
#include <limits>

namespace trasfo::workshop {

PrimaryLoad primary_load(const PrimaryDuty& duty) {
    const float supplied = duty.delivered_w + duty.secondaries_copper_w + duty.iron_w;
    if (!(duty.volts > 0) || !std::isfinite(supplied) || !std::isfinite(duty.resistance_warm)) {
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan};
    }
    const float first = supplied / duty.volts;
    const float current = (supplied + first * first * duty.resistance_warm) / duty.volts;
    return {current, current * duty.resistance_warm, current * current * duty.resistance_warm};
}

}  // namespace trasfo::workshop
