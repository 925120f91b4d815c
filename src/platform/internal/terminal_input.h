// The terminal's bytes: read as they come, while the decoder has room, and decoded into
// keystrokes and the replies to the start-up queries.
#pragma once

#include <optional>

#include "platform/internal/input_decoder.h"
#include "platform/internal/key_decoder.h"
#include "platform/internal/terminal_signals.h"
#include "platform/platform.h"

namespace trasfo::platform {

class TerminalInput {
  public:
    explicit TerminalInput(const Settings& settings);

    // Reads the replies to the start-up queries, sent just before, until the last has come or
    // the wait is over. Keys typed meanwhile wait in the decoder.
    const TerminalReplies& await_replies(int wait_ms);
    const KeyboardSettings& keyboard() const { return keyboard_; }
    // Under the kitty protocol the modifiers read differently.
    void set_kitty_protocol(bool on) { input_.set_kitty_protocol(on); }

    std::optional<console::Keystroke> take() { return input_.take(); }
    // A keystroke decoded from bytes already read: take() gives it without a wait.
    bool holds_keystroke() const { return input_.keys_waiting() > 0; }
    // Drops the keys before the first Esc that waits; false when none waits.
    bool skip_to_escape() { return input_.skip_to_escape(); }
    // The terminal has nothing more to give (hung up, or the read failed for good).
    bool ended() const { return ended_; }
    // Once it has ended: the keys the decoder still holds are let out; whether any are left.
    bool keys_left();

    // One wait: for the terminal's bytes, for a signal or another wake of the signals, or for
    // the end of the escape delay; then one read of what came.
    void wait(const TerminalSignals& signals);

  private:
    void read();

    KeyboardSettings keyboard_;
    InputDecoder input_;
    bool ended_ = false;
};

}  // namespace trasfo::platform
