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

Keystroke Console::read_answer(std::string_view question) {
    if (!input_ended_) {
        const auto keystroke = terminal_->next_answer(screen_, question);
        screen_.start_next_frame();
        if (keystroke) {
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
