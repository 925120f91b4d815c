// The terminal's input as it arrives, bytes and the times they came, turned into keystrokes:
// characters in the locale's character set, escape sequences held together up to the escape
// delay, the terminal's replies to our start-up queries and every control string taken aside.
// Pure: no reading here, no clock, no allocation after construction, so every case can be
// checked from tables.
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

// How long start-up waits for the terminal's replies: longer where the terminal is at the far end
// of a network connection ($SSH_TTY, $SSH_CONNECTION; null when unset), whose replies come late
// and in pieces.
constexpr int local_reply_wait_ms = 200;
constexpr int remote_reply_wait_ms = 1000;
int reply_wait_ms(const char* ssh_tty, const char* ssh_connection);

class InputDecoder {
  public:
    // Keystrokes decoded and not yet taken.
    static constexpr std::size_t key_capacity = 256;
    // The bytes of one sequence kept for decoding; a longer one is read to its end and is an
    // unknown key.
    static constexpr std::size_t sequence_capacity = 40;
    // A control string (DCS, OSC, APC, PM, SOS) ends at its terminator, after this many bytes,
    // or when no byte of it has come for string_silence_ms; none of it is ever a key.
    static constexpr std::size_t string_bound = 1024;
    static constexpr int string_silence_ms = 1000;

    InputDecoder(KeyboardSettings keyboard, Charset charset, int escape_delay_ms);

    // Under the kitty protocol the modifiers read differently.
    void set_kitty_protocol(bool on) { keyboard_.kitty_protocol = on; }

    // The start-up queries have gone out. Until the reply to the last of them (the attributes)
    // has come, or up to the time until_ms, an Esc waits for the rest of a reply however late
    // its bytes come, so that a reply in pieces is still one reply.
    void await_replies(std::int64_t until_ms) { replies_until_ms_ = until_ms; }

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
        string_start,    // ESC P, ESC ], ESC _, ESC ^, ESC X: a control string, or Alt+key
        csi,             // ESC [
        linux_function,  // ESC [ [: the Linux console's F1 to F5
        ss3,             // ESC O
        string,          // a control string, up to its terminator
        string_escape,   // ESC inside a string
    };

    void byte(unsigned char value);
    void ground(unsigned char value);
    void escape(unsigned char value);
    void late_escape(unsigned char value);
    void string_start(unsigned char value);
    void string_byte(unsigned char value);
    void string_escape(unsigned char value);
    bool awaiting_replies() const;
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
    // The byte at hand came the escape delay or more after the one before.
    bool late_ = false;
    std::optional<std::int64_t> replies_until_ms_;

    // A UTF-8 character under way.
    char32_t utf8_value_ = 0;
    int utf8_missing_ = 0;
    bool utf8_alt_ = false;

    // The string under way: its introducer, its length so far and its first bytes, enough to
    // know an XTVERSION reply.
    char string_introducer_ = 0;
    std::size_t string_bytes_ = 0;
    std::array<char, TerminalReplies::version_capacity + 2> string_{};
    std::size_t string_length_ = 0;

    std::array<Keystroke, key_capacity> keys_{};
    std::size_t first_ = 0, count_ = 0;

    TerminalReplies replies_;
};

}  // namespace trasfo::platform
