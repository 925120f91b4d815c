// Each terminal's modes, from the one table: set on entering, undone in the reverse order on
// leaving and on the crash path, and set again after a stop without pushing or saving twice.
#include "platform/internal/terminal_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace trasfo::platform {
namespace {

// A description whose every capability reads as its own name.
std::string named_capability(const char* name) {
    return std::string("<") + name + ">";
}

constexpr std::string_view xterm_saved_and_set = "\x1b[?1035;1036;1039s\x1b[?1035l\x1b[?1036;1039h";
constexpr std::string_view xterm_set = "\x1b[?1035l\x1b[?1036;1039h";
constexpr std::string_view xterm_restored = "\x1b[?1035;1036;1039r";

struct TerminalCase {
    const char* terminal;
    TerminalFindings findings;
    std::string enter, again, leave;
    PlusMinusRule plus_minus;
};

std::string cat(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    return text;
}

TEST(TerminalProfile, EachTerminalsModesInOutAndOnTheCrashPath) {
    using enum PlusMinusRule;
    constexpr TerminalFamily xterm_family = TerminalFamily::xterm;
    // Found: the protocol's flags reported, the XTVERSION reply, the family, TERM,
    // XTERM_VERSION and TRASFO_PIU_MENO.
    const TerminalCase cases[] = {
        {"kitty",
         {true, "kitty(0.26.5)", xterm_family, "xterm-kitty", nullptr, nullptr},
         "<smkx>\x1b=\x1b[>25u",
         "<smkx>\x1b=\x1b[=25u",
         "\x1b[<u\x1b><rmkx>",
         keypad_only},
        {"xterm by its reply",
         {false, "XTerm(379)", xterm_family, "xterm-256color", nullptr, nullptr},
         cat({"<smkx>\x1b=", xterm_saved_and_set}),
         cat({"<smkx>\x1b=", xterm_set}),
         cat({xterm_restored, "\x1b><rmkx>"}),
         keypad_only},
        {"xterm without a reply",
         {false, std::nullopt, xterm_family, "xterm", "XTerm(379)", nullptr},
         cat({"<smkx>\x1b=", xterm_saved_and_set}),
         cat({"<smkx>\x1b=", xterm_set}),
         cat({xterm_restored, "\x1b><rmkx>"}),
         keypad_only},
        {"urxvt started from xterm",
         {false, std::nullopt, xterm_family, "rxvt-unicode-256color", "XTerm(379)", nullptr},
         "<smkx>\x1b=",
         "<smkx>\x1b=",
         "\x1b><rmkx>",
         main_keys_step},
        {"a VTE terminal, answering with neither",
         {false, std::nullopt, xterm_family, "xterm-256color", nullptr, nullptr},
         "<smkx>\x1b=",
         "<smkx>\x1b=",
         "\x1b><rmkx>",
         main_keys_step},
        {"st, told to keep the keypad's keys apart",
         {false, std::nullopt, xterm_family, "st-256color", nullptr, "tastierino"},
         "<smkx>\x1b=",
         "<smkx>\x1b=",
         "\x1b><rmkx>",
         keypad_only},
        {"xterm, told that the main keys step",
         {false, "XTerm(379)", xterm_family, "xterm", nullptr, "tastiera"},
         cat({"<smkx>\x1b=", xterm_saved_and_set}),
         cat({"<smkx>\x1b=", xterm_set}),
         cat({xterm_restored, "\x1b><rmkx>"}),
         main_keys_step},
        {"the Linux console",
         {false, std::nullopt, TerminalFamily::linux_console, "linux", nullptr, nullptr},
         "<smkx>\x1b=",
         "<smkx>\x1b=",
         "\x1b><rmkx>",
         keypad_only},
    };
    for (const TerminalCase& terminal : cases) {
        SCOPED_TRACE(terminal.terminal);
        const TerminalProfile profile(terminal.findings, named_capability);
        EXPECT_EQ(profile.enter_modes(), terminal.enter);
        EXPECT_EQ(profile.modes_again(), terminal.again);
        EXPECT_EQ(profile.leave_modes(), terminal.leave);
        EXPECT_EQ(profile.crash_restore(), "<sgr0><op><cnorm>" + terminal.leave + "<rmcup>\r\n");
        EXPECT_EQ(profile.plus_minus(), terminal.plus_minus);
    }
}

// A description without a screen for the program, as the Linux console's: nothing to enter or
// leave, and the clear it ends on stays in sight.
std::string capability_without_own_screen(const char* name) {
    const std::string_view wanted = name;
    return wanted == "smcup" || wanted == "rmcup" ? "" : named_capability(name);
}

TEST(TerminalProfile, AScreenOfItsOwnWhereTheDescriptionHasOne) {
    const TerminalFindings linux_console{false,   std::nullopt, TerminalFamily::linux_console,
                                         "linux", nullptr,      nullptr};
    const TerminalProfile with_screen(linux_console, named_capability);
    const TerminalProfile without_screen(linux_console, capability_without_own_screen);
    EXPECT_TRUE(with_screen.quirks().own_screen);
    EXPECT_FALSE(without_screen.quirks().own_screen);
    EXPECT_EQ(without_screen.crash_restore(), "<sgr0><op><cnorm>\x1b><rmkx>\r\n");
}

}  // namespace
}  // namespace trasfo::platform
