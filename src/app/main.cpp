#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <span>
#include <utility>

#include "app/app.h"
#include "app/command_line.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
    const trasfo::app::CommandLine command_line =
        trasfo::app::read_command_line(std::span<const char* const>(
            const_cast<const char* const*>(argv) + 1, static_cast<std::size_t>(argc - 1)));
    std::setlocale(LC_CTYPE, "");
    if (const auto status =
            trasfo::app::answer_command_line(command_line, stdout, stderr, nl_langinfo(CODESET))) {
        return *status;
    }
    auto terminal = trasfo::platform::open_real_terminal();
    if (terminal == nullptr) {
        return 1;
    }
    trasfo::console::Console console(std::move(terminal));
    trasfo::app::Application app(console);
    app.workshop_enabled = command_line.workshop;
    trasfo::app::start_up(app);
    return 0;
}
