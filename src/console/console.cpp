#include "console/console.h"

#include <utility>

#include "console/internal/text_file.h"

namespace trasfo::console {

Console::Console(std::unique_ptr<Terminal> terminal, std::filesystem::path directory)
    : terminal_(std::move(terminal)), directory_(std::move(directory)) {}

Console::~Console() {
    (void)close_files();
}

// The terminal has seen every change so far: the next frame's changes count from here.
void Console::present() {
    terminal_->present(screen_);
    screen_.start_next_frame();
    frame_owed_ = false;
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

std::uint8_t Console::read_key_code_in_burst() {
    if (input_ended_ || !terminal_->keystroke_waiting()) {
        return read_key_code();
    }
    if (const auto keystroke = terminal_->next_keystroke()) {
        frame_owed_ = true;
        return keystroke->scan_code;
    }
    input_ended_ = true;
    return key::esc;
}

CommandOutcome Console::run_command(const std::string& command_line) {
    present();
    return terminal_->run_command(command_line);
}

}  // namespace trasfo::console
