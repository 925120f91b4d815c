// The workshop's arithmetic: the core from the design's section, the windings layer by layer in
// the core's window, their wire, weights, resistances, drops and losses. Builds are summed in
// whole micrometres, so that a build at the window's very edge gets the same verdict anywhere.
#include <cmath>
#include <limits>
#include <numbers>

#include "calc/calc.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

constexpr int um_per_mm = 1000;
constexpr int bobbin_wall_um = 1000;
constexpr int interlayer_paper_um = 50;
constexpr int insulation_after_winding_um = 200;
constexpr long long longest_build_um = 10'000'000;
// The allowance for the bulge of hand winding, as a ratio of hundredths.
constexpr int allowance_hundredths = 115;
constexpr float lead_allowance = 1.05f;
constexpr float copper_density = 8.89f;                     // g/cm3
constexpr float iron_density = 7.65f;                       // g/cm3
constexpr float copper_resistivity = 0.017241f;             // ohm mm2/m at 20 degrees C
constexpr float copper_temperature_coefficient = 0.00393f;  // per degree C
constexpr float warm_rise = 50.0f;                          // from 20 to 70 degrees C
constexpr float pi = std::numbers::pi_v<float>;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

float mm(int um) {
    return static_cast<float>(um) / um_per_mm;
}

int to_um(float millimetres) {
    return static_cast<int>(std::lround(millimetres * um_per_mm));
}

float stacking_factor(int hundredths) {
    return static_cast<float>(hundredths) / 100.0f;
}

int tongue_um(const Lamination& lamination) {
    return 2 * lamination.module_um;
}

// The primary's turns to the nearest whole turn, halves up; a secondary's rounded up, so that it
// never gives less than its voltage. NaN when the design gives no turns.
float whole_turns(float turns, bool primary) {
    if (!std::isfinite(turns) || turns < 0 || turns > 1e7f) {
        return nan;
    }
    return primary ? std::floor(turns + 0.5f) : std::ceil(turns);
}

Winding winding_of(const Design& design, const Results& results, int secondary) {
    Winding w;
    w.secondary = secondary;
    if (secondary == 0) {
        w.voltage = design.value(design::primary_voltage_field);
        w.current = results.primary_current;
        w.turns = whole_turns(results.primary_turns, true);
        w.bare = results.primary_wire.bare;
        w.enamelled = results.primary_wire.enamelled;
    } else {
        const auto index = static_cast<std::size_t>(secondary - 1);
        w.voltage = design.value(Design::voltage_field(secondary));
        w.current = design.value(Design::current_field(secondary));
        w.turns = whole_turns(results.secondary_turns[index], false);
        w.bare = results.secondary_wires[index].bare;
        w.enamelled = results.secondary_wires[index].enamelled;
    }
    w.has_wire = w.current > 0 && w.enamelled > 0 && std::isfinite(w.enamelled);
    return w;
}

// Turns per layer, layers and build; false when the winding cannot be laid in this window.
bool lay_out(Winding& w, int window_height_um) {
    if (!std::isfinite(w.turns)) {
        return false;
    }
    const int diameter_um = to_um(w.enamelled);
    w.turns_per_layer = std::max(0, window_height_um - 2 * bobbin_wall_um) / diameter_um;
    if (w.turns_per_layer == 0) {
        return false;
    }
    const int turns = static_cast<int>(w.turns);
    const int layers = (turns + w.turns_per_layer - 1) / w.turns_per_layer;
    const long long build_um = layers == 0
                                   ? 0
                                   : static_cast<long long>(layers) * diameter_um +
                                         static_cast<long long>(layers - 1) * interlayer_paper_um +
                                         insulation_after_winding_um;
    if (build_um > longest_build_um) {
        return false;  // far beyond any window
    }
    w.layers = layers;
    w.build_um = static_cast<int>(build_um);
    return true;
}

void wire_figures(Winding& w, float tongue_mm, float stack_mm, int inner_builds_um) {
    const float radius_mm = mm(bobbin_wall_um + inner_builds_um) + mm(w.build_um) / 2.0f;
    w.mean_turn_mm = 2.0f * (tongue_mm + stack_mm) + 2.0f * pi * radius_mm;
    w.length_m = w.turns * w.mean_turn_mm / 1000.0f;
    w.length_to_buy_m = w.length_m * lead_allowance;
    const float bare_section_mm2 = pi / 4.0f * w.bare * w.bare;
    // metres times mm2 are cm3: 1 m x 1 mm2 = 1000 mm3.
    w.copper_g = w.length_m * bare_section_mm2 * copper_density;
    w.resistance_cold = copper_resistivity * w.length_m / bare_section_mm2;
    w.resistance_warm = w.resistance_cold * (1.0f + copper_temperature_coefficient * warm_rise);
    w.drop_v = w.current * w.resistance_warm;
    w.copper_loss_w = w.current * w.current * w.resistance_warm;
}

