#include "console/headless_terminal.h"

namespace trasfo::console {

void HeadlessTerminal::type_text(std::string_view cp437_text) {
    for (char c : cp437_text) {
        const auto character = static_cast<std::uint8_t>(c);
        type({character, scan_code_of_character(character)});
    }
}

std::optional<Keystroke> HeadlessTerminal::next_keystroke() {
    if (script.empty()) {
        return std::nullopt;
    }
    const Keystroke next = script.front();
    script.pop_front();
    return next;
}

}  // namespace trasfo::console
