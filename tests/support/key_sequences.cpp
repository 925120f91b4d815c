#include "support/key_sequences.h"

namespace trasfo::testing {
namespace {

// CSI and SS3 with these finals: the arrows, Home, End and the keypad's 5.
constexpr std::string_view cursor_finals = "ABCDHFEG";
// xterm's F1 to F4.
constexpr std::string_view function_finals = "PQRS";
// The keypad in application mode: SS3 and a letter.
constexpr std::string_view keypad_finals = "pqrstuvwxynMklmjoX";
// rxvt's arrows with Ctrl (SS3) and with Shift (CSI).
constexpr std::string_view rxvt_arrow_finals = "abcd";
// The Linux console's F1 to F5 (CSI [ and a letter), and its keypad in the places of xterm's
// F1 to F4.
constexpr std::string_view linux_function_finals = "ABCDE";
constexpr std::string_view linux_keypad_finals = "PQRS";
// CSI n ~: Home, Insert, Delete, End, PgUp, PgDn, rxvt's Home and End, F1 to F12, and Shift with
// F3 to F10 on the Linux console and rxvt.
constexpr int tilde_numbers[] = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 17,
                                 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
// xterm's modifier parameters for Shift, Alt, Shift+Alt, Ctrl, Ctrl+Shift, Ctrl+Alt and all
// three.
constexpr int modifier_parameters[] = {2, 3, 4, 5, 6, 7, 8};

std::string csi(std::string_view body) {
    return "\x1b[" + std::string(body);
}
std::string ss3(char final) {
    return std::string("\x1bO") + final;
}

void add_modified_letters(std::vector<std::string>& sequences, char final) {
    for (const int modifier : modifier_parameters) {
        sequences.push_back(csi("1;" + std::to_string(modifier) + final));
    }
}

}  // namespace

std::vector<std::string> xterm_key_sequences() {
    std::vector<std::string> sequences;
    for (const char final : cursor_finals) {
        sequences.push_back(csi(std::string(1, final)));
        sequences.push_back(ss3(final));
        add_modified_letters(sequences, final);
    }
    for (const char final : function_finals) {
        sequences.push_back(ss3(final));
        add_modified_letters(sequences, final);
    }
    for (const int number : tilde_numbers) {
        const std::string start = csi(std::to_string(number));
        for (const char* final : {"~", "^", "$", "@"}) {
            sequences.push_back(start + final);
        }
        for (const int modifier : modifier_parameters) {
            sequences.push_back(start + ";" + std::to_string(modifier) + "~");
        }
    }
    for (const char final : rxvt_arrow_finals) {
        sequences.push_back(csi(std::string(1, final)));
        sequences.push_back(ss3(final));
    }
    for (const char final : keypad_finals) {
        sequences.push_back(ss3(final));
    }
    sequences.push_back(csi("Z"));
    return sequences;
}

std::vector<std::string> linux_console_key_sequences() {
    std::vector<std::string> sequences;
    for (const char final : cursor_finals) {
        sequences.push_back(csi(std::string(1, final)));
        sequences.push_back(ss3(final));
    }
    for (const char final : linux_function_finals) {
        sequences.push_back(csi(std::string("[") + final));
    }
    for (const int number : tilde_numbers) {
        sequences.push_back(csi(std::to_string(number) + "~"));
    }
    for (const char final : linux_keypad_finals) {
        sequences.push_back(ss3(final));
    }
    for (const char final : keypad_finals) {
        sequences.push_back(ss3(final));
    }
    return sequences;
}

bool sequence_complete(std::string_view bytes) {
    if (bytes.size() < 2) {
        return false;
    }
    if (bytes[1] == '\x1b') {
        return sequence_complete(bytes.substr(1));
    }
    if (bytes[1] != '[' && bytes[1] != 'O') {
        return true;
    }
    const std::string_view body = bytes.substr(2);
    if (body.empty()) {
        return false;
    }
    if (bytes[1] == 'O') {
        const char last = body.back();
        return last < '0' || last > '9';
    }
    if (body[0] == '[') {
        return body.size() >= 2;
    }
    const char last = body.back();
    // A final byte, or rxvt's $ after a number.
    return (last >= 0x40 && last <= 0x7e) || (last == '$' && body.size() > 1);
}

}  // namespace trasfo::testing
