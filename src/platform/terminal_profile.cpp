#include "platform/internal/terminal_profile.h"

#include <iterator>

namespace trasfo::platform {
namespace {

// Which terminals a mode is for.
enum class Needs { every_terminal, xterm, kitty_protocol };

// Bytes as they stand, or the name of a capability of the terminal's description.
struct Bytes {
    std::string_view text;
    bool capability = false;
};

constexpr Bytes described(std::string_view name) {
    return {name, true};
}

struct TerminalMode {
    Needs needs;
    Bytes enter;
    Bytes again;
    Bytes leave;
};

// The program's modes, in the order they are set.
constexpr TerminalMode terminal_modes[] = {
    // The cursor keys in application mode, as the description has it.
    {Needs::every_terminal, described("smkx"), described("smkx"), described("rmkx")},
    // The keypad in application mode (DECKPAM), and back in numeric mode.
    {Needs::every_terminal, {"\x1b="}, {"\x1b="}, {"\x1b>"}},
    // xterm: its settings saved, then the keypad in application mode with NumLock on too, and
    // Alt and Meta sending Esc before the key rather than setting the eighth bit; then restored.
    {Needs::xterm,
     {"\x1b[?1035;1036;1039s\x1b[?1035l\x1b[?1036;1039h"},
     {"\x1b[?1035l\x1b[?1036;1039h"},
     {"\x1b[?1035;1036;1039r"}},
    // The kitty keyboard protocol: every key as an escape code, with its text (1 | 8 | 16),
    // pushed on the flag stack of the program's screen and popped before leaving it; set
    // again, the flags replace those on top of the stack.
    {Needs::kitty_protocol, {"\x1b[>25u"}, {"\x1b[=25u"}, {"\x1b[<u"}},
};

bool applies(Needs needs, const TerminalQuirks& quirks) {
    switch (needs) {
        case Needs::xterm:
            return quirks.xterm;
        case Needs::kitty_protocol:
            return quirks.kitty_protocol;
        case Needs::every_terminal:
            break;
    }
    return true;
}

std::string bytes_of(Bytes bytes, CapabilityLookup lookup) {
    return bytes.capability ? lookup(std::string(bytes.text).c_str()) : std::string(bytes.text);
}

TerminalQuirks find_quirks(const TerminalFindings& findings) {
    TerminalQuirks quirks;
    quirks.kitty_protocol = findings.keyboard_protocol;
    quirks.xterm =
        terminal_is_xterm(findings.version_reply, findings.terminal_type, findings.xterm_version);
    quirks.keypad_told_apart =
        quirks.kitty_protocol || quirks.xterm || findings.family == TerminalFamily::linux_console;
    return quirks;
}

}  // namespace

PlusMinusRule plus_minus_rule(const char* setting, bool keypad_told_apart) {
    const std::string_view asked = setting != nullptr ? setting : "";
    if (asked == "tastiera") {
        return PlusMinusRule::main_keys_step;
    }
    if (asked == "tastierino" || keypad_told_apart) {
        return PlusMinusRule::keypad_only;
    }
    return PlusMinusRule::main_keys_step;
}

bool terminal_is_xterm(std::optional<std::string_view> version_reply, const char* terminal_type,
                       const char* xterm_version) {
    if (version_reply) {
        return version_reply->starts_with("XTerm(");
    }
    const std::string_view type = terminal_type != nullptr ? terminal_type : "";
    return xterm_version != nullptr && *xterm_version != '\0' && type.starts_with("xterm");
}

TerminalProfile::TerminalProfile(const TerminalFindings& findings, CapabilityLookup capability)
    : quirks_(find_quirks(findings)),
      plus_minus_(plus_minus_rule(findings.plus_minus, quirks_.keypad_told_apart)) {
    quirks_.own_screen = !capability("smcup").empty();
    for (const TerminalMode& mode : terminal_modes) {
        if (applies(mode.needs, quirks_)) {
            enter_ += bytes_of(mode.enter, capability);
            again_ += bytes_of(mode.again, capability);
        }
    }
    for (auto mode = std::rbegin(terminal_modes); mode != std::rend(terminal_modes); ++mode) {
        if (applies(mode->needs, quirks_)) {
            leave_ += bytes_of(mode->leave, capability);
        }
    }
    crash_restore_ = capability("sgr0") + capability("op") + capability("cnorm") + leave_ +
                     capability("rmcup") + "\r\n";
}

}  // namespace trasfo::platform
