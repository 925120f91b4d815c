#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace trasfo::console {
namespace {

const KeyboardSettings xterm_keys = keyboard_settings("tmux-256color", nullptr);
const KeyboardSettings linux_keys = keyboard_settings("linux", nullptr);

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
        {"\x1b[57413u", {0, 0}},        {"\x1b[?1;2c", {0, 0}},   {"\x1bOz", {0, 0}},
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
        EXPECT_EQ(decode_character(character, alt, xterm_keys), expected)
            << static_cast<unsigned>(character) << (alt ? " with Alt" : "");
    }
}

TEST(KeyDecoder, ControlAndEditingCharacters) {
    const CharacterCase cases[] = {
        {13, false, {13, key::enter}},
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
        EXPECT_EQ(decode_character(character, alt, xterm_keys), expected)
            << static_cast<unsigned>(character) << (alt ? " with Alt" : "");
    }
}

TEST(KeyDecoder, CharactersTypedAsUnicodeBecomeCodePage437) {
    EXPECT_EQ(decode_character(U'è', false, xterm_keys), (Keystroke{138, 0}));
    EXPECT_EQ(decode_character(U'à', false, xterm_keys), (Keystroke{133, 0}));
    EXPECT_EQ(decode_character(U'ù', false, xterm_keys), (Keystroke{151, 0}));
    EXPECT_EQ(decode_character(U'€', false, xterm_keys), (Keystroke{0, 0})) << "not in CP437";
    EXPECT_EQ(decode_character(U'\u0152', false, xterm_keys), (Keystroke{0, 0}));
}

TEST(KeyDecoder, MainPlusAndMinusStepOnlyWhenAskedFor) {
    const KeyboardSettings stepping = keyboard_settings("xterm-256color", "tastiera");
    EXPECT_EQ(decode_character(U'+', false, stepping), (Keystroke{'+', key::keypad_plus}));
    EXPECT_EQ(decode_character(U'-', false, stepping), (Keystroke{'-', key::keypad_minus}));
    EXPECT_EQ(decode_character(U'=', false, stepping), (Keystroke{'=', key::plus}));
    const KeyboardSettings other_value = keyboard_settings("xterm-256color", "tastierino");
    EXPECT_EQ(decode_character(U'+', false, other_value), (Keystroke{'+', key::plus}));
}

TEST(KeyDecoder, NamesFromTheTerminalDescription) {
    const struct {
        std::string_view name;
        std::optional<Keystroke> expected;
    } cases[] = {
        {"KEY_UP", Keystroke{0, key::up}},
        {"KEY_NPAGE", Keystroke{0, key::page_down}},
        {"KEY_F(1)", Keystroke{0, key::f1}},
        {"KEY_F(13)", Keystroke{0, 84}},   // Shift+F1
        {"KEY_F(25)", Keystroke{0, 94}},   // Ctrl+F1
        {"KEY_F(49)", Keystroke{0, 104}},  // Alt+F1
        {"kUP5", Keystroke{0, key::ctrl_up}},
        {"kDN5", Keystroke{0, key::ctrl_down}},
        {"kDN", Keystroke{0, key::down}},
        {"kLFT3", Keystroke{0, 155}},
        {"KEY_ENTER", Keystroke{13, key::enter}},
        {"KEY_BACKSPACE", Keystroke{8, key::backspace}},
        {"KEY_A1", Keystroke{'7', key::home}},
        {"kpADD", Keystroke{'+', key::keypad_plus}},
        {"kpSUB", Keystroke{'-', key::keypad_minus}},
        {"KEY_SUSPEND", Keystroke{26, 44}},
        {"KEY_MOUSE", std::nullopt},
        {"KEY_RESIZE", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(decode_key_name(name, false), expected) << name;
    }
    EXPECT_EQ(decode_key_name("KEY_UP", true), (Keystroke{0, 152}));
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
        EXPECT_EQ(sequence_complete(bytes), complete) << printable(bytes);
    }
}

// Every sequence taught to the terminal library is complete and stands for a known key, and
// the two families disagree on the one sequence they read differently.
TEST(KeyDecoder, TaughtSequencesAreWholeAndKnown) {
    for (const KeyboardSettings& settings : {xterm_keys, linux_keys}) {
        const auto sequences = key_sequences(settings.family);
        EXPECT_GT(sequences.size(), 20u);
        for (const std::string& bytes : sequences) {
            EXPECT_TRUE(sequence_complete(bytes)) << printable(bytes);
            const auto keystroke = decode_sequence(bytes, settings);
            if (keystroke) {
                EXPECT_NE(keystroke->scan_code, 0) << printable(bytes);
            }
        }
    }
    EXPECT_NE(decode_sequence("\x1bOS", xterm_keys), decode_sequence("\x1bOS", linux_keys));
}

}  // namespace
}  // namespace trasfo::console
