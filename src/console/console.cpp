#include "console/console.h"

#include <csignal>
#include <utility>

#include "console/internal/text_file.h"

namespace trasfo::console {

Console::Console(std::unique_ptr<Terminal> terminal, std::filesystem::path directory)
    : terminal_(std::move(terminal)), directory_(std::move(directory)) {
    // Past the file size limit a write is to fail (and count as a full disk), not to kill us;
    // set once, for every file the console will write.
    std::signal(SIGXFSZ, SIG_IGN);
}

Console::~Console() {
    (void)close_files();
}

void Console::present_last_clear() {
    terminal_->present_last_clear(screen_);
    screen_.start_next_frame();
}

// The terminal has seen every change so far: the next frame's changes count from here.
void Console::present() {
    terminal_->present(screen_);
    screen_.start_next_frame();
}

Keystroke Console::read_keystroke() {
    if (!input_ended_) {
        present();
        if (const auto keystroke = terminal_->next_keystroke()) {
            return *keystroke;
        }
        input_ended_ = true;
    }
    return {27, key::esc};
}

CommandOutcome Console::run_command(const std::string& command_line) {
    present();
    return terminal_->run_command(command_line);
}

}  // namespace trasfo::console
