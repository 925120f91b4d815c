#include "platform/internal/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace trasfo::platform {

using console::scan_code_of_character;
using console::unicode_to_cp437;
namespace key = console::key;
namespace {

constexpr char escape = '\x1b';

// The keys that reach the program as sequences or named keys rather than as characters.
enum class PcKey : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    keypad_0,
    keypad_1,
    keypad_2,
    keypad_3,
    keypad_4,
    keypad_5,
    keypad_6,
    keypad_7,
    keypad_8,
    keypad_9,
    keypad_point,
    keypad_plus,
    keypad_minus,
    keypad_star,
    keypad_slash,
    keypad_enter,
    keypad_equals,
    keypad_begin,
    back_tab,
    backspace,
    num_lock,
};

// What a PC keyboard reports for a key: the character when typed alone or with Shift, and the
// scan code alone, with Shift, with Ctrl and with Alt. The keypad digits are those of NumLock
// on, carrying the codes of the cursor keys they double.
struct PcKeyCodes {
    std::uint8_t character, plain, shift, ctrl, alt;
};

constexpr std::array<PcKeyCodes, 43> pc_key_codes{{
    {0, 72, 72, 141, 152},    // up
    {0, 80, 80, 145, 160},    // down
    {0, 75, 75, 115, 155},    // left
    {0, 77, 77, 116, 157},    // right
    {0, 71, 71, 119, 151},    // home
    {0, 79, 79, 117, 159},    // end
    {0, 73, 73, 132, 153},    // page up
    {0, 81, 81, 118, 161},    // page down
    {0, 82, 82, 146, 162},    // insert
    {0, 83, 83, 147, 163},    // delete
    {0, 59, 84, 94, 104},     // F1
    {0, 60, 85, 95, 105},     // F2
    {0, 61, 86, 96, 106},     // F3
    {0, 62, 87, 97, 107},     // F4
    {0, 63, 88, 98, 108},     // F5
    {0, 64, 89, 99, 109},     // F6
    {0, 65, 90, 100, 110},    // F7
    {0, 66, 91, 101, 111},    // F8
    {0, 67, 92, 102, 112},    // F9
    {0, 68, 93, 103, 113},    // F10
    {0, 133, 135, 137, 139},  // F11
    {0, 134, 136, 138, 140},  // F12
    {'0', 82, 82, 146, 162},  // keypad 0 (Ins)
    {'1', 79, 79, 117, 159},  // keypad 1 (End)
    {'2', 80, 80, 145, 160},  // keypad 2 (Down)
    {'3', 81, 81, 118, 161},  // keypad 3 (PgDn)
    {'4', 75, 75, 115, 155},  // keypad 4 (Left)
    {'5', 76, 76, 143, 76},   // keypad 5
    {'6', 77, 77, 116, 157},  // keypad 6 (Right)
    {'7', 71, 71, 119, 151},  // keypad 7 (Home)
    {'8', 72, 72, 141, 152},  // keypad 8 (Up)
    {'9', 73, 73, 132, 153},  // keypad 9 (PgUp)
    {'.', 83, 83, 147, 163},  // keypad point (Del)
    {'+', 78, 78, 144, 78},   // keypad plus
    {'-', 74, 74, 142, 74},   // keypad minus
    {'*', 55, 55, 150, 55},   // keypad star
    {'/', 53, 53, 149, 164},  // keypad slash
    {13, 28, 28, 28, 166},    // keypad Enter
    {'=', 13, 13, 13, 13},    // keypad equals (keypads that have one)
    {0, 76, 76, 143, 76},     // keypad 5 with NumLock off
    {0, 15, 15, 148, 165},    // Shift+Tab
    {8, 14, 14, 14, 14},      // Backspace
    {0, 0, 0, 0, 0},          // NumLock: no keystroke
}};

static_assert(pc_key_codes.size() == static_cast<std::size_t>(PcKey::num_lock) + 1);

struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
    bool foreign = false;  // Super or Hyper: no PC key has them
};

// The modifier parameter of xterm's sequences: one plus a bit sum of Shift 1, Alt 2, Ctrl 4
// and Meta 8 (taken as Alt).
Modifiers modifiers_of_parameter(int parameter) {
    const int bits = std::max(parameter - 1, 0);
    return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// The kitty protocol's modifiers: Shift 1, Alt 2, Ctrl 4, Super 8, Hyper 16, Meta 32 (taken as
// Alt), and the lock states Caps Lock 64 and Num Lock 128, which change no key's code.
Modifiers kitty_modifiers(int parameter) {
    const int bits = std::max(parameter - 1, 0);
    return {(bits & 1) != 0, (bits & 34) != 0, (bits & 4) != 0, (bits & 24) != 0};
}

using ModifierReading = Modifiers (*)(int);

std::optional<Keystroke> keystroke_of(PcKey key, Modifiers modifiers) {
    if (key == PcKey::num_lock) {
        return std::nullopt;
    }
    if (modifiers.foreign) {
        return Keystroke{0, 0};
    }
    const PcKeyCodes& codes = pc_key_codes[static_cast<std::size_t>(key)];
    if (modifiers.ctrl) {
        return Keystroke{0, codes.ctrl};
    }
    if (modifiers.alt) {
        return Keystroke{0, codes.alt};
    }
    if (modifiers.shift) {
        return Keystroke{codes.character, codes.shift};
    }
    return Keystroke{codes.character, codes.plain};
}

// Control characters as the PC reports them: Ctrl with a letter gives that letter's key, and
// Backspace, Tab, Enter and Esc their own. A line feed is Enter: some terminals send it for the
// keypad's Enter.
constexpr std::array<Keystroke, 32> control_keystrokes{{
    {0, 3},   {1, 30},  {2, 48},  {3, 46},  {4, 32},  {5, 18},  {6, 33},  {7, 34},
    {8, 14},  {9, 15},  {10, 28}, {11, 37}, {12, 38}, {13, 28}, {14, 49}, {15, 24},
    {16, 25}, {17, 16}, {18, 19}, {19, 31}, {20, 20}, {21, 22}, {22, 47}, {23, 17},
    {24, 45}, {25, 21}, {26, 44}, {27, 1},  {28, 43}, {29, 27}, {30, 7},  {31, 12},
}};

// Alt with a key of the digit row has codes of its own; other keys keep theirs.
std::uint8_t alt_scan_code(std::uint8_t scan_code) {
    if (scan_code >= 2 && scan_code <= 13) {
        return static_cast<std::uint8_t>(scan_code + 118);
    }
    if (scan_code == key::tab) {
        return 165;
    }
    return scan_code;
}

struct FinalKey {
    char final;
    PcKey key;
};

// CSI or SS3 with these finals, optionally with a modifier parameter: CSI 1;5A is Ctrl+Up.
constexpr FinalKey cursor_finals[] = {
    {'A', PcKey::up},   {'B', PcKey::down}, {'C', PcKey::right},        {'D', PcKey::left},
    {'H', PcKey::home}, {'F', PcKey::end},  {'E', PcKey::keypad_begin}, {'G', PcKey::keypad_begin},
};
// xterm's F1 to F4: SS3 P to S, CSI 1;mP to S with modifiers.
constexpr FinalKey function_finals[] = {
    {'P', PcKey::f1}, {'Q', PcKey::f2}, {'R', PcKey::f3}, {'S', PcKey::f4}};
// The keypad in application mode: SS3 and a letter.
constexpr FinalKey keypad_finals[] = {
    {'p', PcKey::keypad_0},    {'q', PcKey::keypad_1},     {'r', PcKey::keypad_2},
    {'s', PcKey::keypad_3},    {'t', PcKey::keypad_4},     {'u', PcKey::keypad_5},
    {'v', PcKey::keypad_6},    {'w', PcKey::keypad_7},     {'x', PcKey::keypad_8},
    {'y', PcKey::keypad_9},    {'n', PcKey::keypad_point}, {'M', PcKey::keypad_enter},
    {'k', PcKey::keypad_plus}, {'l', PcKey::keypad_plus},  {'m', PcKey::keypad_minus},
    {'j', PcKey::keypad_star}, {'o', PcKey::keypad_slash}, {'X', PcKey::keypad_equals},
};
// The Linux console's keypad keys in the places of xterm's F1 to F4.
constexpr FinalKey linux_keypad_finals[] = {
    {'P', PcKey::num_lock},
    {'Q', PcKey::keypad_slash},
    {'R', PcKey::keypad_star},
    {'S', PcKey::keypad_minus},
};
// rxvt: SS3 a to d are Ctrl with the arrows, CSI a to d Shift with them.
constexpr FinalKey rxvt_arrow_finals[] = {
    {'a', PcKey::up}, {'b', PcKey::down}, {'c', PcKey::right}, {'d', PcKey::left}};
// The Linux console's F1 to F5: CSI [ and a letter.
constexpr FinalKey linux_function_finals[] = {
    {'A', PcKey::f1}, {'B', PcKey::f2}, {'C', PcKey::f3}, {'D', PcKey::f4}, {'E', PcKey::f5}};

// CSI n ~ keys (with ;m for modifiers, or rxvt's ^ $ @ finals). From 25 on, the Linux console
// and rxvt send Shift with F3 to F10.
struct NumberKey {
    int number;
    PcKey key;
    bool shifted;
};
constexpr NumberKey tilde_keys[] = {
    {1, PcKey::home, false}, {2, PcKey::insert, false},  {3, PcKey::del, false},
    {4, PcKey::end, false},  {5, PcKey::page_up, false}, {6, PcKey::page_down, false},
    {7, PcKey::home, false}, {8, PcKey::end, false},     {11, PcKey::f1, false},
    {12, PcKey::f2, false},  {13, PcKey::f3, false},     {14, PcKey::f4, false},
    {15, PcKey::f5, false},  {17, PcKey::f6, false},     {18, PcKey::f7, false},
    {19, PcKey::f8, false},  {20, PcKey::f9, false},     {21, PcKey::f10, false},
    {23, PcKey::f11, false}, {24, PcKey::f12, false},    {25, PcKey::f3, true},
    {26, PcKey::f4, true},   {28, PcKey::f5, true},      {29, PcKey::f6, true},
    {31, PcKey::f7, true},   {32, PcKey::f8, true},      {33, PcKey::f9, true},
    {34, PcKey::f10, true},
};

template <std::size_t n>
std::optional<PcKey> find_final(const FinalKey (&table)[n], char final) {
    const auto found =
        std::find_if(std::begin(table), std::end(table),
                     [final](const FinalKey& entry) { return entry.final == final; });
    if (found == std::end(table)) {
        return std::nullopt;
    }
    return found->key;
}

std::optional<PcKey> find_ss3_final(TerminalFamily family, char final) {
    if (auto key = find_final(cursor_finals, final)) {
        return key;
    }
    if (family == TerminalFamily::linux_console) {
        if (auto key = find_final(linux_keypad_finals, final)) {
            return key;
        }
    } else if (auto key = find_final(function_finals, final)) {
        return key;
    }
    return find_final(keypad_finals, final);
}

const NumberKey* find_tilde_key(int number) {
    const auto found =
        std::find_if(std::begin(tilde_keys), std::end(tilde_keys),
                     [number](const NumberKey& entry) { return entry.number == number; });
    return found == std::end(tilde_keys) ? nullptr : found;
}

constexpr Keystroke unknown_key{0, 0};

// The parameters of a CSI sequence: numbers separated by ';' (missing ones are 0).
// Keys use two parameters at most; more are read past and not kept, so that decoding a key
// allocates nothing.
struct CsiParts {
    std::array<int, 2> parameters{};
    std::size_t count = 0;
    char final = 0;
};

std::optional<CsiParts> split_csi(std::string_view body) {
    if (body.empty()) {
        return std::nullopt;
    }
    CsiParts parts;
    parts.final = body.back();
    std::string_view numbers = body.substr(0, body.size() - 1);
    while (!numbers.empty()) {
        int value = 0;
        const auto [end, error] =
            std::from_chars(numbers.data(), numbers.data() + numbers.size(), value);
        if (error != std::errc{} && end == numbers.data() && numbers.front() != ';') {
            return std::nullopt;  // private markers and intermediates: no key of ours
        }
        if (parts.count < parts.parameters.size()) {
            parts.parameters[parts.count] = value;
        }
        ++parts.count;
        numbers.remove_prefix(static_cast<std::size_t>(end - numbers.data()));
        if (!numbers.empty()) {
            if (numbers.front() != ';') {
                return std::nullopt;
            }
            numbers.remove_prefix(1);
        }
    }
    return parts;
}

int parameter(const CsiParts& parts, std::size_t index) {
    return index < std::min(parts.count, parts.parameters.size()) ? parts.parameters[index] : 0;
}

std::optional<Keystroke> decode_key(PcKey key, Modifiers modifiers, bool alt) {
    modifiers.alt = modifiers.alt || alt;
    return keystroke_of(key, modifiers);
}

// The kitty protocol's numbers for the keypad, from KP_0 (57399) to KP_BEGIN (57427), as the
// PC keypad's keys: the digits are those of NumLock on, the rest those of NumLock off.
constexpr PcKey kitty_keypad[] = {
    PcKey::keypad_0,     PcKey::keypad_1,      PcKey::keypad_2,
    PcKey::keypad_3,     PcKey::keypad_4,      PcKey::keypad_5,
    PcKey::keypad_6,     PcKey::keypad_7,      PcKey::keypad_8,
    PcKey::keypad_9,     PcKey::keypad_point,  PcKey::keypad_slash,
    PcKey::keypad_star,  PcKey::keypad_minus,  PcKey::keypad_plus,
    PcKey::keypad_enter, PcKey::keypad_equals, PcKey::keypad_point,
    PcKey::left,         PcKey::right,         PcKey::up,
    PcKey::down,         PcKey::page_up,       PcKey::page_down,
    PcKey::home,         PcKey::end,           PcKey::insert,
    PcKey::del,          PcKey::keypad_begin,
};
constexpr int kitty_keypad_first = 57399;
constexpr int kitty_keypad_begin = 57427;
// Caps Lock, Scroll Lock and Num Lock; the modifier keys themselves (Shift ... ISO level 5).
constexpr int kitty_locks_first = 57358, kitty_locks_last = 57360;
constexpr int kitty_modifier_keys_first = 57441, kitty_modifier_keys_last = 57454;
constexpr int kitty_release_event = 3;

std::optional<Keystroke> kitty_keypad_key(int number, Modifiers modifiers) {
    if (number < kitty_keypad_first || number > kitty_keypad_begin) {
        return std::nullopt;
    }
    return keystroke_of(kitty_keypad[number - kitty_keypad_first], modifiers);
}

// The first number of each of a kitty sequence's fields (fields split by ';', their parts by
// ':'); a missing or empty one is 0.
struct KittyFields {
    int code = 0, modifiers = 0, event = 0;
    char32_t text = 0;
};

std::optional<KittyFields> split_kitty(std::string_view numbers) {
    KittyFields fields;
    int field = 0, part = 0;
    while (!numbers.empty()) {
        const char next = numbers.front();
        if (next == ';') {
            ++field;
            part = 0;
            numbers.remove_prefix(1);
            continue;
        }
        if (next == ':') {
            ++part;
            numbers.remove_prefix(1);
            continue;
        }
        int value = 0;
        const auto [end, error] =
            std::from_chars(numbers.data(), numbers.data() + numbers.size(), value);
        if (error != std::errc{} || value < 0) {
            return std::nullopt;
        }
        numbers.remove_prefix(static_cast<std::size_t>(end - numbers.data()));
        if (field == 0 && part == 0) {
            fields.code = value;
        } else if (field == 1 && part == 0) {
            fields.modifiers = value;
        } else if (field == 1 && part == 1) {
            fields.event = value;
        } else if (field == 2 && part == 0) {
            fields.text = static_cast<char32_t>(value);
        }
    }
    return fields;
}

// A key of the kitty protocol, CSI code;modifiers;text u. Keys that type text come with their
// text; Ctrl and Alt with a letter give the letter's code, as on a PC.
std::optional<Keystroke> decode_kitty_key(std::string_view numbers, bool alt) {
    const auto fields = split_kitty(numbers);
    if (!fields) {
        return unknown_key;
    }
    if (fields->event == kitty_release_event ||
        (fields->code >= kitty_locks_first && fields->code <= kitty_locks_last) ||
        (fields->code >= kitty_modifier_keys_first && fields->code <= kitty_modifier_keys_last)) {
        return std::nullopt;
    }
    Modifiers modifiers = kitty_modifiers(fields->modifiers);
    modifiers.alt = modifiers.alt || alt;
    if (modifiers.foreign) {
        return unknown_key;
    }
    const int code = fields->code;
    if (auto keypad = kitty_keypad_key(code, modifiers)) {
        return keypad;
    }
    switch (code) {
        case 27:
        case 13:
        case 127:
            return decode_character(code == 127 ? 8 : static_cast<char32_t>(code), modifiers.alt);
        case 9:
            if (modifiers.shift && !modifiers.alt) {
                return keystroke_of(PcKey::back_tab, modifiers);
            }
            return decode_character(9, modifiers.alt);
        default:
            break;
    }
    if (code >= 57344 && code <= 63743) {
        return unknown_key;  // F13 and beyond, media keys: none of the PC's
    }
    if (modifiers.ctrl) {
        const bool letter = code >= 'a' && code <= 'z';
        const std::uint8_t scan_code =
            code < 128 ? scan_code_of_character(static_cast<std::uint8_t>(code)) : 0;
        if (modifiers.alt) {
            return Keystroke{0, alt_scan_code(scan_code)};
        }
        return Keystroke{letter ? static_cast<std::uint8_t>(code & 0x1f) : std::uint8_t{0},
                         scan_code};
    }
    if (modifiers.alt) {
        return decode_character(static_cast<char32_t>(code), true);
    }
    return decode_character(fields->text != 0 ? fields->text : static_cast<char32_t>(code), false);
}

std::optional<Keystroke> decode_csi(std::string_view body, bool alt, bool kitty) {
    if (body.size() == 2 && body[0] == '[') {
        if (auto key = find_final(linux_function_finals, body[1])) {
            return decode_key(*key, {}, alt);
        }
        return unknown_key;
    }
    if (!body.empty() && body.back() == 'u') {
        return decode_kitty_key(body.substr(0, body.size() - 1), alt);
    }
    const auto parts = split_csi(body);
    if (!parts) {
        return unknown_key;
    }
    const ModifierReading read_modifiers = kitty ? kitty_modifiers : modifiers_of_parameter;
    const char final = parts->final;
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        const int number = parameter(*parts, 0);
        Modifiers modifiers = read_modifiers(parameter(*parts, 1));
        if (number == kitty_keypad_begin && final == '~') {
            return decode_key(PcKey::keypad_begin, modifiers, alt);
        }
        const NumberKey* entry = find_tilde_key(number);
        if (entry == nullptr) {
            return unknown_key;
        }
        modifiers.shift = modifiers.shift || entry->shifted || final == '$' || final == '@';
        modifiers.ctrl = modifiers.ctrl || final == '^' || final == '@';
        return decode_key(entry->key, modifiers, alt);
    }
    const Modifiers modifiers = read_modifiers(parameter(*parts, 1));
    if (auto key = find_final(cursor_finals, final)) {
        return decode_key(*key, modifiers, alt);
    }
    // F1, F2 and F4 as CSI P, Q, S, with modifiers or without (the kitty protocol's form). F3
    // has no such form: CSI R is the cursor position report.
    if (final != 'R' || parts->count > 0) {
        if (auto key = find_final(function_finals, final)) {
            return decode_key(*key, modifiers, alt);
        }
    }
    if (auto key = find_final(rxvt_arrow_finals, final)) {
        return decode_key(*key, {.shift = true}, alt);
    }
    if (final == 'Z') {
        return decode_key(PcKey::back_tab, {.shift = true}, alt);
    }
    return unknown_key;
}

