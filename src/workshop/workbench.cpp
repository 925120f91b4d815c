// The workshop's keys. The figures are worked out again from what a key changed (FigureMemory):
// the calculation only when the design did, as with Enter, whose extra watts show at once;
// nothing here allocates but the sheet.
#include <algorithm>
#include <array>

#include "form/form.h"
#include "workshop/core_shape.h"
#include "workshop/watts_undo.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

namespace key = console::key;

constexpr form::NamePrompt sheet_prompt{"foglio avvolgimenti su file: ", console::colour::blue, 23,
                                        2};

constexpr int entry_row = 25;
constexpr int um_per_mm = 1000;

// The Up/Down list ends with the measured core, once there is one.
int last_lamination(const CoreChoice& core) {
    return has_measured(core.measured) ? measured_lamination() : measured_lamination() - 1;
}

// The measured stack in the whole millimetres the stack steps by, halves up.
int measured_stack_mm(const MeasuredCore& core) {
    return (core.stack_um + um_per_mm / 2) / um_per_mm;
}

// A lamination chosen by hand starts from the stack that carries the design's section on it;
// the measured core from its own stack.
void choose_lamination(Settings& settings, const Results& results, int step) {
    CoreChoice& core = settings.core;
    const int lamination = std::clamp(core.lamination + step, 0, last_lamination(core));
    if (lamination != core.lamination) {
        core.lamination = lamination;
        core.stack_mm =
            on_measured(core)
                ? measured_stack_mm(core.measured)
                : std::min(stack_for_section(results.core_section, shape_of(core), core.stacking),
                           longest_stack_mm);
    }
    settings.chosen_by_hand = true;
}

// One dimension of the measured core until it is taken or kept; false when the user gave up or
// the input ended.
bool ask_dimension(Workbench& bench, const DimensionRule& rule, int& um) {
    for (;;) {
        const std::string text = dimension_prompt(rule, um);
        const form::NamePrompt prompt{text, console::colour::blue, entry_row, 1};
        const std::optional<std::string> answer = form::ask_for_text(bench.console, prompt).name;
        if (!answer) {
            return false;
        }
        const TypedDimension typed = typed_dimension(*answer, rule, um);
        if (typed.outcome == TypedDimension::kept || typed.outcome == TypedDimension::taken) {
            um = typed.um;
            return true;
        }
        show_refusal(bench.console, range_refusal(rule));
    }
}

// N: the core measured at the bench, dimension by dimension from those of the core shown. It
// becomes the chosen core only when all four are given.
void measure_core(Workbench& bench, const Figures& figures, Message& message) {
    const CoreFigures& shown = figures.core;
    MeasuredCore typed{shown.tongue_um, shown.window_width_um, shown.window_height_um,
                       std::max(shown.stack_mm, 0) * um_per_mm};
    for (const DimensionRule& rule : dimension_rules()) {
        if (!ask_dimension(bench, rule, typed[rule.dimension])) {
            message.kind = bench.console.input_ended() ? Message::none : Message::given_up;
            return;
        }
    }
    CoreChoice& core = bench.settings.core;
    core.measured = typed;
    core.lamination = measured_lamination();
    core.stack_mm = measured_stack_mm(typed);
    bench.settings.chosen_by_hand = true;
}

void step_setting(int& setting, int step, int lowest, int highest, Settings& settings) {
    setting = std::clamp(setting + step, lowest, highest);
    settings.chosen_by_hand = true;
}

void set_extra_watts(Workbench& bench, WattsUndo& undo, Message& message) {
    const ExtraWatts found =
        extra_watts_for_core(bench.design, bench.active, bench.settings.core, bench.mains_hz);
    if (found.outcome != ExtraWattsOutcome::no_section) {
        undo.remember(bench.design.extra_watts);
    }
    switch (found.outcome) {
        case ExtraWattsOutcome::set:
            bench.design.extra_watts = found.watts;
            message.kind = Message::watts_set;
            message.watts = found.watts;
            break;
        case ExtraWattsOutcome::core_too_small:
            bench.design.extra_watts = 0;
            message.kind = Message::core_too_small;
            break;
        case ExtraWattsOutcome::no_section:
            message.kind = Message::no_section;
            break;
    }
    // The core stays as chosen, whatever section the design now asks for.
    bench.settings.chosen_by_hand = true;
}

void write_sheet(Workbench& bench, const Results& results, const Figures& figures,
                 Message& message) {
    console::Console& console = bench.console;
    const std::optional<std::string> name =
        form::ask_for_name(console, sheet_prompt, bench.design.name, form::PromptRules::bench).name;
    if (!name) {
        message.kind = console.input_ended() ? Message::none : Message::given_up;
        return;
    }
    const std::string file_name = sheet_file_name(*name);
    const std::string sheet = winding_sheet(bench.design, results, figures, *name, bench.clock());
    console::FileLines lines(console.create_typed_file(*name, sheet_ending));
    lines.bytes(sheet);
    if (const console::FileStatus status = lines.finish(); !status.ok()) {
        form::show_file_failure(console, "scrivere", file_name, status.error);
        return;
    }
    message.kind = Message::sheet_written;
    message.file_name = file_name;
}

void undo_extra_watts(Workbench& bench, WattsUndo& undo, Message& message) {
    if (const std::optional<float> before = undo.take()) {
        bench.design.extra_watts = *before;
        message.kind = Message::watts_back;
        message.watts = *before;
    }
}

// The next grade of steel, round to the first after the last.
void next_steel(CoreChoice& core) {
    core.steel = (core.steel + 1) % static_cast<int>(steel_grades().size());
}

