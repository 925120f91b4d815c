#include "platform/internal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/internal/terminal_profile.h"
#include "support/key_sequences.h"

namespace trasfo::platform {

namespace key = console::key;
namespace {

const KeyboardSettings xterm_keys = keyboard_settings("tmux-256color");
const KeyboardSettings linux_keys = keyboard_settings("linux");

std::string printable(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        shown += c == '\x1b' ? std::string("\\E") : std::string(1, c);
    }
    return shown;
}

struct SequenceCase {
    std::string_view bytes;
    Keystroke expected;
};

// The keys of the main loop's table, as the xterm family, tmux included, sends them.
TEST(KeyDecoder, XtermFamilySequencesGiveTheirPcCodes) {
    const SequenceCase cases[] = {
        {"\x1b[A", {0, key::up}},
        {"\x1bOA", {0, key::up}},
        {"\x1b[B", {0, key::down}},
        {"\x1bOD", {0, key::left}},
        {"\x1b[C", {0, key::right}},
        {"\x1b[5~", {0, key::page_up}},
        {"\x1b[6~", {0, key::page_down}},
        {"\x1bOP", {0, key::f1}},
        {"\x1b[11~", {0, key::f1}},
        {"\x1b[1;5A", {0, key::ctrl_up}},
        {"\x1b[1;5B", {0, key::ctrl_down}},
        {"\x1bOa", {0, key::ctrl_up}},  // rxvt
        {"\x1bOb", {0, key::ctrl_down}},
        {"\x1bOk", {'+', key::keypad_plus}},
        {"\x1bOm", {'-', key::keypad_minus}},
        {"\x1bOM", {13, key::enter}},
        {"\x1bOx", {'8', key::up}},
        {"\x1bOr", {'2', key::down}},
        {"\x1bOt", {'4', key::left}},
        {"\x1bOv", {'6', key::right}},
        {"\x1bOy", {'9', key::page_up}},
        {"\x1bOs", {'3', key::page_down}},
        {"\x1bOS", {0, 62}},  // F4
        {"\x1b[2~", {0, key::insert}},
        {"\x1b[3~", {0, key::del}},
        {"\x1b[H", {0, key::home}},
        {"\x1b[F", {0, key::end}},
        {"\x1b[1~", {0, key::home}},
        {"\x1b[4~", {0, key::end}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(decode_sequence(bytes, xterm_keys), expected) << printable(bytes);
    }
}

TEST(KeyDecoder, LinuxConsoleKeypadAndFunctionKeys) {
    const SequenceCase cases[] = {
        {"\x1bOl", {'+', key::keypad_plus}},
        {"\x1bOS", {'-', key::keypad_minus}},
        {"\x1bOM", {13, key::enter}},
        {"\x1bOx", {'8', key::up}},
        {"\x1b[[A", {0, key::f1}},
        {"\x1b[[E", {0, 63}},
        {"\x1b[A", {0, key::up}},
        {"\x1b[5~", {0, key::page_up}},
        {"\x1b[25~", {0, 86}},  // Shift+F3
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(decode_sequence(bytes, linux_keys), expected) << printable(bytes);
    }
    EXPECT_EQ(decode_sequence("\x1bOP", linux_keys), std::nullopt) << "NumLock is no keystroke";
}

// Keys outside the table get codes of their own, none of them a code the table acts on.
TEST(KeyDecoder, OtherKeysGetTheirOwnPcCodes) {
    const SequenceCase cases[] = {
        {"\x1b[1;5D", {0, 115}},                                   // Ctrl+Left
        {"\x1b[1;5C", {0, 116}},                                   // Ctrl+Right
        {"\x1b[5;5~", {0, 132}},                                   // Ctrl+PgUp
        {"\x1b[6^", {0, 118}},                                     // rxvt's Ctrl+PgDn
        {"\x1b[1;2A", {0, key::up}},    {"\x1b[a", {0, key::up}},  // rxvt's Shift+Up
        {"\x1b[1;3A", {0, 152}},                                   // Alt+Up
        {"\x1b\x1b[A", {0, 152}},   // Alt as an Esc before the sequence
        {"\x1b[1;2P", {0, 84}},     // Shift+F1
        {"\x1b[15;5~", {0, 98}},    // Ctrl+F5
        {"\x1b[24~", {0, 134}},     // F12
        {"\x1b[Z", {0, key::tab}},  // Shift+Tab
        {"\x1bOj", {'*', 55}},          {"\x1bOo", {'/', 53}},    {"\x1bOn", {'.', key::del}},
        {"\x1bOp", {'0', key::insert}}, {"\x1bOu", {'5', 76}},    {"\x1b[E", {0, 76}},
        {"\x1b[99~", {0, 0}},  // unknown keys: scan code 0
        {"\x1b[57376u", {0, 0}},        {"\x1b[?1;2c", {0, 0}},   {"\x1bOz", {0, 0}},
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(decode_sequence(bytes, xterm_keys), expected) << printable(bytes);
    }
}

TEST(KeyDecoder, EscAloneAndEscWithACharacter) {
    EXPECT_EQ(decode_sequence("\x1b", xterm_keys), (Keystroke{27, key::esc}));
    EXPECT_EQ(decode_sequence("\x1bs", xterm_keys), (Keystroke{0, key::s}));
    EXPECT_EQ(decode_sequence("\x1bS", xterm_keys), (Keystroke{0, key::s}));
    EXPECT_EQ(decode_sequence("\x1b[", xterm_keys), (Keystroke{0, 26})) << "Alt+[";
    EXPECT_EQ(decode_sequence("\x1bO", xterm_keys), (Keystroke{0, 24})) << "Alt+O";
    EXPECT_EQ(decode_sequence("\x1b\x1b", xterm_keys), (Keystroke{0, key::esc}));
}

struct CharacterCase {
    char32_t character;
    bool alt;
    Keystroke expected;
};

TEST(KeyDecoder, LettersGiveTheirKeyWhateverTheShiftState) {
    const CharacterCase cases[] = {
        {U's', false, {'s', key::s}},  {U'S', false, {'S', key::s}}, {19, false, {19, key::s}},
        {U's', true, {0, key::s}},     {U'S', true, {0, key::s}},    {U'l', false, {'l', key::l}},
        {U'L', false, {'L', key::l}},  {12, false, {12, key::l}},    {U'l', true, {0, key::l}},
        {U'f', false, {'f', key::f}},  {U'F', false, {'F', key::f}}, {6, false, {6, key::f}},
        {U'f', true, {0, key::f}},     {U'm', false, {'m', key::m}}, {U'M', false, {'M', key::m}},
        {13, false, {13, key::enter}}, {U'm', true, {0, key::m}},
    };
    for (const auto& [character, alt, expected] : cases) {
        EXPECT_EQ(decode_character(character, alt), expected)
            << static_cast<unsigned>(character) << (alt ? " with Alt" : "");
    }
}

TEST(KeyDecoder, ControlAndEditingCharacters) {
    const CharacterCase cases[] = {
        {13, false, {13, key::enter}},
        {10, false, {10, key::enter}},  // a line feed: alacritty's keypad Enter, Ctrl+J
        {127, false, {8, key::backspace}},
        {8, false, {8, key::backspace}},
        {27, false, {27, key::esc}},
        {9, false, {9, key::tab}},
        {17, false, {17, 16}},  // Ctrl+Q
        {3, false, {3, 46}},
        {26, false, {26, 44}},  // Ctrl+C, Ctrl+Z
        {28, false, {28, 43}},  // Ctrl+Backslash
        {U'1', true, {0, 120}},
        {U'=', true, {0, 131}},  // Alt with the digit row
        {U'+', false, {'+', key::plus}},
        {U'-', false, {'-', key::minus}},
    };
    for (const auto& [character, alt, expected] : cases) {
        EXPECT_EQ(decode_character(character, alt), expected)
            << static_cast<unsigned>(character) << (alt ? " with Alt" : "");
    }
}

TEST(KeyDecoder, CharactersTypedAsUnicodeBecomeCodePage437) {
    EXPECT_EQ(decode_character(U'è', false), (Keystroke{138, 0}));
    EXPECT_EQ(decode_character(U'à', false), (Keystroke{133, 0}));
    EXPECT_EQ(decode_character(U'ù', false), (Keystroke{151, 0}));
    EXPECT_EQ(decode_character(U'€', false), (Keystroke{0, 0})) << "not in CP437";
    EXPECT_EQ(decode_character(U'\u0152', false), (Keystroke{0, 0}));
}

// The main keyboard's + and - give the keypad's codes where the terminal cannot tell the two
// apart, or where TRASFO_PIU_MENO asks; "tastierino" keeps the PC's rule everywhere.
TEST(KeyDecoder, PlusMinusRuleForEachTerminalAndSetting) {
    const struct {
        const char* setting;
        bool keypad_told_apart;
        PlusMinusRule expected;
    } cases[] = {
        {nullptr, false, PlusMinusRule::main_keys_step},
        {nullptr, true, PlusMinusRule::keypad_only},
        {"tastiera", true, PlusMinusRule::main_keys_step},
        {"tastiera", false, PlusMinusRule::main_keys_step},
        {"tastierino", false, PlusMinusRule::keypad_only},
        {"tastierino", true, PlusMinusRule::keypad_only},
        {"altro", false, PlusMinusRule::main_keys_step},
        {"", true, PlusMinusRule::keypad_only},
    };
    for (const auto& [setting, told_apart, expected] : cases) {
        EXPECT_EQ(plus_minus_rule(setting, told_apart), expected)
            << (setting ? setting : "(unset)") << (told_apart ? ", told apart" : "");
    }
    const auto stepping = PlusMinusRule::main_keys_step;
    EXPECT_EQ(apply_plus_minus_rule({'+', key::plus}, stepping),
              (Keystroke{'+', key::keypad_plus}));
    EXPECT_EQ(apply_plus_minus_rule({'-', key::minus}, stepping),
              (Keystroke{'-', key::keypad_minus}));
    EXPECT_EQ(apply_plus_minus_rule({'=', key::plus}, stepping), (Keystroke{'=', key::plus}));
    EXPECT_EQ(apply_plus_minus_rule({'_', key::minus}, stepping), (Keystroke{'_', key::minus}));
    EXPECT_EQ(apply_plus_minus_rule({0, 131}, stepping), (Keystroke{0, 131})) << "Alt+=";
    EXPECT_EQ(apply_plus_minus_rule({'+', key::plus}, PlusMinusRule::keypad_only),
              (Keystroke{'+', key::plus}));
}

TEST(KeyDecoder, XtermIsKnownByItsVersionReplyOrItsOwnEnvironment) {
    const struct {
        std::optional<std::string_view> reply;
        const char* term;
        const char* xterm_version;
        bool expected;
    } cases[] = {
        {"XTerm(379)", "xterm-256color", nullptr, true},
        {"XTerm(379)", "screen", nullptr, true},
        {"tmux 3.3a", "tmux-256color", "XTerm(379)", false},
        {"kitty(0.26.5)", "xterm-kitty", "XTerm(379)", false},
        {std::nullopt, "xterm-256color", "XTerm(379)", true},
        {std::nullopt, "xterm", "", false},
        {std::nullopt, "rxvt-unicode-256color", "XTerm(379)", false},
        {std::nullopt, "xterm-256color", nullptr, false},
        {std::nullopt, nullptr, "XTerm(379)", false},
    };
    for (const auto& [reply, term, xterm_version, expected] : cases) {
        EXPECT_EQ(terminal_is_xterm(reply, term, xterm_version), expected)
            << reply.value_or("(no reply)") << " " << (term ? term : "(no TERM)");
    }
}

// Under the kitty protocol every key comes as CSI code;modifiers;text u (or the protocol's
// forms of the cursor and function keys), with the lock states in the modifiers.
TEST(KeyDecoder, KittyProtocolKeys) {
    KeyboardSettings kitty = xterm_keys;
    kitty.kitty_protocol = true;
    const SequenceCase cases[] = {
        // the keypad, NumLock on (129: Num Lock) and off
        {"\x1b[57413;129;43u", {'+', key::keypad_plus}},
        {"\x1b[57412;129;45u", {'-', key::keypad_minus}},
        {"\x1b[57413u", {'+', key::keypad_plus}},
        {"\x1b[57414;129u", {13, key::enter}},
        {"\x1b[57399;129;48u", {'0', key::insert}},
        {"\x1b[57400;129;49u", {'1', key::end}},
        {"\x1b[57401;129;50u", {'2', key::down}},
        {"\x1b[57402;129;51u", {'3', key::page_down}},
        {"\x1b[57403;129;52u", {'4', key::left}},
        {"\x1b[57404;129;53u", {'5', 76}},
        {"\x1b[57405;129;54u", {'6', key::right}},
        {"\x1b[57406;129;55u", {'7', key::home}},
        {"\x1b[57407;129;56u", {'8', key::up}},
        {"\x1b[57408;129;57u", {'9', key::page_up}},
        {"\x1b[57409;129;46u", {'.', key::del}},
        {"\x1b[57410;129;47u", {'/', 53}},
        {"\x1b[57411;129;42u", {'*', 55}},
        {"\x1b[57415u", {'=', 13}},
        {"\x1b[57417u", {0, key::left}},
        {"\x1b[57418u", {0, key::right}},
        {"\x1b[57419u", {0, key::up}},
        {"\x1b[57420u", {0, key::down}},
        {"\x1b[57421u", {0, key::page_up}},
        {"\x1b[57422u", {0, key::page_down}},
        {"\x1b[57423u", {0, key::home}},
        {"\x1b[57424u", {0, key::end}},
        {"\x1b[57425u", {0, key::insert}},
        {"\x1b[57426u", {0, key::del}},
        {"\x1b[57427~", {0, 76}},
        {"\x1b[57419;5u", {0, key::ctrl_up}},
        // Esc, Enter, Tab, Backspace
        {"\x1b[27u", {27, key::esc}},
        {"\x1b[27;129u", {27, key::esc}},
        {"\x1b[13u", {13, key::enter}},
        {"\x1b[13;65u", {13, key::enter}},  // Caps Lock
        {"\x1b[9u", {9, key::tab}},
        {"\x1b[9;2u", {0, key::tab}},  // Shift+Tab
        {"\x1b[127u", {8, key::backspace}},
        // F1 to F4 without modifiers, and with them
        {"\x1b[P", {0, key::f1}},
        {"\x1b[Q", {0, 60}},
        {"\x1b[13~", {0, 61}},
        {"\x1b[S", {0, 62}},
        {"\x1b[1;2P", {0, 84}},
        {"\x1b[1;129P", {0, key::f1}},
        // Ctrl and Alt with letters, lock bits on; Super is no Alt
        {"\x1b[115;5u", {19, key::s}},
        {"\x1b[115;197u", {19, key::s}},  // Ctrl with Caps Lock and Num Lock
        {"\x1b[115;3u", {0, key::s}},
        {"\x1b[115;131u", {0, key::s}},
        {"\x1b[115;33u", {0, key::s}},  // Meta
        {"\x1b[109;5u", {13, key::m}},  // Ctrl+M: the save key, as on a PC
        {"\x1b[106;5u", {10, 36}},      // Ctrl+J
        {"\x1b[108;7u", {0, key::l}},   // Ctrl+Alt+L
        {"\x1b[115;9u", {0, 0}},        // Super+S
        {"\x1b[115;9;115u", {0, 0}},
        // modified arrows and keys of their own, lock bits on
        {"\x1b[A", {0, key::up}},
        {"\x1b[1;129A", {0, key::up}},
        {"\x1b[1;133A", {0, key::ctrl_up}},
        {"\x1b[1;5B", {0, key::ctrl_down}},
        {"\x1b[1;9A", {0, 0}},  // Super+Up
        {"\x1b[1;3A", {0, 152}},
        {"\x1b[5;129~", {0, key::page_up}},
        {"\x1b[6;5~", {0, 118}},
        // text keys by their text
        {"\x1b[115;;115u", {'s', key::s}},
        {"\x1b[115;2;83u", {'S', key::s}},
        {"\x1b[115;66;83u", {'S', key::s}},  // Caps Lock
        {"\x1b[61;2;43u", {'+', key::plus}},
        {"\x1b[45;;45u", {'-', key::minus}},
        {"\x1b[224;;224u", {133, 0}},  // à on an Italian keyboard
        {"\x1b[0;;232u", {138, 0}},    // è composed, with no key
        {"\x1b[97u", {'a', 30}},       // no text: the key's own
        {"\x1b[57376u", {0, 0}},       // F13
    };
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(decode_sequence(bytes, kitty), expected) << printable(bytes);
    }
    // Modifier and lock keys alone, and releases, are no keystrokes.
    for (std::string_view bytes :
         {"\x1b[57441;2u", "\x1b[57442;5u", "\x1b[57360;129u", "\x1b[57358u", "\x1b[97;1:3u"}) {
        EXPECT_EQ(decode_sequence(bytes, kitty), std::nullopt) << printable(bytes);
    }
}

TEST(KeyDecoder, SequenceEndsAreFound) {
    const struct {
        std::string_view bytes;
        bool complete;
    } cases[] = {
        {"\x1b", false},      {"\x1b[", false},     {"\x1b[1", false}, {"\x1b[1;", false},
        {"\x1b[1;5", false},  {"\x1b[1;5A", true},  {"\x1b[5~", true}, {"\x1b[2$", true},
        {"\x1b[[", false},    {"\x1b[[A", true},    {"\x1bO", false},  {"\x1bOk", true},
        {"\x1bO5", false},    {"\x1bO5A", true},    {"\x1bs", true},   {"\x1b\x1b[", false},
        {"\x1b\x1b[A", true}, {"\x1b[?1;2c", true},
    };
    for (const auto& [bytes, complete] : cases) {
        EXPECT_EQ(testing::sequence_complete(bytes), complete) << printable(bytes);
    }
}

// Every sequence of the legacy encodings is complete and stands for a known key, and the two
// families disagree on the one sequence they read differently.
TEST(KeyDecoder, LegacySequencesAreWholeAndKnown) {
    const struct {
        KeyboardSettings settings;
        std::vector<std::string> sequences;
    } families[] = {{xterm_keys, testing::xterm_key_sequences()},
                    {linux_keys, testing::linux_console_key_sequences()}};
    for (const auto& [settings, sequences] : families) {
        EXPECT_GT(sequences.size(), 20u);
        for (const std::string& bytes : sequences) {
            EXPECT_TRUE(testing::sequence_complete(bytes)) << printable(bytes);
            const auto keystroke = decode_sequence(bytes, settings);
            if (keystroke) {
                EXPECT_NE(keystroke->scan_code, 0) << printable(bytes);
            }
        }
    }
    EXPECT_NE(decode_sequence("\x1bOS", xterm_keys), decode_sequence("\x1bOS", linux_keys));
}

}  // namespace
}  // namespace trasfo::platform
