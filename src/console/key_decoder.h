// From what a terminal sends to PC keystrokes (private to the console). Pure: no terminal
// library here, so every mapping can be checked from tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace trasfo::console {

// Which escape sequences a terminal sends for its keypad: the xterm family (xterm, GNOME
// Terminal, Konsole, kitty, rxvt, tmux, screen) or the Linux console, whose keypad minus is
// the xterm family's F4.
enum class TerminalFamily { xterm, linux_console };

struct KeyboardSettings {
    TerminalFamily family = TerminalFamily::xterm;
    // The main keyboard's + and - act as the keypad's, for terminals whose keypad sends plain
    // characters that no program can tell apart.
    bool main_plus_minus_step = false;
};

// The settings for a terminal type ($TERM) and the value of TRASFO_PIU_MENO (either may be
// null when unset).
KeyboardSettings keyboard_settings(const char* terminal_type, const char* plus_minus_setting);

// A character the terminal delivered (Unicode, control characters included), typed alone or
// with Alt (an Esc that came together with it).
Keystroke decode_character(char32_t character, bool alt, const KeyboardSettings& settings);

// A key the terminal library recognised from the terminal's description, by the name the
// library gives it ("KEY_UP", "KEY_F(1)", "kUP5"), typed alone or with Alt. Nothing for events
// that are no keystroke (a mouse report, a resize).
std::optional<Keystroke> decode_key_name(std::string_view name, bool alt);

// An escape sequence, Esc included. A key the program does not know gives scan code 0, Esc
// with one character is that character with Alt, and Esc before a sequence adds Alt to it.
// Nothing for sequences that are no keystroke (NumLock on the Linux console).
std::optional<Keystroke> decode_sequence(std::string_view bytes, const KeyboardSettings& settings);

// Whether the bytes (Esc first) are a whole escape sequence, so nothing more belongs to it.
bool sequence_complete(std::string_view bytes);

// Every sequence that the family's keys send and the terminal library must learn, so that each
// arrives as one key.
std::vector<std::string> key_sequences(TerminalFamily family);

}  // namespace trasfo::console