void no_figures(Winding& w) {
    w.mean_turn_mm = w.length_m = w.length_to_buy_m = w.copper_g = nan;
    w.resistance_cold = w.resistance_warm = w.drop_v = w.copper_loss_w = nan;
}

// Each secondary at no load and at full load, its own drop and the primary's referred to it.
void voltages(Figures& f) {
    const Winding& primary = f.windings[0];
    for (Winding& w : std::span(f.windings).first(static_cast<std::size_t>(f.winding_count))) {
        if (w.secondary == 0) {
            continue;
        }
        const float ratio = w.turns / primary.turns;
        w.no_load_v = primary.voltage * ratio;
        const float own_drop = w.has_wire ? w.drop_v : 0.0f;
        const float primary_drop = primary.has_wire ? primary.drop_v : 0.0f;
        w.full_load_v = w.no_load_v - own_drop - primary_drop * ratio;
        w.regulation_percent = (w.full_load_v - w.voltage) / w.voltage * 100.0f;
    }
}

void add_wire_to_buy(Figures& f, const Winding& w) {
    for (WireToBuy& wire : std::span(f.wire).first(static_cast<std::size_t>(f.wire_count))) {
        if (wire.bare == w.bare) {
            wire.metres += w.length_to_buy_m;
            wire.grams += w.copper_g;
            return;
        }
    }
    f.wire[static_cast<std::size_t>(f.wire_count++)] = {w.bare, w.length_to_buy_m, w.copper_g};
}

CoreFigures core_figures(const Design& design, const Results& results, const CoreChoice& core) {
    const Lamination& lamination = lamination_at(core.lamination);
    CoreFigures c;
    c.lamination = &lamination;
    c.stack_mm = core.stack_mm;
    c.thickness_um = thicknesses_um[static_cast<std::size_t>(core.thickness)];
    c.stacking_factor = stacking_factor(core.stacking);
    c.tongue_mm = mm(tongue_um(lamination));
    c.window_width_mm = mm(lamination.module_um);
    c.window_height_mm = mm(3 * lamination.module_um);
    c.gross_section_cm2 = results.core_section / c.stacking_factor;
    c.needed_stack_mm = needed_stack_mm(results, lamination, core.stacking);
    if (core.stack_mm <= 0) {
        c.net_section_cm2 = c.iron_g = c.iron_loss_w = nan;
        return c;
    }
    c.net_section_cm2 =
        c.tongue_mm * static_cast<float>(core.stack_mm) * c.stacking_factor / 100.0f;
    // The plates with their coating fill the stack: stack x factor / thickness, rounded up.
    const int filled_um = core.stack_mm * 10 * core.stacking;
    c.lamination_count = (filled_um + c.thickness_um - 1) / c.thickness_um;
    const float module_cm = static_cast<float>(lamination.module_um) / 10000.0f;
    const float stack_cm = static_cast<float>(core.stack_mm) / 10.0f;
    c.iron_g = 24.0f * module_cm * module_cm * stack_cm * c.stacking_factor * iron_density;
    c.iron_loss_w =
        c.iron_g / 1000.0f * specific_iron_loss(design.value(design::flux_density_field));
    return c;
}

}  // namespace

int needed_stack_mm(const Results& results, const Lamination& lamination, int stacking) {
    const float gross_mm2 = results.core_section / stacking_factor(stacking) * 100.0f;
    const float stack = std::ceil(gross_mm2 / mm(tongue_um(lamination)));
    if (!std::isfinite(stack) || stack < 1 || stack > static_cast<float>(longest_stack_mm)) {
        return std::isfinite(stack) && stack > static_cast<float>(longest_stack_mm)
                   ? longest_stack_mm
                   : 0;
    }
    return static_cast<int>(stack);
}

Verdict fit_verdict(int total_build_um, int usable_width_um) {
    const long long allowed = static_cast<long long>(usable_width_um) * 100;
    const long long taken = static_cast<long long>(total_build_um) * allowance_hundredths;
    return taken <= allowed ? Verdict::fits : Verdict::does_not_fit;
}

