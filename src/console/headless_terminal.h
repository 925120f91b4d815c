// The terminal of the tests, benchmarks and fuzzers: no display, keys from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace trasfo::console {

// A terminal without a display, for tests and benchmarks: keys come from a script, and what the
// console asked of it is kept for inspection.
class HeadlessTerminal : public Terminal {
  public:
    void type(Keystroke keystroke) { script.push_back(keystroke); }
    // Scan code only, character 0 (cursor keys, function keys, and the letter keys as the
    // program reads them).
    void press(std::uint8_t scan_code) { type({0, scan_code}); }
    // Each byte with the scan code of its key on a PC keyboard (Enter for '\r').
    void type_text(std::string_view cp437_text);

    void present(const Screen&) override { ++presents; }
    std::optional<Keystroke> next_keystroke() override;
    bool keystroke_waiting() override { return keys_arrive_together && !script.empty(); }
    void bell() override { ++bells; }
    void play_notes(std::span<const Note> notes) override {
        tones.emplace_back(notes.begin(), notes.end());
    }
    CommandOutcome run_command(const std::string& command_line) override {
        commands.push_back(command_line);
        return command_outcome;
    }

    std::deque<Keystroke> script;
    int presents = 0;
    int bells = 0;
    std::vector<std::vector<Note>> tones;
    std::vector<std::string> commands;
    CommandOutcome command_outcome;  // what every command gives
    // The script's keys as if typed all at once: each is there before the one before is read.
    bool keys_arrive_together = false;
};

}  // namespace trasfo::console
