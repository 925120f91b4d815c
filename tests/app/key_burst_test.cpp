// Keys that arrive together are all acted on before one frame is shown, and the screen then is
// the one that showing every key would have left; a key that waits for something else (a
// prompt, a message, the viewer) still finds its frame shown first.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/recording_terminal.h"
#include "support/screen_picture.h"
#include "support/temporary_directory.h"

namespace trasfo::testing {
namespace {

namespace key = console::key;
using console::Keystroke;

// Writes what the console asked of it in order: F a frame shown, k a key taken, C a command,
// T a tone, B the bell.
class LoggingTerminal : public RecordingTerminal {
  public:
    void present(const console::Screen& screen) override {
        RecordingTerminal::present(screen);
        log += 'F';
    }
    std::optional<Keystroke> next_keystroke() override {
        const std::optional<Keystroke> keystroke = RecordingTerminal::next_keystroke();
        if (keystroke) {
            log += 'k';
        }
        return keystroke;
    }
    void bell() override { log += 'B'; }
    void play_notes(std::span<const console::Note>) override { log += 'T'; }
    console::CommandOutcome run_command(const std::string&) override {
        log += 'C';
        return {};
    }
    std::string log;
};

struct ProgramRun {
    // The program from start-up over the keys, all typed together or each after the one
    // before was read; the input ends after them.
    ProgramRun(const std::vector<Keystroke>& keys, bool together) {
        directory.write("param.dat", " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n");
        auto owned = std::make_unique<LoggingTerminal>();
        terminal = owned.get();
        terminal->keys_arrive_together = together;
        for (const Keystroke keystroke : keys) {
            terminal->type(keystroke);
        }
        console = std::make_unique<console::Console>(std::move(owned), directory.path());
        app = std::make_unique<app::Application>(*console);
        app::start_up(*app);
    }
    // The screen after the last key: the frame shown when the input ended.
    const console::Screen& after_the_keys() const {
        return terminal->screens.at(terminal->screens.size() - 2);
    }

    TemporaryDirectory directory;
    LoggingTerminal* terminal = nullptr;
    std::unique_ptr<console::Console> console;
    std::unique_ptr<app::Application> app;
};

constexpr Keystroke right{0, key::right}, up{0, key::up}, down{0, key::down},
    page_up{0, key::page_up}, f1{0, key::f1}, enter{13, key::enter}, letter_l{'l', key::l},
    letter_m{'m', key::m};
const Keystroke letter_x{'x', console::scan_code_of_character('x')};

TEST(KeyBurst, KeysTogetherShowOneFrameAndWhatWaitsStillFindsItsFrame) {
    struct Case {
        const char* what;
        std::vector<Keystroke> keys;
        const char* together;  // the log when the keys come together
        const char* one_by_one;
    };
    const Case cases[] = {
        // The closing F and F: the frame when the input ends, then the cleared screen.
        {"editing keys", {right, right, down, page_up, up}, "kkkkkFF", "FkFkFkFkFkFF"},
        // The viewer's frame, then the form drawn anew for the keys after it.
        {"the help", {right, f1, right}, "kkFCkFF", "FkFkFCFkFF"},
        // The prompt shows the value stepped before it; its keys are each shown.
        {"a save's prompt", {right, letter_m, letter_x, enter, right}, "kkFkFkkFF", "FkFkFkFkFkFF"},
        // A load that fails: the prompt, then the message, which takes the next key.
        {"a failed load's message",
         {letter_l, letter_x, enter, right, right},
         "kFkFkFkkFF",
         "FkFkFkFkFkFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun together(c.keys, true);
        const ProgramRun one_by_one(c.keys, false);
        EXPECT_EQ(together.terminal->log, c.together);
        EXPECT_EQ(one_by_one.terminal->log, c.one_by_one);
        EXPECT_EQ(screen_text(together.after_the_keys()), screen_text(one_by_one.after_the_keys()));
        EXPECT_EQ(together.app->design.values, one_by_one.app->design.values);
    }
}

}  // namespace
}  // namespace trasfo::testing
