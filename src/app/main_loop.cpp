#include <array>

#include "app/app.h"
#include "calc/calc.h"
#include "edit/edit.h"
#include "files/files.h"

namespace trasfo::app {
namespace {

using console::colour::black;
using console::colour::blue;
using console::colour::light_grey;
namespace key = console::key;

using Action = void (*)(Application&, std::uint8_t key_code);

struct Binding {
    std::uint8_t key_code;
    Action action;
    Then then;
};

// The one place where key codes meet their actions.
constexpr std::array<Binding, 17> key_bindings = {{
    {key::l, [](Application& app, std::uint8_t) { files::load_design(app); }, Then::first_pass},
    {key::s, [](Application& app, std::uint8_t) { edit::setup_command(app); }, Then::later_pass},
    {key::f, [](Application& app, std::uint8_t) { files::write_report(app); }, Then::later_pass},
    {key::page_up, edit::step_extra_watts, Then::later_pass},
    {key::ctrl_up, edit::step_extra_watts, Then::later_pass},
    {key::page_down, edit::step_extra_watts, Then::later_pass},
    {key::ctrl_down, edit::step_extra_watts, Then::later_pass},
    {key::f1, [](Application& app, std::uint8_t) { show_help(app); }, Then::later_pass},
    {key::m, [](Application& app, std::uint8_t) { files::save_design(app); }, Then::later_pass},
    {key::esc, [](Application& app, std::uint8_t) { end_program(app); }, Then::end},
    {key::enter, [](Application& app, std::uint8_t) { edit::clear_secondary(app); },
     Then::later_pass},
    {key::keypad_minus, edit::step_value, Then::later_pass},
    {key::left, edit::step_value, Then::later_pass},
    {key::right, edit::step_value, Then::later_pass},
    {key::keypad_plus, edit::step_value, Then::later_pass},
    {key::down, edit::move_field, Then::later_pass},
    {key::up, edit::move_field, Then::later_pass},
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
    draw_main_form(app.console);
    app.console.set_colours(blue, light_grey);
    draw_design_name(app.console, app.design.name);
    return later_pass(app);
}

Then later_pass(Application& app) {
    draw_field_values(app.console, app.design, app.fields, app.current_field);
    calc::design_calculation(app);
    return dispatch_key(app, read_key_code(app.console));
}

std::uint8_t read_key_code(console::Console& console) {
    return console.read_keystroke().scan_code;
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
    app.console.run_command("lis velcor.dok");
    draw_main_form(app.console);
    draw_design_name(app.console, app.design.name);
}

void end_program(Application& app) {
    app.console.set_colours(light_grey, black);
    app.console.clear_screen();
    app.console.present();
}

}  // namespace trasfo::app