std::optional<Keystroke> decode_ss3(std::string_view body, const KeyboardSettings& settings,
                                    bool alt) {
    // Old xterms put the modifier before the final: SS3 5 A.
    int modifier_parameter = 0;
    std::from_chars(body.data(), body.data() + body.size() - 1, modifier_parameter);
    const char final = body.back();
    if (settings.family == TerminalFamily::xterm) {
        if (auto key = find_final(rxvt_arrow_finals, final)) {
            return decode_key(*key, {.ctrl = true}, alt);
        }
    }
    if (auto key = find_ss3_final(settings.family, final)) {
        return decode_key(*key, modifiers_of_parameter(modifier_parameter), alt);
    }
    return unknown_key;
}

std::optional<Keystroke> decode_sequence_with(std::string_view bytes,
                                              const KeyboardSettings& settings, bool alt) {
    if (bytes.empty() || bytes[0] != escape) {
        return unknown_key;
    }
    const std::string_view rest = bytes.substr(1);
    if (rest.empty()) {
        return decode_character(U'\x1b', alt);
    }
    if (rest[0] == escape && rest.size() > 1) {
        return decode_sequence_with(rest, settings, true);
    }
    if (rest.size() == 1) {
        return decode_character(static_cast<unsigned char>(rest[0]), true);
    }
    if (rest[0] == '[') {
        return decode_csi(rest.substr(1), alt, settings.kitty_protocol);
    }
    if (rest[0] == 'O') {
        return decode_ss3(rest.substr(1), settings, alt);
    }
    return unknown_key;
}

}  // namespace

