#include <cstdio>
#include <span>
#include <utility>

#include "app/app.h"
#include "app/command_line.h"
#include "design/parameter_file.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
    const trasfo::app::CommandLine command_line =
        trasfo::app::read_command_line(std::span<const char* const>(
            const_cast<const char* const*>(argv) + 1, static_cast<std::size_t>(argc - 1)));
    // The environment and the locale, read here once for everything below.
    const trasfo::platform::Settings settings = trasfo::platform::read_settings();
    if (const auto status = trasfo::app::answer_command_line(command_line, stdout, stderr,
                                                             settings.charset.c_str())) {
        return *status;
    }
    auto terminal = trasfo::platform::open_real_terminal(settings);
    if (terminal == nullptr) {
        return 1;
    }
    trasfo::console::Console console(std::move(terminal));
    trasfo::app::Application app(console);
    app.workshop_enabled = trasfo::app::runs_as_bench(command_line, settings.officina);
    if (command_line.design) {
        app.start_design = trasfo::console::utf8_to_cp437(*command_line.design);
    }
    app.parameter_fallbacks = trasfo::design::parameter_file_fallbacks(
        {settings.config_home, settings.home, trasfo::platform::installed_data_directory()});
    trasfo::app::start_up(app);
    return 0;
}