// P: the next tap set that holds the form's primary voltage, after the last none again.
void next_tap_set(Settings& settings, const Design& design, Message& message) {
    const float volts = design.value(design::primary_voltage_field);
    const auto sets = tap_sets();
    const int count = static_cast<int>(sets.size());
    const auto holds = [&](int choice) {
        return tap_at(sets[static_cast<std::size_t>(choice - 1)], volts) >= 0;
    };
    bool any = false;
    for (int choice = 1; choice <= count; ++choice) {
        any = any || holds(choice);
    }
    if (!any) {
        message.kind = Message::no_tap_set;
        message.volts = volts;
        return;
    }
    int& chosen = settings.windings.tap_set;
    do {
        chosen = chosen >= count ? 0 : chosen + 1;
    } while (chosen != 0 && !holds(chosen));
}

// C: AT 4 and AT 5 joined, or apart again; refused with the reason when they differ.
void toggle_join(Settings& settings, const Design& design, Message& message) {
    bool& joined = settings.windings.joined_ht;
    if (joined) {
        joined = false;
        return;
    }
    const JoinRefusal refusal = join_refusal(design);
    if (refusal != JoinRefusal::none) {
        message.kind = Message::join_refused;
        message.refusal = refusal;
        return;
    }
    joined = true;
}

// R: the heater on the next BT winding in use, after the last on none.
void next_heater(Settings& settings, const Design& design) {
    constexpr int last_bt = 3;
    int& heater = settings.windings.heater;
    heater = heater_winding(design, settings.windings);
    do {
        heater = heater >= last_bt ? no_heater : heater + 1;
    } while (heater != no_heater && !in_use(design, heater));
}

// A tap set, a join or a heater's winding that the design, changed on the form, no longer
// allows falls back to none. The heater's winding first taken is the one R starts from.
void drop_what_no_longer_matches(Settings& settings, const Design& design, Message& message) {
    WindingChoice& choice = settings.windings;
    choice.heater = heater_winding(design, choice);
    if (choice.heater != no_heater && !in_use(design, choice.heater)) {
        choice.heater = no_heater;
        message.kind = Message::heater_dropped;
    }
    const float volts = design.value(design::primary_voltage_field);
    if (choice.tap_set > 0 &&
        tap_at(tap_sets()[static_cast<std::size_t>(choice.tap_set - 1)], volts) < 0) {
        choice.tap_set = 0;
        message.kind = Message::taps_dropped;
        message.volts = volts;
    }
    if (choice.joined_ht && join_refusal(design) != JoinRefusal::none) {
        choice.joined_ht = false;
        if (message.kind == Message::none) {
            message.kind = Message::join_dropped;
        }
    }
}

// Acts on one key; false when the key leaves the workshop.
bool act(Workbench& bench, std::uint8_t key_code, const Results& results, const Figures& figures,
         WattsUndo& undo, Message& message) {
    Settings& settings = bench.settings;
    CoreChoice& core = settings.core;
    switch (key_code) {
        case key::f2:
        case key::esc:
            return false;
        case key::up:
            choose_lamination(settings, results, +1);
            break;
        case key::down:
            choose_lamination(settings, results, -1);
            break;
        case key::right:
            step_setting(core.stack_mm, +1, 1, longest_stack_mm, settings);
            break;
        case key::left:
            step_setting(core.stack_mm, -1, 1, longest_stack_mm, settings);
            break;
        case key::page_up:
            step_setting(core.thickness, +1, 0, static_cast<int>(thicknesses_um.size()) - 1,
                         settings);
            break;
        case key::page_down:
            step_setting(core.thickness, -1, 0, static_cast<int>(thicknesses_um.size()) - 1,
                         settings);
            break;
        case key::keypad_plus:
            step_setting(core.stacking, +1, lowest_stacking, highest_stacking, settings);
            break;
        case key::keypad_minus:
            step_setting(core.stacking, -1, lowest_stacking, highest_stacking, settings);
            break;
        case key::home:
            settings.chosen_by_hand = false;
            break;
        case key::enter:
            set_extra_watts(bench, undo, message);
            break;
        case key::del:
            undo_extra_watts(bench, undo, message);
            break;
        case key::g:
            next_steel(core);
            break;
        case key::n:
            measure_core(bench, figures, message);
            break;
        case key::f:
            write_sheet(bench, results, figures, message);
            break;
        case key::p:
            next_tap_set(settings, bench.design, message);
            break;
        case key::c:
            toggle_join(settings, bench.design, message);
            break;
        case key::r:
            next_heater(settings, bench.design);
            break;
        case key::e:
            settings.windings.screen = !settings.windings.screen;
            break;
        case key::t:
            settings.windings.turns_for_load = !settings.windings.turns_for_load;
            break;
        default:
            break;
    }
    return true;
}

}  // namespace

void run_workshop(Workbench& bench) {
    Message message;
    WattsUndo undo;
    FigureMemory memory;
    drop_what_no_longer_matches(bench.settings, bench.design, message);
    for (;;) {
        const Design& design = bench.design;
        Settings& settings = bench.settings;
        const auto [results, figures] =
            memory.for_a_key(design, bench.active, bench.mains_hz, settings.core,
                             !settings.chosen_by_hand, settings.windings);
        draw_workshop(bench.console, bench.shown, design, settings, figures, message);
        const std::uint8_t key_code = bench.console.read_keystroke().scan_code;
        message.kind = Message::none;
        if (!act(bench, key_code, results, figures, undo, message)) {
            break;
        }
    }
    bench.shown.kept.keep(bench.shown, bench.console.screen());
    form::redraw_form(bench.console, bench.design.name);
}

}  // namespace trasfo::workshop
