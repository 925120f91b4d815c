// Keys taken in a burst owe the terminal a frame; whatever waits for the user or sounds shows it
// first, and a key that has not arrived yet is awaited after a frame as ever.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "console/headless_terminal.h"

namespace trasfo::console {
namespace {

// Writes in order what the console asked of it: F a frame, k a key taken, B the bell, T notes,
// C a command.
class LoggingTerminal : public HeadlessTerminal {
  public:
    void present(const Screen& screen) override {
        HeadlessTerminal::present(screen);
        log += 'F';
    }
    std::optional<Keystroke> next_keystroke() override {
        const auto keystroke = HeadlessTerminal::next_keystroke();
        log += keystroke ? "k" : "";
        return keystroke;
    }
    void bell() override { log += 'B'; }
    void play_notes(std::span<const Note>) override { log += 'T'; }
    CommandOutcome run_command(const std::string&) override {
        log += 'C';
        return {};
    }
    std::string log;
};

TEST(KeyBurst, WhatWaitsOrSoundsShowsTheFrameTheBurstOwes) {
    const Note note{440, 10};
    const struct {
        const char* what;
        std::function<void(Console&)> then;
        const char* log;  // after two keys of a burst, then this
    } cases[] = {
        {"the bell", [](Console& console) { console.bell(); }, "kkFB"},
        {"notes",
         [&](Console& console) {
             console.play_notes({&note, 1});
         },
         "kkFT"},
        {"the bell twice", [](Console& console) { console.bell(), console.bell(); }, "kkFBB"},
        {"a command", [](Console& console) { (void)console.run_command("x"); }, "kkFC"},
        {"a key awaited", [](Console& console) { (void)console.read_keystroke(); }, "kkFk"},
        {"a prompt", [](Console& console) { (void)console.read_line("? "); }, "kkFk"},
        // The last key of the burst taken, the next one is awaited after a frame.
        {"the burst's end",
         [](Console& console) {
             (void)console.read_key_code_in_burst();
             (void)console.read_key_code_in_burst();
         },
         "kkkF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto owned = std::make_unique<LoggingTerminal>();
        LoggingTerminal& terminal = *owned;
        terminal.keys_arrive_together = true;
        terminal.press(key::right);
        terminal.press(key::left);
        terminal.type({13, key::enter});
        Console console(std::move(owned));
        (void)console.read_key_code_in_burst();
        (void)console.read_key_code_in_burst();
        c.then(console);
        EXPECT_EQ(terminal.log, c.log);
    }
}

}  // namespace
}  // namespace trasfo::console
