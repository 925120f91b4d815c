// The terminal as start-up found it: what it is (xterm, the kitty keyboard protocol, the Linux
// console's keypad), what the main keyboard's + and - do there, and the program's modes on it.
// Every mode is one row of a table, so that entering, leaving, the restore after a crash or a
// signal and the modes set again after a stop from outside all read the same list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/internal/key_decoder.h"

namespace trasfo::platform {

// What sets the terminal apart from the others, as far as the program's modes go.
struct TerminalQuirks {
    bool xterm = false;              // xterm itself: its own keyboard modes are set
    bool kitty_protocol = false;     // keys come by the kitty keyboard protocol
    bool keypad_told_apart = false;  // the keypad's + and - come apart from the main keyboard's
    bool own_screen = false;         // the description has a screen for the program (smcup)
};

// What start-up learnt: the replies to its queries and the settings that bear on them.
struct TerminalFindings {
    bool keyboard_protocol = false;                 // the protocol's flags were reported
    std::optional<std::string_view> version_reply;  // XTVERSION, when answered
    TerminalFamily family = TerminalFamily::xterm;
    const char* terminal_type = nullptr;  // TERM
    const char* xterm_version = nullptr;  // XTERM_VERSION
    const char* plus_minus = nullptr;     // TRASFO_PIU_MENO
};

// The rule for TRASFO_PIU_MENO (null when unset): "tastiera" makes the main keys step,
// "tastierino" keeps the PC's rule; otherwise the main keys step unless the terminal tells the
// keypad apart.
PlusMinusRule plus_minus_rule(const char* setting, bool keypad_told_apart);

// Whether the terminal is xterm itself: its XTVERSION reply names it; without a reply, xterm's
// own XTERM_VERSION with a TERM of the xterm kind (XTERM_VERSION alone is inherited by every
// program started from an xterm, other terminals and tmux among them).
bool terminal_is_xterm(std::optional<std::string_view> version_reply, const char* terminal_type,
                       const char* xterm_version);

// A string capability of the terminal's description, empty when it lacks it.
using CapabilityLookup = std::string (*)(const char* name);

class TerminalProfile {
  public:
    TerminalProfile(const TerminalFindings& findings, CapabilityLookup capability);

    const TerminalQuirks& quirks() const { return quirks_; }
    PlusMinusRule plus_minus() const { return plus_minus_; }

    // The modes on, in the table's order; written once the program's screen is on.
    const std::string& enter_modes() const { return enter_; }
    // The modes off, in the reverse order, before the program's screen is left.
    const std::string& leave_modes() const { return leave_; }
    // The modes set again where someone else may have changed them while the program was
    // stopped, without saving or pushing a second time what entering saved or pushed.
    const std::string& modes_again() const { return again_; }
    // What a crash or an ending signal writes from its handler: the attributes and the cursor
    // normal, the modes off, the program's screen left, the cursor on a line of its own.
    const std::string& crash_restore() const { return crash_restore_; }

  private:
    TerminalQuirks quirks_;
    PlusMinusRule plus_minus_ = PlusMinusRule::keypad_only;
    std::string enter_, leave_, again_, crash_restore_;
};

}  // namespace trasfo::platform