Figures workshop_figures(const Design& design, const Results& results, const CoreChoice& core) {
    Figures f;
    f.core = core_figures(design, results, core);
    const Lamination& lamination = *f.core.lamination;
    const int window_height_um = 3 * lamination.module_um;
    f.usable_width_um = lamination.module_um - bobbin_wall_um;

    bool all_laid = core.stack_mm > 0;
    bool every_turn_known = true;
    int inner_builds_um = 0;
    for (int secondary : winding_order) {
        Winding w = winding_of(design, results, secondary);
        if (secondary != 0 && !(w.voltage > 0)) {
            continue;  // a secondary without a voltage is not wound
        }
        if (w.has_wire) {
            every_turn_known = every_turn_known && std::isfinite(w.turns);
            if (lay_out(w, window_height_um) && core.stack_mm > 0) {
                wire_figures(w, f.core.tongue_mm, static_cast<float>(core.stack_mm),
                             inner_builds_um);
                inner_builds_um += w.build_um;
                add_wire_to_buy(f, w);
                f.copper_loss_w += w.copper_loss_w;
            } else {
                all_laid = false;
                no_figures(w);
            }
        } else {
            no_figures(w);
        }
        f.windings[static_cast<std::size_t>(f.winding_count++)] = w;
    }
    voltages(f);

    f.total_build_um = inner_builds_um;
    f.fill_percent = static_cast<float>(f.total_build_um) * 1.15f /
                     static_cast<float>(f.usable_width_um) * 100.0f;
    f.iron_loss_w = f.core.iron_loss_w;
    if (!every_turn_known || core.stack_mm <= 0) {
        f.verdict = Verdict::unknown;
        f.fill_percent = f.copper_loss_w = nan;
    } else {
        f.verdict =
            all_laid ? fit_verdict(f.total_build_um, f.usable_width_um) : Verdict::does_not_fit;
    }
    return f;
}

CoreChoice automatic_pick(const Design& design, const Results& results, const CoreChoice& core) {
    CoreChoice pick = core;
    const auto count = static_cast<int>(laminations().size());
    for (int i = 0; i < count; ++i) {
        const Lamination& lamination = lamination_at(i);
        pick.lamination = i;
        pick.stack_mm = needed_stack_mm(results, lamination, core.stacking);
        const bool stack_in_proportion = pick.stack_mm * um_per_mm <= 2 * tongue_um(lamination);
        if (pick.stack_mm > 0 && stack_in_proportion &&
            workshop_figures(design, results, pick).verdict == Verdict::fits) {
            return pick;
        }
    }
    return pick;  // the largest, with its verdict
}

ExtraWatts extra_watts_for_core(const Design& design, const SetupParameters& active,
                                const CoreChoice& core) {
    const Lamination& lamination = lamination_at(core.lamination);
    const float target = mm(tongue_um(lamination)) * static_cast<float>(core.stack_mm) *
                         stacking_factor(core.stacking) / 100.0f;
    Design trial;  // the values alone: the name is not copied
    trial.values = design.values;
    const auto results_with = [&](float watts) {
        trial.extra_watts = watts;
        return calc::calculate(trial, active);
    };
    const Results bare = results_with(0);
    if (core.stack_mm <= 0 || !std::isfinite(bare.core_section) || !std::isfinite(target)) {
        return {ExtraWattsOutcome::no_section, 0};
    }
    // A core exactly as large as the design needs takes no extra watts: that is a setting of 0,
    // not a core too small.
    if (bare.core_section > target) {
        return {ExtraWattsOutcome::core_too_small, 0};
    }
    // The section is the square root of the consumed power times the section index: the watts
    // that give the target, then the multiples of 0.5 W from just below them, each checked by
    // the calculation itself.
    const float root = target / active.section_index;
    const float estimate = root * root / bare.efficiency_factor - bare.delivered_power;
    if (!(active.section_index > 0) || !(bare.efficiency_factor > 0) || !std::isfinite(estimate) ||
        estimate > 1e7f) {
        return {ExtraWattsOutcome::no_section, 0};
    }
    constexpr int search_steps = 8;
    const int first = std::max(
        0, static_cast<int>(std::ceil(std::max(estimate, 0.0f) * 2.0f)) - search_steps / 2);
    for (int halves = first; halves <= first + search_steps; ++halves) {
        const float watts = static_cast<float>(halves) * 0.5f;
        if (results_with(watts).core_section >= target) {
            return {ExtraWattsOutcome::set, watts};
        }
    }
    return {ExtraWattsOutcome::no_section, 0};
}

}  // namespace trasfo::workshop
