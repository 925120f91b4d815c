#include "app/app.h"
#include "design/parameter_file.h"
#include "files/files.h"

namespace trasfo::app {
namespace {

// A parameter that is zero in the active copy takes its start-up default, where it has one.
void apply_default_rule(design::SetupParameters& active) {
    for (const design::SetupParameter& parameter : design::setup_parameters) {
        float& value = active.*parameter.value;
        if (value == 0 && parameter.start_up_default) {
            value = *parameter.start_up_default;
        }
    }
}

}  // namespace

void start_up(Application& app) {
    app.console.set_text_area(1, console::screen_rows);
    app.console.clear_screen();
    app.console.remove_stale_temporaries();
    const bool read = design::read_parameter_file(app.console, app.parameter_fallbacks,
                                                  app.setup_copy, app.active_copy);
    apply_default_rule(app.active_copy);
    if (read) {
        app.design.name = "ULTIMO";
    }
    design::set_default_design(app.design);
    if (app.start_design) {
        // As L would, over the first screen: an empty name is the design's own.
        draw_first_screen(app);
        (void)files::load_named_design(
            app.console, app.design,
            app.start_design->empty() ? app.design.name : *app.start_design);
    }
    remember_saved(app);
    run_main_loop(app);
}

}  // namespace trasfo::app
