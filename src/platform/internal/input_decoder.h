// The terminal's input as it arrives, bytes and the times they came, turned into keystrokes:
// characters in the locale's character set, escape sequences held together up to the escape
// delay, the terminal's replies to our start-up queries taken aside. Pure: no reading here, no
// clock, no allocation after construction, so every case can be checked from tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "platform/internal/key_decoder.h"

namespace trasfo::platform {

using console::Keystroke;

// How the terminal's bytes spell characters: UTF-8, or one byte each.
struct Charset {
    // Stands for a byte that the character set lacks.
    static constexpr char32_t invalid = 0x110000;

    bool utf8 = true;
    // For a one-byte character set: the character of each byte.
    std::array<char32_t, 256> single_byte{};
};

Charset utf8_charset();
// A one-byte character set: ASCII, plus what the table gives for bytes 128 to 255.
Charset single_byte_charset(const std::array<char32_t, 128>& upper_half);

// What the terminal answered to the start-up queries.
struct TerminalReplies {
    static constexpr std::size_t version_capacity = 48;

    // The keyboard protocol's flags reply (CSI ? flags u) came before the attributes reply.
    bool keyboard_protocol = false;
    // The primary device attributes reply (CSI ? ... c): every reply before it has come.
    bool attributes = false;
    // The XTVERSION reply (DCS > | text ST), cut to the capacity.
    bool version_reply = false;
    std::array<char, version_capacity> version_text{};
    std::size_t version_length = 0;

    std::optional<std::string_view> version() const {
        if (!version_reply) {
            return std::nullopt;
        }
        return std::string_view(version_text.data(), version_length);
    }
};

class InputDecoder {
  public:
    // Keystrokes decoded and not yet taken.
    static constexpr std::size_t key_capacity = 256;
    // The bytes of one sequence kept for decoding; a longer one is read to its end and is an
    // unknown key.
    static constexpr std::size_t sequence_capacity = 40;

    InputDecoder(KeyboardSettings keyboard, Charset charset, int escape_delay_ms);

    // Under the kitty protocol the modifiers read differently.
    void set_kitty_protocol(bool on) { keyboard_.kitty_protocol = on; }

    // Bytes that arrived at the time now (milliseconds of a steady clock). Never more than
    // room() at once.
    void feed(std::string_view bytes, std::int64_t now_ms);
    // Nothing arrived up to the time now: a sequence left unfinished for the escape delay is
    // taken as it stands (a lone Esc is the Esc key).
    void wait_over(std::int64_t now_ms);
    // When wait_over() would take an unfinished sequence; nothing when none waits.
    std::optional<std::int64_t> deadline() const;

    std::optional<Keystroke> take();
    std::size_t keys_waiting() const { return count_; }
    // Drops the keystrokes before the first Esc that waits, so that it is taken next; false,
    // with nothing dropped, when no Esc waits.
    bool skip_to_escape();
    // How many bytes feed() can take now without losing a keystroke.
    std::size_t room() const;

    const TerminalReplies& replies() const { return replies_; }

  private:
    enum class State : std::uint8_t {
        ground,
        escape,          // ESC
        escape_escape,   // ESC ESC: Alt before a sequence, or two Escs
        dcs_start,       // ESC P: a device control string, or Alt+P
        csi,             // ESC [
        linux_function,  // ESC [ [: the Linux console's F1 to F5
        ss3,             // ESC O
        string,          // a device control string, up to its ST
        string_escape,   // ESC inside a string
    };

    void byte(unsigned char value);
    void ground(unsigned char value);
    void escape(unsigned char value);
    void character_byte(unsigned char value, bool alt);
    void utf8_byte(unsigned char value);
    void keep(unsigned char value);
    void finish_sequence();
    void finish_csi();
    void abandon_sequence();
    void finish_string();
    void emit(std::optional<Keystroke> keystroke);
    void reset_sequence();

    KeyboardSettings keyboard_;
    Charset charset_;
    int escape_delay_ms_;

    State state_ = State::ground;
    std::array<char, sequence_capacity> sequence_{};
    std::size_t sequence_length_ = 0;
    bool sequence_overlong_ = false;
    std::int64_t last_byte_ms_ = 0;

    // A UTF-8 character under way.
    char32_t utf8_value_ = 0;
    int utf8_missing_ = 0;
    bool utf8_alt_ = false;

    // The string under way: its first bytes, enough to know an XTVERSION reply.
    std::array<char, TerminalReplies::version_capacity + 2> string_{};
    std::size_t string_length_ = 0;

    std::array<Keystroke, key_capacity> keys_{};
    std::size_t first_ = 0, count_ = 0;

    TerminalReplies replies_;
};

}  // namespace trasfo::platform
