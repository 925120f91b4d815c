#include "platform/internal/input_decoder.h"

#include <algorithm>

namespace trasfo::platform {

namespace {

constexpr unsigned char escape_byte = 0x1b;
constexpr unsigned char bell_byte = 0x07;
constexpr unsigned char cancel_byte = 0x18, substitute_byte = 0x1a;
// Keys that one byte, with what waits before it, can bring at most: ESC ESC x is Esc and Alt+x.
constexpr std::size_t keys_per_byte_at_most = 2;

bool is_final(unsigned char value) {
    return value >= 0x40 && value <= 0x7e;
}
bool is_parameter_or_intermediate(unsigned char value) {
    return value >= 0x20 && value <= 0x3f;
}
bool is_private_marker(char value) {
    return value == '<' || value == '=' || value == '>' || value == '?';
}
// After Esc: DCS, OSC, APC, PM and SOS, each up to its terminator. Only these 7-bit forms count:
// under UTF-8, bytes 0x90 to 0x9f are no C1 controls.
bool is_string_introducer(unsigned char value) {
    return value == 'P' || value == ']' || value == '_' || value == '^' || value == 'X';
}
// The second byte of a sequence that a terminal sends as a reply: CSI or a string.
bool begins_reply(unsigned char value) {
    return value == '[' || is_string_introducer(value);
}
bool is_set(const char* variable) {
    return variable != nullptr && *variable != '\0';
}

}  // namespace

int reply_wait_ms(const char* ssh_tty, const char* ssh_connection) {
    return is_set(ssh_tty) || is_set(ssh_connection) ? remote_reply_wait_ms : local_reply_wait_ms;
}

Charset utf8_charset() {
    return Charset{};
}

Charset single_byte_charset(const std::array<char32_t, 128>& upper_half) {
    Charset charset;
    charset.utf8 = false;
    for (std::size_t byte = 0; byte < 128; ++byte) {
        charset.single_byte[byte] = static_cast<char32_t>(byte);
        charset.single_byte[byte + 128] = upper_half[byte];
    }
    return charset;
}

InputDecoder::InputDecoder(KeyboardSettings keyboard, Charset charset, int escape_delay_ms)
    : keyboard_(keyboard), charset_(charset), escape_delay_ms_(std::max(escape_delay_ms, 0)) {}

void InputDecoder::feed(std::string_view bytes, std::int64_t now_ms) {
    if (bytes.empty()) {
        return;
    }
    const bool late = now_ms - last_byte_ms_ >= escape_delay_ms_;
    wait_over(now_ms);
    late_ = late;
    for (const char value : bytes) {
        byte(static_cast<unsigned char>(value));
        late_ = false;
    }
    last_byte_ms_ = now_ms;
}

bool InputDecoder::awaiting_replies() const {
    return replies_until_ms_ && !replies_.attributes;
}

// A sequence waits for the escape delay, a string for its silence; while the replies are
// awaited, both wait for them at least.
std::optional<std::int64_t> InputDecoder::deadline() const {
    if (state_ == State::ground) {
        return std::nullopt;
    }
    const bool in_string = state_ == State::string || state_ == State::string_escape;
    const std::int64_t own = last_byte_ms_ + (in_string ? string_silence_ms : escape_delay_ms_);
    return awaiting_replies() ? std::max(own, *replies_until_ms_) : own;
}

void InputDecoder::wait_over(std::int64_t now_ms) {
    if (state_ == State::ground || now_ms < *deadline()) {
        return;
    }
    switch (state_) {
        case State::escape:
            emit(decode_sequence("\x1b", keyboard_));
            break;
        case State::escape_escape:  // two presses of Esc
            emit(decode_sequence("\x1b", keyboard_));
            emit(decode_sequence("\x1b", keyboard_));
            break;
        case State::string_start:
            emit(decode_character(static_cast<unsigned char>(string_introducer_), true));
            break;
        case State::csi:
        case State::linux_function:
        case State::ss3:
            abandon_sequence();
            return;
        default:  // a string cut short: no keystroke
            break;
    }
    reset_sequence();
}

bool InputDecoder::skip_to_escape() {
    for (std::size_t n = 0; n < count_; ++n) {
        if (keys_[(first_ + n) % key_capacity].scan_code == console::key::esc) {
            first_ = (first_ + n) % key_capacity;
            count_ -= n;
            return true;
        }
    }
    return false;
}

std::optional<Keystroke> InputDecoder::take() {
    if (count_ == 0) {
        return std::nullopt;
    }
    const Keystroke keystroke = keys_[first_];
    first_ = (first_ + 1) % key_capacity;
    --count_;
    return keystroke;
}

std::size_t InputDecoder::room() const {
    const std::size_t free = key_capacity - count_;
    return free > keys_per_byte_at_most ? free - keys_per_byte_at_most : 0;
}

void InputDecoder::emit(std::optional<Keystroke> keystroke) {
    if (keystroke && count_ < key_capacity) {
        keys_[(first_ + count_) % key_capacity] = *keystroke;
        ++count_;
    }
}

void InputDecoder::reset_sequence() {
    state_ = State::ground;
    sequence_length_ = 0;
    sequence_overlong_ = false;
    string_length_ = 0;
    string_bytes_ = 0;
}

void InputDecoder::keep(unsigned char value) {
    if (sequence_length_ < sequence_capacity) {
        sequence_[sequence_length_++] = static_cast<char>(value);
    } else {
        sequence_overlong_ = true;
    }
}

void InputDecoder::byte(unsigned char value) {
    switch (state_) {
        case State::ground:
            ground(value);
            return;
        case State::escape:
            late_ ? late_escape(value) : escape(value);
            return;
        case State::escape_escape:
            if (value == '[' || value == 'O') {
                keep(value);
                state_ = value == '[' ? State::csi : State::ss3;
                return;
            }
            emit(decode_sequence("\x1b", keyboard_));
            sequence_length_ = 1;  // the second Esc starts anew
            state_ = State::escape;
            escape(value);
            return;
        case State::string_start:
            string_start(value);
            return;
        case State::csi: {
            const bool body_empty =
                sequence_length_ > 0 && sequence_[sequence_length_ - 1] == '[' &&
                (sequence_length_ == 2 || sequence_length_ == 3) && !sequence_overlong_;
            if (body_empty && value == '[') {
                keep(value);
                state_ = State::linux_function;
                return;
            }
            if (is_final(value)) {
                keep(value);
                finish_csi();
                return;
            }
            if (is_parameter_or_intermediate(value)) {
                keep(value);
                const std::size_t body_start = sequence_[1] == '[' ? 2 : 3;
                const bool private_sequence = is_private_marker(sequence_[body_start]);
                // rxvt ends its Shift sequences with '$': CSI 2 $ is Shift+Insert.
                if (value == '$' && !body_empty && !private_sequence &&
                    sequence_[sequence_length_ - 2] >= '0' &&
                    sequence_[sequence_length_ - 2] <= '9' && !sequence_overlong_) {
                    finish_csi();
                }
                return;
            }
            abandon_sequence();
            ground(value);
            return;
        }
        case State::linux_function:
            if (is_final(value)) {
                keep(value);
                finish_sequence();
                return;
            }
            abandon_sequence();
            ground(value);
            return;
        case State::ss3:
            if (value >= '0' && value <= '9') {
                keep(value);
                return;
            }
            if (value >= 0x20 && value <= 0x7e) {
                keep(value);
                finish_sequence();
                return;
            }
            abandon_sequence();
            ground(value);
            return;
        case State::string:
            string_byte(value);
            return;
        case State::string_escape:
            string_escape(value);
            return;
    }
}

// A byte after an Esc that waited past the escape delay for a reply: it goes on with the reply,
// or the Esc was the Esc key.
void InputDecoder::late_escape(unsigned char value) {
    if (begins_reply(value)) {
        escape(value);
        return;
    }
    emit(decode_sequence("\x1b", keyboard_));
    reset_sequence();
    ground(value);
}

// The byte after a string's introducer begins the string; a DCS begins with a parameter or an
// intermediate, else the introducer was Alt with a key.
void InputDecoder::string_start(unsigned char value) {
    if (string_introducer_ == 'P' && !is_parameter_or_intermediate(value)) {
        emit(decode_character(U'P', true));
        reset_sequence();
        ground(value);
        return;
    }
    state_ = State::string;
    string_byte(value);
}

void InputDecoder::string_byte(unsigned char value) {
    if (value == escape_byte) {
        state_ = State::string_escape;
    } else if (value == bell_byte) {
        finish_string();
    } else if (value == cancel_byte || value == substitute_byte) {
        reset_sequence();
    } else if (string_bytes_ == string_bound) {
        reset_sequence();  // no string of a terminal is this long: what follows is read anew
        ground(value);
    } else {
        ++string_bytes_;
        if (string_length_ < string_.size()) {
            string_[string_length_++] = static_cast<char>(value);
        }
    }
}

// ST ends the string; any other byte means it was cut short, and the Esc starts something new.
// An Esc that waited in the string past the escape delay is dropped unless a reply follows it.
void InputDecoder::string_escape(unsigned char value) {
    if (value == '\\') {
        finish_string();
        return;
    }
    reset_sequence();
    if (late_ && !begins_reply(value)) {
        ground(value);
        return;
    }
    keep(escape_byte);
    state_ = State::escape;
    escape(value);
}

void InputDecoder::ground(unsigned char value) {
    if (utf8_missing_ > 0) {
        utf8_byte(value);
        return;
    }
    if (value == escape_byte) {
        reset_sequence();
        keep(value);
        state_ = State::escape;
        return;
    }
    if (value < 0x80) {
        emit(decode_character(value, false));
        return;
    }
    character_byte(value, false);
}

void InputDecoder::escape(unsigned char value) {
    if (is_string_introducer(value)) {
        keep(value);
        string_introducer_ = static_cast<char>(value);
        state_ = State::string_start;
        return;
    }
    switch (value) {
        case '[':
            keep(value);
            state_ = State::csi;
            return;
        case 'O':
            keep(value);
            state_ = State::ss3;
            return;
        case escape_byte:
            keep(value);
            state_ = State::escape_escape;
            return;
        default:
            break;
    }
    reset_sequence();
    if (value < 0x80) {
        emit(decode_character(value, true));
    } else {
        character_byte(value, true);
    }
}

// A byte from 128 up: a character of a one-byte set, or the start of a UTF-8 character. A byte
// that cannot be either is dropped, alone.
void InputDecoder::character_byte(unsigned char value, bool alt) {
    if (!charset_.utf8) {
        const char32_t character = charset_.single_byte[value];
        if (character != Charset::invalid) {
            emit(decode_character(character, alt));
        }
        return;
    }
    if (value >= 0xc2 && value <= 0xdf) {
        utf8_missing_ = 1;
        utf8_value_ = value & 0x1fu;
    } else if (value >= 0xe0 && value <= 0xef) {
        utf8_missing_ = 2;
        utf8_value_ = value & 0x0fu;
    } else if (value >= 0xf0 && value <= 0xf4) {
        utf8_missing_ = 3;
        utf8_value_ = value & 0x07u;
    } else {
        return;
    }
    utf8_alt_ = alt;
}

void InputDecoder::utf8_byte(unsigned char value) {
    if ((value & 0xc0) != 0x80) {
        utf8_missing_ = 0;  // the character broke off: only its first bytes are lost
        ground(value);
        return;
    }
    utf8_value_ = (utf8_value_ << 6) | (value & 0x3fu);
    --utf8_missing_;
    const bool too_short_so_far =
        (utf8_missing_ == 1 && utf8_value_ < 0x20) ||   // E0 80..9F: an overlong form
        (utf8_missing_ == 2 && utf8_value_ < 0x10) ||   // F0 80..8F
        (utf8_missing_ == 2 && utf8_value_ > 0x10f) ||  // F4 90..: beyond Unicode
        (utf8_missing_ == 1 && utf8_value_ >= 0x360 && utf8_value_ <= 0x37f);  // surrogates
    if (too_short_so_far) {
        utf8_missing_ = 0;
        return;
    }
    if (utf8_missing_ == 0) {
        emit(decode_character(utf8_value_, utf8_alt_));
    }
}

void InputDecoder::finish_sequence() {
    if (sequence_overlong_) {
        emit(Keystroke{0, 0});
    } else {
        emit(decode_sequence(std::string_view(sequence_.data(), sequence_length_), keyboard_));
    }
    reset_sequence();
}

// A CSI sequence with a private marker is a report of the terminal, never a key.
void InputDecoder::finish_csi() {
    const std::string_view sequence(sequence_.data(), sequence_length_);
    const std::size_t body_start = sequence.find('[') + 1;
    const std::string_view body = sequence.substr(body_start);
    if (!body.empty() && is_private_marker(body.front())) {
        const char final = body.back();
        if (body.front() == '?' && final == 'u' && !replies_.attributes) {
            replies_.keyboard_protocol = true;
        } else if (body.front() == '?' && final == 'c') {
            replies_.attributes = true;
        }
        reset_sequence();
        return;
    }
    finish_sequence();
}

// An unfinished sequence cut short by a byte that cannot belong to it, or by the escape delay:
// taken as it stands (ESC [ alone is Alt+[), and a report cut short is dropped.
void InputDecoder::abandon_sequence() {
    const std::string_view sequence(sequence_.data(), sequence_length_);
    const std::size_t bracket = sequence.find('[');
    const bool report = state_ == State::csi && bracket != std::string_view::npos &&
                        bracket + 1 < sequence.size() && is_private_marker(sequence[bracket + 1]);
    if (!report) {
        finish_sequence();
    }
    reset_sequence();
}

void InputDecoder::finish_string() {
    const std::string_view text(string_.data(), string_length_);
    if (string_introducer_ == 'P' && text.starts_with(">|")) {
        const std::string_view version = text.substr(2);
        replies_.version_reply = true;
        replies_.version_length = std::min(version.size(), replies_.version_text.size());
        std::copy_n(version.begin(), replies_.version_length, replies_.version_text.begin());
    }
    reset_sequence();
}

}  // namespace trasfo::platform
