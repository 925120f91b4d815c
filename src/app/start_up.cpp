#include "app/app.h"

namespace trasfo::app {
namespace {

// Reads the four setup parameters into both copies, each value as soon as it is read; false
// when the file cannot be opened or ends before the fourth value.
bool read_parameter_file(Application& app) {
    console::Console& console = app.console;
    bool complete = console.close_files().ok() && console.open_text_file("param.dat").ok();
    float* active[] = {&app.active_copy.efficiency, &app.active_copy.section_index,
                       &app.active_copy.transfer_index, &app.active_copy.fill_index};
    float* setup[] = {&app.setup_copy.efficiency, &app.setup_copy.section_index,
                      &app.setup_copy.transfer_index, &app.setup_copy.fill_index};
    for (std::size_t i = 0; complete && i < 4; ++i) {
        const console::NumberRead read = console.read_number();
        complete = read.ok();
        if (complete) {
            *active[i] = read.value;
            *setup[i] = read.value;
        }
    }
    (void)console.close_files();
    return complete;
}

void apply_default_rule(design::SetupParameters& active) {
    if (active.efficiency == 0) {
        active.efficiency = 75;
    }
    if (active.section_index == 0) {
        active.section_index = 1.1f;
    }
    if (active.transfer_index == 0) {
        active.transfer_index = 5;
    }
}

}  // namespace

void start_up(Application& app) {
    app.console.set_text_area(1, console::screen_rows);
    app.console.clear_screen();
    const bool read = read_parameter_file(app);
    apply_default_rule(app.active_copy);
    if (read) {
        app.design.name = "ULTIMO";
    }
    design::set_default_design(app.design);
    run_main_loop(app);
}

}  // namespace trasfo::app
