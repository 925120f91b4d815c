/*
 * Builds the scripted session and runs the program on its queued keys.
 */
#include "session.h"

namespace trasfo::testing {

namespace {
std::unique_ptr<RecordingTerminal> make_terminal(RecordingTerminal*& keep) {
    auto terminal = std::make_unique<RecordingTerminal>();
    keep = terminal.get();
    return terminal;
}
}  // namespace

// Building console fills in terminal and reads directory's path, so both must stay declared before
// console.
Session::Session(std::optional<std::string> parameter_file)
    : console(make_terminal(terminal), directory.path()), app(console) {
    if (parameter_file) {
        directory.write("param.dat", *parameter_file);
    }
}

void Session::run() {
    terminal->press(console::key::esc);
    app::start_up(app);
}

}  // namespace trasfo::testing
