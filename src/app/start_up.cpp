#include "app/app.h"
#include "design/parameter_file.h"

namespace trasfo::app {
namespace {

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
    app.console.remove_stale_temporaries();
    const bool read = design::read_parameter_file(app.console, app.setup_copy, app.active_copy);
    apply_default_rule(app.active_copy);
    if (read) {
        app.design.name = "ULTIMO";
    }
    design::set_default_design(app.design);
    run_main_loop(app);
}

}  // namespace trasfo::app
