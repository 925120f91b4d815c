// The PC keyboard: the scan codes the program acts on and one key press.
#pragma once

#include <cstdint>

namespace trasfo::console {

// The PC scan codes of the keys the program acts on.
namespace key {
inline constexpr std::uint8_t esc = 1, minus = 12, plus = 13, backspace = 14, tab = 15, e = 18,
                              r = 19, t = 20, enter = 28, p = 25, s = 31, f = 33, g = 34, l = 38,
                              c = 46, n = 49, m = 50, f1 = 59, f2 = 60, home = 71, up = 72,
                              page_up = 73, keypad_minus = 74, left = 75, right = 77,
                              keypad_plus = 78, end = 79, down = 80, page_down = 81, insert = 82,
                              del = 83, ctrl_up = 141, ctrl_down = 145;
}

// One key press: its character (0 for keys without one) and its PC scan code. A key the
// platform cannot map has scan code 0.
struct Keystroke {
    std::uint8_t character = 0;
    std::uint8_t scan_code = 0;
    friend bool operator==(Keystroke, Keystroke) = default;
};

// The PC scan code of the key that types a code page 437 character (0 when no key does).
std::uint8_t scan_code_of_character(std::uint8_t character);

}  // namespace trasfo::console
