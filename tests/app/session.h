// A scripted run of the whole program on a headless console in a temporary directory.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/recording_terminal.h"
#include "support/screen_picture.h"
#include "support/temporary_directory.h"

namespace trasfo::testing {

inline constexpr const char* usual_parameters = " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n";

struct Session {
    // The directory holds param.dat with these bytes, or none.
    explicit Session(std::optional<std::string> parameter_file = usual_parameters);

    // Runs the program from start-up over the keys typed so far; an Esc ends it.
    void run();
    // The screen as it was shown while the n-th key was awaited (0 is the first).
    const console::Screen& frame(std::size_t n) const { return terminal->screens.at(n); }
    // The screen shown while the last key (the closing Esc) was awaited.
    const console::Screen& last_frame() const {
        return terminal->screens.at(terminal->screens.size() - 2);
    }

    TemporaryDirectory directory;
    RecordingTerminal* terminal;
    console::Console console;
    app::Application app;
};

}  // namespace trasfo::testing
