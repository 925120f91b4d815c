// The workshop's verdicts in words and figures: whether the windings fit the window, what the
// stack and the automatic pick come to, and the flux density in a core smaller than the design.
#pragma once

#include <string>
#include <string_view>

namespace trasfo::workshop {

// The fit: the build times the allowance for the bulge of hand winding against the usable width.
enum class FitBand { fits, at_the_limit, does_not_fit, unknown };

// Above this share of the usable width a fit is at the limit; above all of it there is none.
inline constexpr int comfortable_fill_percent = 95;

struct FitReading {
    FitBand band = FitBand::unknown;
    int fill_tenths = 0;         // of a per cent, rounded up: over the edge never reads 100.0
    int build_hundredths = 0;    // of a millimetre, each of the three rounded half up
    int allowed_hundredths = 0;  // the usable width over the allowance
    int usable_hundredths = 0;
};

// Decided in whole micrometres: the build times 115 against the usable width times 100 (and
// times 95 for the comfortable band). Unknown when there is no usable width.
FitReading read_fit(int build_um, int usable_width_um);

// "ci sta", "ci sta, al limite", "non ci sta", "----".
std::string_view band_text(FitBand band);

// A whole number of hundredths or tenths as decimal text: 1500 and 2 give "15.00".
std::string decimal_text(long long scaled, int decimals);

// The stack a design needs on a lamination, in whole mm, or beyond the longest stack made.
std::string needed_stack_text(int needed_stack_mm);
inline constexpr std::string_view beyond_longest_stack_text = "oltre 400 mm";

// When no lamination carries the design's section with a stack at most twice its tongue.
inline constexpr std::string_view no_lamination_text =
    "nessun lamierino adatto: pacco oltre 2 volte la colonna";

// The flux density the form's turns give in the core in hand: the form's flux density times the
// design's net section over the core's. Above the form's by more than 2 % the core is smaller
// than the design.
struct InHandFlux {
    float gauss = 0;
    bool core_smaller = false;
};
InHandFlux in_hand_flux_density(float form_gauss, float design_net_cm2, float core_net_cm2);
inline constexpr int flux_tolerance_percent = 2;
inline constexpr std::string_view core_smaller_text = "nucleo più piccolo del progetto";

}  // namespace trasfo::workshop
