// The sequences terminals send for the keys of a PC keyboard in their legacy encodings, as a
// list to feed the key decoders with, and whether some bytes make a whole sequence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trasfo::testing {

// The xterm family's (xterm, GNOME Terminal, Konsole, kitty without its protocol, rxvt, tmux,
// screen): cursor and function keys alone and with each modifier, the keypad in application
// mode, rxvt's own forms.
std::vector<std::string> xterm_key_sequences();
// The Linux console's.
std::vector<std::string> linux_console_key_sequences();

// Whether the bytes (Esc first) are a whole escape sequence, so nothing more belongs to it.
bool sequence_complete(std::string_view bytes);

}  // namespace trasfo::testing