KeyboardSettings keyboard_settings(const char* terminal_type) {
    KeyboardSettings settings;
    const std::string_view type = terminal_type != nullptr ? terminal_type : "";
    if (type.starts_with("linux")) {
        settings.family = TerminalFamily::linux_console;
    }
    return settings;
}

Keystroke apply_plus_minus_rule(Keystroke keystroke, PlusMinusRule rule) {
    if (rule == PlusMinusRule::main_keys_step) {
        if (keystroke == Keystroke{'+', key::plus}) {
            return {'+', key::keypad_plus};
        }
        if (keystroke == Keystroke{'-', key::minus}) {
            return {'-', key::keypad_minus};
        }
    }
    return keystroke;
}

Keystroke decode_character(char32_t character, bool alt) {
    Keystroke keystroke = unknown_key;
    if (character < control_keystrokes.size()) {
        keystroke = control_keystrokes[character];
    } else if (character == 127) {
        keystroke = {8, key::backspace};
    } else if (auto byte = unicode_to_cp437(character)) {
        keystroke = {*byte, scan_code_of_character(*byte)};
    }
    if (alt) {
        return {0, alt_scan_code(keystroke.scan_code)};
    }
    return keystroke;
}

std::optional<Keystroke> decode_sequence(std::string_view bytes, const KeyboardSettings& settings) {
    return decode_sequence_with(bytes, settings, false);
}

}  // namespace trasfo::platform
