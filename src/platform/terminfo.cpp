#include "platform/internal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

namespace trasfo::platform {
namespace {

bool flag(const char* name) {
    return tigetflag(name) > 0;
}

}  // namespace

namespace {

// The plain forms of the motions (text, %i, %p1 or %p2 and %d, %%), expanded here as tiparm
// would, at a tenth of its work; nothing for any other form, which tiparm then expands.
std::optional<std::string> expand_plain(const std::string& capability, int first, int second) {
    std::string text;
    int parameters[2] = {first, second};
    int pushed = 0;
    bool have_pushed = false;
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability[at] != '%') {
            text += capability[at];
            continue;
        }
        if (++at == capability.size()) {
            return std::nullopt;
        }
        const char code = capability[at];
        if (code == '%') {
            text += '%';
        } else if (code == 'i') {
            ++parameters[0];
            ++parameters[1];
        } else if (code == 'p' && at + 1 < capability.size() &&
                   (capability[at + 1] == '1' || capability[at + 1] == '2')) {
            pushed = parameters[capability[++at] - '1'];
            have_pushed = true;
        } else if (code == 'd' && have_pushed) {
            text += std::to_string(pushed);
            have_pushed = false;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

}  // namespace

std::string expand_capability(const std::string& capability, int first, int second) {
    if (capability.empty()) {
        return {};
    }
    if (auto plain = expand_plain(capability, first, second)) {
        return *std::move(plain);
    }
    const char* text = tiparm(capability.c_str(), first, second);
    return text != nullptr ? std::string(text) : std::string();
}

std::string terminal_capability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return {};
    }
    std::string text;
    for (const char* at = value; *at != '\0'; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            if (const char* end = std::strchr(at, '>'); end != nullptr) {
                at = end;
                continue;
            }
        }
        text += *at;
    }
    return text;
}

TerminalStrings current_terminal_strings() {
    TerminalStrings strings;
    strings.move_to = terminal_capability("cup");
    strings.move_to_row = terminal_capability("vpa");
    strings.move_to_column = terminal_capability("hpa");
    strings.move_right = terminal_capability("cuf");
    strings.move_left_one = terminal_capability("cub1");
    strings.line_start = terminal_capability("cr");
    strings.foreground = terminal_capability("setaf");
    strings.background = terminal_capability("setab");
    if (strings.foreground.empty() || strings.background.empty()) {
        strings.foreground = terminal_capability("setf");
        strings.background = terminal_capability("setb");
        strings.pc_colour_numbers = true;
    }
    strings.attributes_off = terminal_capability("sgr0");
    strings.colours_off = terminal_capability("op");
    strings.bold = terminal_capability("bold");
    strings.reverse = terminal_capability("rev");
    strings.alternate_on = terminal_capability("smacs");
    strings.alternate_off = terminal_capability("rmacs");
    strings.erase_line = terminal_capability("el");
    strings.clear_all = terminal_capability("clear");
    strings.erases_in_colour = flag("bce");
    strings.insert_characters = terminal_capability("ich");
    strings.insert_one = terminal_capability("ich1");
    strings.insert_on = terminal_capability("smir");
    strings.insert_off = terminal_capability("rmir");
    strings.margins_off = terminal_capability("rmam");
    strings.margins_on = terminal_capability("smam");
    strings.wraps_at_margin = flag("am");
    strings.wrap_waits = flag("xenl");
    strings.moves_with_attributes = flag("msgr");
    return strings;
}

std::optional<TerminalStrings> terminal_strings_for(const char* type) {
    TERMINAL* const saved = cur_term;
    int error = 0;
    if (setupterm(type, STDOUT_FILENO, &error) != OK) {
        set_curterm(saved);
        return std::nullopt;
    }
    TerminalStrings strings = current_terminal_strings();
    TERMINAL* const loaded = set_curterm(saved);
    del_curterm(loaded);
    return strings;
}

}  // namespace trasfo::platform
