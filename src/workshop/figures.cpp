// The workshop's arithmetic: the core from the design's section, the windings layer by layer in
// the core's window, their wire, weights, resistances, drops and losses. Builds are summed in
// whole micrometres, so that a build at the window's very edge gets the same verdict anywhere.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <type_traits>

#include "calc/calc.h"
#include "workshop/core_shape.h"
#include "workshop/primary_load.h"
#include "workshop/verdict.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

constexpr int um_per_mm = 1000;
constexpr long long longest_build_um = 10'000'000;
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

// To whole micrometres, halves away from zero as std::lround rounds, without its library call:
// the float's micrometres plus or less a half are exact in double, and the conversion truncates.
// For finite values below 2^31 micrometres, as every wire's diameter is.
int to_um(float millimetres) {
    const double um = millimetres * um_per_mm;
    return static_cast<int>(um + (um < 0 ? -0.5 : 0.5));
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

void set_has_wire(Winding& w) {
    w.has_wire = w.current > 0 && w.enamelled > 0 && std::isfinite(w.enamelled);
}

Winding winding_of(const Design& design, const Results& results, Role role) {
    Winding w;
    w.role = role;
    const int secondary = secondary_of(role);
    if (role == Role::primary) {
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
    set_has_wire(w);
    return w;
}

using Plan = WindingPlan;

void add(Plan& plan, const Winding& w) {
    plan.windings[static_cast<std::size_t>(plan.count++)] = w;
}

// The sections of a tapped primary from the core outwards. Tap k has the whole turns of the
// turns per volt at its voltage; section k runs from tap k-1 to tap k and has the primary's
// wire for the watts consumed over tap k. With the mains across the tap at the form's voltage,
// the sections up to it carry the primary current and those above it none.
void plan_sections(Plan& plan, const Results& results, const TapSet& set, int form_tap) {
    float below = 0;
    const auto taps = set.taps();
    for (std::size_t k = 0; k < taps.size(); ++k) {
        Winding w;
        w.role = Role::primary_section;
        w.voltage = static_cast<float>(taps[k]);
        w.tap_turns = whole_turns(results.turns_per_volt * w.voltage, true);
        w.turns = w.tap_turns - below;
        below = w.tap_turns;
        w.rated_current = results.consumed_power / w.voltage;
        const calc::Wire wire = calc::primary_wire_for(w.rated_current);
        w.bare = wire.bare;
        w.enamelled = wire.enamelled;
        w.current = static_cast<int>(k) <= form_tap ? results.primary_current : 0.0f;
        w.has_wire = w.rated_current > 0 && w.enamelled > 0 && std::isfinite(w.enamelled);
        w.calculated_turns = w.turns;
        add(plan, w);
    }
}

// The paper between the layers, the end margins, and what is laid over each winding: a section
// followed by another is covered by its own paper, the next one starting a new layer; the
// primary by reinforced insulation and the screen; a rectifier's heater by reinforced
// insulation on both sides; any other winding by ordinary insulation, the last one too.
void insulate(Plan& plan, bool screen) {
    const auto windings = std::span(plan.windings).first(static_cast<std::size_t>(plan.count));
    for (std::size_t i = 0; i < windings.size(); ++i) {
        Winding& w = windings[i];
        const Winding* next = i + 1 < windings.size() ? &windings[i + 1] : nullptr;
        w.enamelled_um = std::isfinite(w.enamelled) ? to_um(w.enamelled) : 0;
        const int diameter_um = w.enamelled_um;
        w.paper_um = interlayer_paper_um(diameter_um);
        w.margin_um = diameter_um < end_margin_below_um ? end_margin_um : 0;
        const bool primary = is_primary(w.role);
        if (next && w.role == Role::primary_section && next->role == Role::primary_section) {
            w.after_um = w.paper_um;
        } else if (primary || w.heater || (next && next->heater)) {
            w.after_um = reinforced_sheets * insulation_sheet_um;
        } else {
            w.after_um = ordinary_sheets * insulation_sheet_um;
        }
        if (primary && w.after_um != w.paper_um) {
            w.screen_um = screen ? screen_build_um : 0;
        }
    }
}

Plan plan_windings(const Design& design, const Results& results, const WindingChoice& choice) {
    Plan plan;
    const bool joined = choice.joined_ht && join_refusal(design) == JoinRefusal::none;
    const TapSet* set = choice.tap_set > 0 && choice.tap_set <= static_cast<int>(tap_sets().size())
                            ? &tap_sets()[static_cast<std::size_t>(choice.tap_set - 1)]
                            : nullptr;
    const int form_tap = set ? tap_at(*set, design.value(design::primary_voltage_field)) : -1;
    const int heater = heater_winding(design, choice);
    for (Role role : winding_order) {
        if (role == Role::primary && form_tap >= 0) {
            plan_sections(plan, results, *set, form_tap);
            continue;
        }
        if (joined && role == Role::at5) {
            continue;
        }
        Winding w = winding_of(design, results, role);
        if (role != Role::primary && !(w.voltage > 0)) {
            continue;  // a secondary without a voltage is not wound
        }
        if (joined && role == Role::at4) {
            w.role = Role::joined_ht;
            w.turns *= 2;  // twice AT 4's whole turns, so that the tap is at half
        }
        w.heater = secondary_of(role) == heater && heater != no_heater;
        w.calculated_turns = w.turns;
        add(plan, w);
    }
    insulate(plan, choice.screen);
    return plan;
}

// Turns per layer, layers and build of a winding whose turns are known; false when it cannot be
// laid in this window. A layer holds 95 % of the turns that fill the height between the walls
// and the end margins.
bool lay_out(Winding& w, int window_height_um) {
    const int diameter_um = w.enamelled_um;
    const long long room_um = std::max(0, window_height_um - 2 * bobbin_wall_um - 2 * w.margin_um);
    w.turns_per_layer = static_cast<int>(lay_factor_percent * room_um / (100LL * diameter_um));
    if (w.turns_per_layer == 0) {
        return false;
    }
    const int turns = static_cast<int>(w.turns);
    const int layers = (turns + w.turns_per_layer - 1) / w.turns_per_layer;
    const long long build_um = layers == 0 ? 0
                                           : static_cast<long long>(layers) * diameter_um +
                                                 static_cast<long long>(layers - 1) * w.paper_um +
                                                 w.after_um + w.screen_um;
    if (build_um > longest_build_um) {
        return false;  // far beyond any window
    }
    w.layers = layers;
    w.last_layer_turns = layers == 0 ? 0 : turns - (layers - 1) * w.turns_per_layer;
    w.build_um = static_cast<int>(build_um);
    return true;
}

struct Copper {
    float section_mm2;
    float resistance_cold, resistance_warm;
};
Copper copper_of(float bare_mm, float length_m) {
    const float section = pi / 4.0f * bare_mm * bare_mm;
    const float cold = copper_resistivity * length_m / section;
    return {section, cold, cold * (1.0f + copper_temperature_coefficient * warm_rise)};
}

void wire_figures(Winding& w, float tongue_mm, float stack_mm, int inner_builds_um) {
    const float radius_mm = mm(bobbin_wall_um + inner_builds_um) + mm(w.build_um) / 2.0f;
    w.mean_turn_mm = 2.0f * (tongue_mm + stack_mm) + 2.0f * pi * radius_mm;
    w.length_m = w.turns * w.mean_turn_mm / 1000.0f;
    w.length_to_buy_m = w.length_m * lead_allowance;
    const Copper copper = copper_of(w.bare, w.length_m);
    // metres times mm2 are cm3: 1 m x 1 mm2 = 1000 mm3.
    w.copper_g = w.length_m * copper.section_mm2 * copper_density;
    w.resistance_cold = copper.resistance_cold;
    w.resistance_warm = copper.resistance_warm;
    w.drop_v = w.current * w.resistance_warm;
    w.copper_loss_w = w.current * w.current * w.resistance_warm;
}

// A centre-tapped winding, half by half: each turn is as long as the mean turn of the layer it
// lies in, measured at that layer's middle, so that the outer half comes out longer.
void halves_figures(Winding& w, float tongue_mm, float stack_mm, int inner_builds_um) {
    const int diameter_um = w.enamelled_um;
    const int turns = static_cast<int>(w.turns);
    const int half = turns / 2;
    std::array<double, 2> length_mm{};
    for (int layer = 0; layer < w.layers; ++layer) {
        const int first = layer * w.turns_per_layer;
        const int last = std::min(turns, first + w.turns_per_layer);  // one past
        const double middle_um = bobbin_wall_um + inner_builds_um +
                                 layer * (diameter_um + w.paper_um) + diameter_um / 2.0;
        const double turn_mm =
            2.0 * (tongue_mm + stack_mm) + 2.0 * std::numbers::pi * middle_um / 1000.0;
        length_mm[0] += std::max(0, std::min(last, half) - first) * turn_mm;
        length_mm[1] += std::max(0, last - std::max(first, half)) * turn_mm;
    }
    w.length_m = w.copper_g = w.resistance_cold = w.resistance_warm = w.copper_loss_w = 0;
    for (std::size_t i = 0; i < w.halves.size(); ++i) {
        Half& h = w.halves[i];
        h.turns = static_cast<float>(i == 0 ? half : turns - half);
        h.length_m = static_cast<float>(length_mm[i] / 1000.0);
        const Copper copper = copper_of(w.bare, h.length_m);
        h.copper_g = h.length_m * copper.section_mm2 * copper_density;
        h.resistance_cold = copper.resistance_cold;
        h.resistance_warm = copper.resistance_warm;
        h.drop_v = w.current * h.resistance_warm;
        h.copper_loss_w = w.current * w.current * h.resistance_warm;
        w.length_m += h.length_m;
        w.copper_g += h.copper_g;
        w.resistance_cold += h.resistance_cold;
        w.resistance_warm += h.resistance_warm;
        w.copper_loss_w += h.copper_loss_w;
    }
    w.mean_turn_mm = w.length_m * 1000.0f / w.turns;
    w.length_to_buy_m = w.length_m * lead_allowance;
    w.drop_v = w.halves[1].drop_v;  // the outer half's, the larger
}

void no_figures(Winding& w) {
    w.mean_turn_mm = w.length_m = w.length_to_buy_m = w.copper_g = nan;
    w.resistance_cold = w.resistance_warm = w.drop_v = w.copper_loss_w = nan;
    w.tap_resistance_cold = w.tap_resistance_warm = nan;
}

// The primary carries the current that flows: what the secondaries deliver and lose and the
// iron loss, not the form's current with its extra watts, through the windings or sections that
// carry current. Its wire stays the form's.
PrimaryLoad flowing_load(const Figures& f, const Results& results) {
    float secondaries_copper_w = 0;
    float warm = 0;
    for (const Winding& w : f.listed()) {
        if (!is_primary(w.role)) {
            secondaries_copper_w += w.has_wire ? w.copper_loss_w : 0.0f;
        } else if (w.has_wire && w.current > 0) {
            warm += w.resistance_warm;
        }
    }
    return primary_load({results.delivered_power, secondaries_copper_w, f.core.iron_loss_w,
                         f.primary_voltage, warm});
}

void carry_flowing_current(Figures& f, Winding& w, const PrimaryLoad& load) {
    if (w.has_wire && w.current > 0) {
        f.copper_loss_w -= w.copper_loss_w;
        w.current = load.current;
        w.drop_v = load.current * w.resistance_warm;
        w.copper_loss_w = load.current * load.current * w.resistance_warm;
        f.copper_loss_w += w.copper_loss_w;
    }
}

// The resistances from the start of the primary to the tap reached.
struct FromTheStart {
    float cold = 0;
    float warm = 0;
};

// The taps' resistances from the start, and the primary as connected: its turns at the form's
// voltage and its drop, the sum of the sections that carry the current.
void connect_primary(Figures& f, Winding& w, FromTheStart& start) {
    if (w.role == Role::primary) {
        f.primary_turns = w.turns;
        f.primary_drop_v = w.has_wire ? w.drop_v : 0.0f;
        return;
    }
    start.cold += w.resistance_cold;
    start.warm += w.resistance_warm;
    w.tap_resistance_cold = start.cold;
    w.tap_resistance_warm = start.warm;
    if (w.voltage == f.primary_voltage) {
        f.primary_turns = w.tap_turns;
        f.primary_drop_v = w.has_wire ? w.current * start.warm : 0.0f;
    }
}

void full_load(float& full_load_v, float& percent, float no_load_v, float own_drop,
               float referred_drop, float asked) {
    full_load_v = no_load_v - own_drop - referred_drop;
    percent = (full_load_v - asked) / asked * 100.0f;
}

// A secondary at no load and at full load, its own drop and the primary's referred to it.
void secondary_voltages(const Figures& f, Winding& w) {
    const bool joined = w.role == Role::joined_ht;
    const float turns = joined ? w.turns / 2 : w.turns;
    const float ratio = turns / f.primary_turns;
    w.no_load_v = f.primary_voltage * ratio;
    const float own_drop = w.has_wire ? w.drop_v : 0.0f;
    full_load(w.full_load_v, w.regulation_percent, w.no_load_v, own_drop, f.primary_drop_v * ratio,
              w.voltage);
    if (joined) {
        for (Half& h : w.halves) {
            h.no_load_v = w.no_load_v;
            full_load(h.full_load_v, h.regulation_percent, h.no_load_v,
                      w.has_wire ? h.drop_v : 0.0f, f.primary_drop_v * ratio, w.voltage);
        }
    }
}

// The primary with the current that flows and as connected, then each secondary's voltages, in
// one walk: the primary's windings come first in winding order, so that every secondary reads
// the primary's turns and drop as the whole primary gives them.
static_assert(winding_order.front() == Role::primary);
void primary_and_secondaries(Figures& f, const Results& results) {
    const PrimaryLoad load = flowing_load(f, results);
    FromTheStart start;
    for (Winding& w : std::span(f.windings).first(static_cast<std::size_t>(f.winding_count))) {
        if (is_primary(w.role)) {
            carry_flowing_current(f, w, load);
            connect_primary(f, w, start);
        } else {
            secondary_voltages(f, w);
        }
    }
}

void add_wire_to_buy(Figures& f, const Winding& w) {
    for (WireToBuy& wire : std::span(f.wire).first(static_cast<std::size_t>(f.wire_count))) {
        if (wire.bare == w.bare) {
            wire.metres += w.length_to_buy_m;
            wire.grams += w.copper_g * lead_allowance;
            return;
        }
    }
    f.wire[static_cast<std::size_t>(f.wire_count++)] = {w.bare, w.length_to_buy_m,
                                                        w.copper_g * lead_allowance};
}

CoreFigures core_figures(const Design& design, const Results& results, const CoreChoice& core) {
    const CoreShape shape = shape_of(core);
    CoreFigures c;
    if (on_measured(core)) {
        c.measured = core.measured;
    }
    c.name = on_measured(core) ? measured_core_name : lamination_at(core.lamination).name;
    c.tongue_um = shape.tongue_um;
    c.window_width_um = shape.window_width_um;
    c.window_height_um = shape.window_height_um;
    c.stack_mm = core.stack_mm;
    c.thickness_um = thicknesses_um[static_cast<std::size_t>(core.thickness)];
    c.stacking_factor = stacking_factor(core.stacking);
    c.tongue_mm = mm(shape.tongue_um);
    c.window_width_mm = mm(shape.window_width_um);
    c.window_height_mm = mm(shape.window_height_um);
    c.gross_section_cm2 = results.core_section / c.stacking_factor;
    c.needed_stack_mm = stack_for_section(results.core_section, shape, core.stacking);
    c.stack_over_twice_tongue = c.needed_stack_mm * um_per_mm > 2 * shape.tongue_um;
    c.steel = &steel_grades()[static_cast<std::size_t>(core.steel)];
    c.mains_hz = results.mains_hz;
    if (core.stack_mm <= 0) {
        c.net_section_cm2 = c.iron_g = c.iron_loss_w = nan;
        c.in_hand_gauss = c.specific_loss = nan;
        return c;
    }
    c.net_section_cm2 =
        c.tongue_mm * static_cast<float>(core.stack_mm) * c.stacking_factor / 100.0f;
    // The plates with their coating fill the stack: stack x factor / thickness, rounded up.
    const int filled_um = core.stack_mm * 10 * core.stacking;
    c.lamination_count = (filled_um + c.thickness_um - 1) / c.thickness_um;
    c.iron_g = iron_grams(shape, static_cast<float>(core.stack_mm), core.stacking, iron_density);
    const InHandFlux flux = in_hand_flux_density(design.value(design::flux_density_field),
                                                 results.core_section, c.net_section_cm2);
    c.in_hand_gauss = flux.gauss;
    c.core_smaller = flux.core_smaller;
    c.specific_loss = specific_iron_loss(*c.steel, c.in_hand_gauss, c.thickness_um, c.mains_hz);
    c.iron_loss_w = c.iron_g / 1000.0f * c.specific_loss;
    return c;
}

}  // namespace

int needed_stack_mm(const Results& results, const Lamination& lamination, int stacking) {
    return stack_for_section(results.core_section, shape_of(lamination), stacking);
}

Verdict fit_verdict(int total_build_um, int usable_width_um) {
    const long long allowed = static_cast<long long>(usable_width_um) * 100;
    const long long taken = static_cast<long long>(total_build_um) * allowance_percent;
    return taken <= allowed ? Verdict::fits : Verdict::does_not_fit;
}

namespace {

// What the verdict reads of the windings as they are laid out one by one, from the core
// outwards: whether every turn is known, whether every winding with wire lies in the core, and
// their builds.
class BuildTally {
  public:
    explicit BuildTally(const CoreChoice& core)
        : stack_mm_(core.stack_mm), all_laid_(stack_mm_ > 0) {}
    // Lays out a winding with wire in the window; true when it lies there in a stack, its build
    // not counted yet.
    bool lay(Winding& w, int window_height_um) {
        if (!std::isfinite(w.turns)) {
            every_turn_known_ = false;
        } else if (lay_out(w, window_height_um) && stack_mm_ > 0) {
            return true;
        }
        all_laid_ = false;
        return false;
    }
    void count(const Winding& w) { builds_um_ += w.build_um; }
    int builds_um() const { return builds_um_; }

    // Unknown without a stack or with a winding whose turns are not known; no fit when a winding
    // does not lie in the core or the stack the design needs is beyond the longest.
    Verdict verdict(int needed_stack_mm, int usable_width_um) const {
        if (!every_turn_known_ || stack_mm_ <= 0) {
            return Verdict::unknown;
        }
        const bool stack_made = needed_stack_mm <= longest_stack_mm;
        return all_laid_ && stack_made ? fit_verdict(builds_um_, usable_width_um)
                                       : Verdict::does_not_fit;
    }

  private:
    int stack_mm_;
    bool all_laid_;
    bool every_turn_known_ = true;
    int builds_um_ = 0;
};

int usable_width_um(int window_width_um) {
    return window_width_um - bobbin_wall_um;
}

// The entries of `list` from `from` up to `to` cleared, as fresh figures hold them.
template <typename Entry>
void clear_entries(std::span<Entry, max_windings> list, int from, int to) {
    for (auto i = static_cast<std::size_t>(from); i < static_cast<std::size_t>(to); ++i) {
        std::construct_at(&list[i]);
    }
}

// The figures of a plan in a core, made anew in `f`: built where they are kept, since an
// assignment from new figures would build them aside and copy them over.
void figures_of_plan(const Design& design, const Results& results, const CoreChoice& core,
                     const Plan& plan, Figures& f) {
    static_assert(std::is_trivially_destructible_v<Winding> &&
                  std::is_trivially_destructible_v<WireToBuy>);
    // Figures made anew, as fresh ones hold them: the windings the plan lists and the wires
    // bought are written whole as they are figured, those listed before beyond them cleared.
    clear_entries(std::span(f.windings), plan.count, f.winding_count);
    const int wires_before = f.wire_count;
    static_cast<FigureTotals&>(f) = FigureTotals{};
    f.core = core_figures(design, results, core);
    const int window_height_um = f.core.window_height_um;
    f.usable_width_um = usable_width_um(f.core.window_width_um);

    const float tongue_mm = f.core.tongue_mm;
    const float stack_mm = static_cast<float>(core.stack_mm);
    BuildTally tally(core);
    for (const Winding& planned :
         std::span(plan.windings).first(static_cast<std::size_t>(plan.count))) {
        Winding& w = f.windings[static_cast<std::size_t>(f.winding_count++)];
        w = planned;
        if (w.has_wire && tally.lay(w, window_height_um)) {
            if (w.role == Role::joined_ht) {
                halves_figures(w, tongue_mm, stack_mm, tally.builds_um());
            } else {
                wire_figures(w, tongue_mm, stack_mm, tally.builds_um());
            }
            tally.count(w);
            add_wire_to_buy(f, w);
            f.copper_loss_w += w.copper_loss_w;
        } else {
            no_figures(w);
        }
    }
    clear_entries(std::span(f.wire), f.wire_count, wires_before);
    f.primary_voltage = design.value(design::primary_voltage_field);
    primary_and_secondaries(f, results);

    f.total_build_um = tally.builds_um();
    f.fill_percent = static_cast<float>(f.total_build_um) * allowance_factor /
                     static_cast<float>(f.usable_width_um) * 100.0f;
    f.iron_loss_w = f.core.iron_loss_w;
    f.verdict = tally.verdict(f.core.needed_stack_mm, f.usable_width_um);
    if (f.verdict == Verdict::unknown) {
        f.fill_percent = f.copper_loss_w = nan;
    } else {
        f.fit = read_fit(f.total_build_um, f.usable_width_um);
        if (f.verdict == Verdict::does_not_fit) {
            f.fit.band = FitBand::does_not_fit;
        }
    }
}

// The verdict of figures_of_plan, from the windings' layout alone: what the pick asks of each
// size it tries.
Verdict verdict_of_plan(const Results& results, const CoreChoice& core, const Plan& plan) {
    const CoreShape shape = shape_of(core);
    BuildTally tally(core);
    for (const Winding& planned :
         std::span(plan.windings).first(static_cast<std::size_t>(plan.count))) {
        if (planned.has_wire) {
            Winding w = planned;
            if (tally.lay(w, shape.window_height_um)) {
                tally.count(w);
            }
        }
    }
    return tally.verdict(stack_for_section(results.core_section, shape, core.stacking),
                         usable_width_um(shape.window_width_um));
}

bool adjustable(const Winding& w) {
    return w.in_fit() && !is_primary(w.role);
}

// The full-load voltage a secondary's turns are fitted to: AT 4+5's lower half, the outer.
float fitted_voltage(const Winding& w) {
    return w.role == Role::joined_ht ? std::min(w.halves[0].full_load_v, w.halves[1].full_load_v)
                                     : w.full_load_v;
}

// The turns that give each secondary at least its voltage at full load: N <- ceil(N x asked /
// full load(N)), everything figured anew each round, until no N changes, at most ten rounds.
// AT 4+5 is fitted as one winding by its half, so that the tap stays in the middle. When ten
// rounds do not settle, each winding keeps the smallest N met that gives its voltage.
constexpr int most_rounds = 10;
void fitted_to_load(const Design& design, const Results& results, const CoreChoice& core, Plan plan,
                    Figures& f) {
    const auto count = static_cast<std::size_t>(plan.count);
    std::array<float, max_windings> smallest_enough{};
    smallest_enough.fill(nan);
    for (int round = 0; round <= most_rounds; ++round) {
        bool changed = false;
        for (std::size_t i = 0; i < count; ++i) {
            const Winding& w = f.windings[i];
            if (!adjustable(w)) {
                continue;
            }
            const float share = w.role == Role::joined_ht ? 2.0f : 1.0f;
            const float turns = w.turns / share;
            const float load_v = fitted_voltage(w);
            if (load_v >= w.voltage && !(smallest_enough[i] <= turns)) {
                smallest_enough[i] = turns;
            }
            const float next = std::ceil(turns * w.voltage / load_v);
            if (std::isfinite(next) && next >= 1 && next <= 1e7f && next != turns) {
                plan.windings[i].turns = next * share;
                changed = true;
            }
        }
        if (!changed) {
            f.load_turns = LoadTurns::settled;
            return;
        }
        if (round == most_rounds) {
            break;
        }
        figures_of_plan(design, results, core, plan, f);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float share = plan.windings[i].role == Role::joined_ht ? 2.0f : 1.0f;
        if (std::isfinite(smallest_enough[i])) {
            plan.windings[i].turns = smallest_enough[i] * share;
        }
    }
    figures_of_plan(design, results, core, plan, f);
    f.load_turns = LoadTurns::unsettled;
}

// The figures of a plan in a core, the turns fitted to the voltage at load when asked.
void figures_in_core(const Design& design, const Results& results, const CoreChoice& core,
                     const Plan& plan, bool turns_for_load, Figures& f) {
    figures_of_plan(design, results, core, plan, f);
    if (turns_for_load) {
        fitted_to_load(design, results, core, plan, f);
    }
}

// The smallest lamination whose stack is at most twice its tongue and whose windings fit, by
// the verdict `verdict_of` gives a core; the largest when none does.
template <typename VerdictOf>
CoreChoice pick_core(const Results& results, const CoreChoice& core, VerdictOf verdict_of) {
    CoreChoice pick = core;
    const auto count = static_cast<int>(laminations().size());
    for (int i = 0; i < count; ++i) {
        const Lamination& lamination = lamination_at(i);
        pick.lamination = i;
        pick.stack_mm =
            std::min(needed_stack_mm(results, lamination, core.stacking), longest_stack_mm);
        const bool stack_in_proportion = pick.stack_mm * um_per_mm <= 2 * tongue_um(lamination);
        if (pick.stack_mm > 0 && stack_in_proportion && verdict_of(pick) == Verdict::fits) {
            return pick;
        }
    }
    return pick;  // the largest, with its verdict
}

}  // namespace

Figures workshop_figures(const Design& design, const Results& results, const CoreChoice& core,
                         const WindingChoice& windings) {
    Figures f;
    figures_in_core(design, results, core, plan_windings(design, results, windings),
                    windings.turns_for_load, f);
    return f;
}

CoreChoice automatic_pick(const Design& design, const Results& results, const CoreChoice& core,
                          const WindingChoice& windings) {
    const Plan plan = plan_windings(design, results, windings);
    Figures f;
    return pick_core(results, core, [&](const CoreChoice& pick) {
        if (!windings.turns_for_load) {
            return verdict_of_plan(results, pick, plan);
        }
        figures_in_core(design, results, pick, plan, windings.turns_for_load, f);
        return f.verdict;
    });
}

const Results& FigureMemory::results(const Design& design, const SetupParameters& active,
                                     float mains_hz) {
    const auto inputs = std::bit_cast<CalculationBits>(
        CalculationInputs{design.values, design.extra_watts, active, mains_hz});
    if (calculation_ == 0 || inputs != calculated_for_) {
        results_ = calc::calculate(design, active, mains_hz);
        calculated_for_ = inputs;
        ++calculation_;
    }
    return results_;
}

void FigureMemory::plan_for(const Design& design, const WindingChoice& windings) {
    if (plans_ == 0 || plan_calculation_ != calculation_ || !(planned_for_ == windings)) {
        plan_ = plan_windings(design, results_, windings);
        planned_for_ = windings;
        plan_calculation_ = calculation_;
        ++plans_;
    }
}

const Figures& FigureMemory::figures_in(const Design& design, const CoreChoice& core,
                                        const WindingChoice& windings) {
    plan_for(design, windings);
    if (figures_plan_ != plans_ || !(figured_core_ == core)) {
        figures_in_core(design, results_, core, plan_, windings.turns_for_load, figures_);
        figured_core_ = core;
        figures_plan_ = plans_;
    }
    return figures_;
}

const Figures& FigureMemory::figures(const Design& design, const SetupParameters& active,
                                     float mains_hz, const CoreChoice& core,
                                     const WindingChoice& windings) {
    results(design, active, mains_hz);
    return figures_in(design, core, windings);
}

CoreChoice FigureMemory::pick_in(const Design& design, const CoreChoice& core,
                                 const WindingChoice& windings) {
    plan_for(design, windings);
    // The pick replaces a core's size and stack and reads the rest of it: picked again from its
    // own pick under the same plan, a core gives that pick.
    if (pick_plan_ == plans_ && core == picked_) {
        return picked_;
    }
    picked_ = pick_core(results_, core, [&](const CoreChoice& pick) {
        return windings.turns_for_load ? figures_in(design, pick, windings).verdict
                                       : verdict_of_plan(results_, pick, plan_);
    });
    pick_plan_ = plans_;
    return picked_;
}

CoreChoice FigureMemory::automatic_pick(const Design& design, const SetupParameters& active,
                                        float mains_hz, const CoreChoice& core,
                                        const WindingChoice& windings) {
    results(design, active, mains_hz);
    return pick_in(design, core, windings);
}

FigureMemory::ForAKey FigureMemory::for_a_key(const Design& design, const SetupParameters& active,
                                              float mains_hz, CoreChoice& core, bool pick,
                                              const WindingChoice& windings) {
    results(design, active, mains_hz);
    if (pick) {
        core = pick_in(design, core, windings);
    }
    return {results_, figures_in(design, core, windings)};
}

bool in_use(const Design& design, int secondary) {
    return design.value(Design::voltage_field(secondary)) > 0 &&
           design.value(Design::current_field(secondary)) > 0;
}

int heater_winding(const Design& design, const WindingChoice& windings) {
    if (windings.heater != heater_first) {
        return windings.heater;
    }
    constexpr std::array<float, 2> heater_volts = {4.0f, 5.0f};
    for (int k = 1; k <= 3; ++k) {
        const float volts = design.value(Design::voltage_field(k));
        if (in_use(design, k) &&
            std::find(heater_volts.begin(), heater_volts.end(), volts) != heater_volts.end()) {
            return k;
        }
    }
    return no_heater;
}

JoinRefusal join_refusal(const Design& design) {
    const auto field = [&](int (*of)(int), int secondary) { return design.value(of(secondary)); };
    constexpr int at4 = 4, at5 = 5;
    if (!in_use(design, at4) || !in_use(design, at5)) {
        return JoinRefusal::not_both_in_use;
    }
    if (field(Design::voltage_field, at4) != field(Design::voltage_field, at5)) {
        return JoinRefusal::voltages_differ;
    }
    if (field(Design::current_field, at4) != field(Design::current_field, at5)) {
        return JoinRefusal::currents_differ;
    }
    if (field(Design::density_field, at4) != field(Design::density_field, at5)) {
        return JoinRefusal::densities_differ;
    }
    return JoinRefusal::none;
}

ExtraWatts extra_watts_for_core(const Design& design, const SetupParameters& active,
                                const CoreChoice& core, float mains_hz) {
    const float target =
        net_section_cm2(shape_of(core), static_cast<float>(core.stack_mm), core.stacking);
    Design trial;  // the values alone: the name is not copied
    trial.values = design.values;
    const auto results_with = [&](float watts) {
        trial.extra_watts = watts;
        return calc::calculate(trial, active, mains_hz);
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
