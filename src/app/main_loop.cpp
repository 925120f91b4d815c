#include <array>
#include <cerrno>
#include <optional>
#include <string_view>

#include "app/app.h"
#include "calc/calc.h"
#include "edit/edit.h"
#include "files/files.h"
#include "workshop/workshop.h"

namespace trasfo::app {
namespace {

struct HelpFailure {
    int exit_status;
    std::string_view reason;
};

// The statuses by which the shell and the viewer say that the help could not be shown; any
// other status is the pager's own, after it has shown the document.
constexpr HelpFailure help_failures[] = {
    {127, "lis non trovato"},
    {126, "lis non eseguibile"},
    {3, "documento non trovato"},
    {4, "nessun visualizzatore"},
};

std::optional<std::string_view> why_help_failed(console::CommandOutcome outcome) {
    if (outcome.start_error != 0) {
        return outcome.start_error == EMFILE || outcome.start_error == ENFILE
                   ? "descrittori esauriti"
                   : "comando non avviato";
    }
    for (const HelpFailure& failure : help_failures) {
        if (failure.exit_status == outcome.exit_status) {
            return failure.reason;
        }
    }
    return std::nullopt;
}

using console::colour::black;
using console::colour::blue;
using console::colour::light_grey;
namespace key = console::key;

using Action = void (*)(Application&, std::uint8_t key_code);

// The commands of the rooms below, each given the part of the application it works on.
void load(Application& app, std::uint8_t) {
    files::load_design(app.console, app.design);
}
void save(Application& app, std::uint8_t) {
    files::save_design(app.console, app.design);
}
void report(Application& app, std::uint8_t) {
    files::write_report(app.console, app.design, app.results);
}
void setup(Application& app, std::uint8_t) {
    edit::setup_command(app.console, app.setup_copy, app.active_copy, app.design.name);
}
void step_extra_watts(Application& app, std::uint8_t key_code) {
    edit::step_extra_watts(app.design, key_code);
}
void step_value(Application& app, std::uint8_t key_code) {
    edit::step_value(app.design, app.current_field, key_code);
}
void clear_secondary(Application& app, std::uint8_t) {
    edit::clear_secondary(app.design, app.current_field);
}
void move_field(Application& app, std::uint8_t key_code) {
    edit::move_field(app.current_field, key_code);
}
// F2 opens the workshop only when the program was started with --officina.
void open_workshop(Application& app, std::uint8_t) {
    if (app.workshop_enabled) {
        workshop::Workbench bench{app.console,  app.design, app.active_copy,
                                  app.workshop, app.clock,  calc::italian_mains_hz};
        workshop::run_workshop(bench);
    }
}

struct Binding {
    std::uint8_t key_code;
    Action action;
    Then then;
};

// The one place where key codes meet their actions.
constexpr std::array<Binding, 18> key_bindings = {{
    {key::l, load, Then::first_pass},
    {key::s, setup, Then::later_pass},
    {key::f, report, Then::later_pass},
    {key::page_up, step_extra_watts, Then::later_pass},
    {key::ctrl_up, step_extra_watts, Then::later_pass},
    {key::page_down, step_extra_watts, Then::later_pass},
    {key::ctrl_down, step_extra_watts, Then::later_pass},
    {key::f1, [](Application& app, std::uint8_t) { show_help(app); }, Then::later_pass},
    {key::m, save, Then::later_pass},
    {key::esc, [](Application& app, std::uint8_t) { end_program(app); }, Then::end},
    {key::enter, clear_secondary, Then::later_pass},
    {key::keypad_minus, step_value, Then::later_pass},
    {key::left, step_value, Then::later_pass},
    {key::right, step_value, Then::later_pass},
    {key::keypad_plus, step_value, Then::later_pass},
    {key::down, move_field, Then::later_pass},
    {key::up, move_field, Then::later_pass},
    {key::f2, open_workshop, Then::later_pass},
}};

}  // namespace

void run_main_loop(Application& app) {
    Then next = Then::first_pass;
    while (next != Then::end) {
        next = next == Then::first_pass ? first_pass(app) : later_pass(app);
    }
}

Then first_pass(Application& app) {
    app.current_field = design::first_secondary_field;
    form::draw_main_form(app.console);
    app.console.set_colours(blue, light_grey);
    form::draw_design_name(app.console, app.design.name);
    return later_pass(app);
}

Then later_pass(Application& app) {
    // Values and results are items of the pass: each is written again only where it changed.
    app.console.begin_items();
    form::draw_field_values(app.console, app.design, app.fields, app.current_field);
    design_calculation(app);
    app.console.end_items();
    return dispatch_key(app, app.console.read_key_code_in_burst());
}

Then dispatch_key(Application& app, std::uint8_t key_code) {
    for (const Binding& binding : key_bindings) {
        if (binding.key_code == key_code) {
            binding.action(app, key_code);
            return binding.then;
        }
    }
    return Then::later_pass;
}

void show_help(Application& app) {
    const console::CommandOutcome outcome = app.console.run_command("lis velcor.dok");
    form::redraw_form(app.console, app.design.name);
    if (const std::optional<std::string_view> reason = why_help_failed(outcome)) {
        form::show_failure(app.console, "mostrare", "l'aiuto", *reason);
        form::redraw_form(app.console, app.design.name);
    }
}

void design_calculation(Application& app) {
    app.results = calc::calculate(app.design, app.active_copy, calc::italian_mains_hz);
    form::show_results(app.console, app.design, app.results);
}

void end_program(Application& app) {
    app.console.set_colours(light_grey, black);
    app.console.clear_screen();
    app.console.present_last_clear();
}

}  // namespace trasfo::app
