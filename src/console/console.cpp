#include "console/console.h"

#include <fcntl.h>

#include <csignal>
#include <utility>

#include "console/internal/beneath.h"

namespace trasfo::console {

namespace {

// The directory itself, for reading its entries and syncing a rename in it; merely held when it
// may not be read. An invalid descriptor when it cannot be opened at all.
WorkingDirectory open_working_directory(const std::filesystem::path& path, StepOpening opening) {
    UniqueFd descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.valid()) {
        descriptor.reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    std::error_code error;
    std::string full_path =
        descriptor.valid()
            ? path_of_directory(descriptor.get(), std::filesystem::absolute(path, error))
            : std::string();
    return {std::move(descriptor), std::move(full_path), opening};
}

}  // namespace

Console::Console(std::unique_ptr<Terminal> terminal, std::filesystem::path directory,
                 StepOpening opening)
    : terminal_(std::move(terminal)),
      directory_path_(std::move(directory)),
      step_opening_(opening) {
    // Past the file size limit a write is to fail (and count as a full disk), not to kill us;
    // set once, for every file the console will write.
    std::signal(SIGXFSZ, SIG_IGN);
}

const WorkingDirectory& Console::working_directory() {
    if (!directory_) {
        directory_ = open_working_directory(directory_path_, step_opening_);
    }
    return *directory_;
}

void Console::present_last_clear() {
    terminal_->present_last_clear(screen_);
    screen_.start_next_frame();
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

Keystroke Console::read_answer(std::string_view question) {
    if (!input_ended_) {
        const auto keystroke = terminal_->next_answer(screen_, question);
        screen_.start_next_frame();
        frame_owed_ = false;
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
