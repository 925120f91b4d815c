// From what a terminal sends to PC keystrokes (private to the platform). Pure: no terminal
// library here, so every mapping can be checked from tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace trasfo::platform {

using console::Keystroke;

// Which escape sequences a terminal sends for its keypad: the xterm family (xterm, GNOME
// Terminal, Konsole, kitty, rxvt, tmux, screen) or the Linux console, whose keypad minus is
// the xterm family's F4.
enum class TerminalFamily { xterm, linux_console };

struct KeyboardSettings {
    TerminalFamily family = TerminalFamily::xterm;
    // The terminal reports keys by the kitty keyboard protocol (CSI code;modifiers;text u), so
    // its modifier bit 8 is Super, not Meta.
    bool kitty_protocol = false;
};

// The settings for a terminal type ($TERM, null when unset).
KeyboardSettings keyboard_settings(const char* terminal_type);

// What the main keyboard's + and - do. A terminal that sends the keypad's + and - as plain
// characters cannot be told apart from the main keyboard's keys; there the main keys give the
// keypad's codes, so that stepping works at all.
enum class PlusMinusRule : std::uint8_t {
    keypad_only,     // main + and - are keys of their own (13 and 12), as on a PC
    main_keys_step,  // main + and - give the keypad's codes (78 and 74)
};

// The keystroke under the rule: only the main keyboard's + and - change.
Keystroke apply_plus_minus_rule(Keystroke keystroke, PlusMinusRule rule);

// A character the terminal delivered (Unicode, control characters included), typed alone or
// with Alt (an Esc that came together with it).
Keystroke decode_character(char32_t character, bool alt);

// An escape sequence, Esc included. A key the program does not know gives scan code 0, Esc
// with one character is that character with Alt, and Esc before a sequence adds Alt to it.
// Nothing for sequences that are no keystroke (NumLock on the Linux console, a modifier key
// pressed alone under the kitty protocol).
std::optional<Keystroke> decode_sequence(std::string_view bytes, const KeyboardSettings& settings);

}  // namespace trasfo::platform
