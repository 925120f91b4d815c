// The workshop's verdicts, decided in integers where a figure at the edge must read the same
// everywhere.
#include "workshop/verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

constexpr long long per_cent = 100;

// a / b rounded half up, for a, b > 0.
long long rounded(long long a, long long b) {
    return (2 * a + b) / (2 * b);
}

}  // namespace

FitReading read_fit(int build_um, int usable_width_um) {
    if (usable_width_um <= 0 || build_um < 0) {
        return {};
    }
    const long long build = build_um, usable = usable_width_um;
    const long long taken = build * allowance_percent;
    FitReading r;
    r.band = taken <= usable * comfortable_fill_percent ? FitBand::fits
             : taken <= usable * per_cent               ? FitBand::at_the_limit
                                                        : FitBand::does_not_fit;
    const long long tenths = (taken * 10 + usable - 1) / usable;
    r.fill_tenths = static_cast<int>(std::min<long long>(tenths, std::numeric_limits<int>::max()));
    r.build_hundredths = static_cast<int>(rounded(build, 10));
    r.allowed_hundredths = static_cast<int>(rounded(usable * per_cent, allowance_percent * 10));
    r.usable_hundredths = static_cast<int>(rounded(usable, 10));
    return r;
}

std::string_view band_text(FitBand band) {
    switch (band) {
        case FitBand::fits:
            return "ci sta";
        case FitBand::at_the_limit:
            return "ci sta, al limite";
        case FitBand::does_not_fit:
            return "non ci sta";
        case FitBand::unknown:
            break;
    }
    return "----";
}

std::string decimal_text(long long scaled, int decimals) {
    long long unit = 1;
    for (int i = 0; i < decimals; ++i) {
        unit *= 10;
    }
    const long long magnitude = std::llabs(scaled);
    std::string text = (scaled < 0 ? "-" : "") + std::to_string(magnitude / unit);
    if (decimals > 0) {
        const std::string fraction = std::to_string(magnitude % unit);
        text += '.';
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return text;
}

std::string needed_stack_text(int needed_stack_mm) {
    return needed_stack_mm > longest_stack_mm ? std::string(beyond_longest_stack_text)
                                              : std::to_string(needed_stack_mm) + " mm";
}

InHandFlux in_hand_flux_density(float form_gauss, float design_net_cm2, float core_net_cm2) {
    const double form = form_gauss, design = design_net_cm2, core = core_net_cm2;
    if (!(core > 0) || !(design > 0) || !std::isfinite(form)) {
        return {std::numeric_limits<float>::quiet_NaN(), false};
    }
    return {static_cast<float>(form * design / core),
            design * per_cent > core * (per_cent + flux_tolerance_percent)};
}

}  // namespace trasfo::workshop
