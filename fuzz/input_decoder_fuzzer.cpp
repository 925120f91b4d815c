// The input decoder over arbitrary terminal bytes. The first byte picks the terminal: family,
// kitty protocol, character set; the rest are the bytes, cut into pieces with a time between
// them (each piece is a length byte, a time byte, then its bytes). Under every terminal:
// - every keystroke is one that the decoder's own tables give for some key, or the unknown key;
// - the decoder never holds more keys than it said it had room for, and once a string's silence
//   is over nothing is left waiting;
// - the bytes give the same keys however they are cut, where no escape delay falls between
//   the pieces;
// - a terminal's reply to the start-up queries, cut where the input says and its pieces as far
//   apart as it says within the wait for them, is that reply and no key, with the keys typed
//   before and after it kept in order.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/internal/input_decoder.h"
#include "support/key_sequences.h"

namespace {

using trasfo::console::Keystroke;
using trasfo::fuzz::check;
using trasfo::platform::Charset;
using trasfo::platform::InputDecoder;
using trasfo::platform::KeyboardSettings;
using trasfo::platform::TerminalReplies;

constexpr int escape_delay_ms = 25;

using KeySet = std::set<std::pair<int, int>>;

void add(KeySet& keys, std::optional<Keystroke> keystroke) {
    if (keystroke) {
        keys.insert({keystroke->character, keystroke->scan_code});
    }
}

// Every keystroke that some key gives: every character typed alone and with Alt, every legacy
// sequence alone and with Alt, every kitty key code with every modifier the PC knows.
KeySet known_keys() {
    KeySet keys;
    for (char32_t character = 0; character < 0x2700; ++character) {
        add(keys, trasfo::platform::decode_character(character, false));
        add(keys, trasfo::platform::decode_character(character, true));
    }
    const std::pair<const char*, std::vector<std::string>> families[] = {
        {"xterm", trasfo::testing::xterm_key_sequences()},
        {"linux", trasfo::testing::linux_console_key_sequences()}};
    for (const auto& [term, sequences] : families) {
        const KeyboardSettings keyboard = trasfo::platform::keyboard_settings(term);
        for (const std::string& bytes : sequences) {
            add(keys, trasfo::platform::decode_sequence(bytes, keyboard));
            add(keys, trasfo::platform::decode_sequence("\x1b" + bytes, keyboard));
        }
    }
    KeyboardSettings kitty = trasfo::platform::keyboard_settings("xterm-kitty");
    kitty.kitty_protocol = true;
    const auto add_kitty_key = [&](int code) {
        for (int modifiers = 1; modifiers <= 8; ++modifiers) {
            add(keys,
                trasfo::platform::decode_sequence(
                    "\x1b[" + std::to_string(code) + ";" + std::to_string(modifiers) + "u", kitty));
        }
    };
    for (int code = 0; code < 300; ++code) {
        add_kitty_key(code);
    }
    for (int code = 57344; code < 57500; ++code) {
        add_kitty_key(code);
    }
    keys.insert({0, 0});  // the unknown key
    return keys;
}

Charset charset_of(std::uint8_t choice) {
    std::array<char32_t, 128> upper_half{};
    for (std::size_t byte = 0; byte < upper_half.size(); ++byte) {
        upper_half[byte] = choice == 1 ? static_cast<char32_t>(byte + 128) : Charset::invalid;
    }
    return choice == 0 ? trasfo::platform::utf8_charset()
                       : trasfo::platform::single_byte_charset(upper_half);
}

struct Piece {
    std::string_view bytes;
    int elapsed_ms;
};

// Feeds the pieces, each after its time, and takes the keys as they come.
std::vector<Keystroke> decode(InputDecoder& decoder, const std::vector<Piece>& pieces,
                              std::int64_t& now) {
    std::vector<Keystroke> keys;
    const auto take_all = [&] {
        while (const auto keystroke = decoder.take()) {
            keys.push_back(*keystroke);
        }
    };
    for (const Piece& piece : pieces) {
        now += piece.elapsed_ms;
        std::string_view rest = piece.bytes;
        while (!rest.empty()) {
            const std::size_t room = decoder.room();
            check(room > 0, "an empty decoder has room");
            const std::string_view part = rest.substr(0, room);
            const std::size_t waiting = decoder.keys_waiting();
            decoder.feed(part, now);
            check(decoder.keys_waiting() <= waiting + part.size() + 2,
                  "the keys stay within the room given");
            check(decoder.keys_waiting() <= InputDecoder::key_capacity, "the ring holds them");
            rest.remove_prefix(part.size());
            take_all();
        }
    }
    now += InputDecoder::string_silence_ms;
    decoder.wait_over(now);
    check(!decoder.deadline().has_value(), "nothing waits once a string's silence is over");
    take_all();
    return keys;
}

// What terminals answer to the start-up batch, all at once.
constexpr std::string_view batch_replies[] = {
    "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c",
    "\x1b[?0u\x1bP>|kitty(0.35.2)\x1b\\\x1b[?62;c",
    "\x1b[?0u\x1bP>|foot(1.16.2)\x1b\\\x1b[?62;4;22c",
    "\x1bP>|tmux 3.4\x1b\\\x1b[?1;2;4c",
    "\x1b[?0u\x1b[?6c",
    "\x1b[?65;1;9c",
};

struct Replies {
    bool keyboard_protocol, attributes;
    std::optional<std::string> version;
    bool operator==(const Replies&) const = default;
};

Replies replies_of(const TerminalReplies& replies) {
    const auto version = replies.version();
    return {replies.keyboard_protocol, replies.attributes,
            version ? std::optional<std::string>(*version) : std::nullopt};
}

// The input after its first byte: which reply, then pairs of a piece's length and the gap
// before it, in steps of 4 ms; the pieces come within the wait over SSH.
void check_reply_in_pieces(KeyboardSettings keyboard, const Charset& charset,
                           const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return;
    }
    const std::string_view reply = batch_replies[data[1] % std::size(batch_replies)];
    constexpr int wait_ms = trasfo::platform::remote_reply_wait_ms;
    keyboard.kitty_protocol = false;  // the protocol is set only once the replies are in
    InputDecoder whole(keyboard, charset, escape_delay_ms);
    whole.await_replies(wait_ms);
    whole.feed(reply, 1);

    InputDecoder cut(keyboard, charset, escape_delay_ms);
    cut.await_replies(wait_ms);
    std::int64_t now = 1;
    cut.feed("m", now);
    std::string_view rest = reply;
    for (std::size_t at = 2; at + 2 <= size && !rest.empty(); at += 2) {
        const std::size_t length = std::min<std::size_t>(data[at] % 16, rest.size());
        now = std::min<std::int64_t>(now + data[at + 1] * 4, wait_ms - 2);
        cut.feed(rest.substr(0, length), now);
        rest.remove_prefix(length);
    }
    cut.feed(rest, now);
    cut.feed("f", now + 1);
    cut.wait_over(now + 1 + InputDecoder::string_silence_ms);
    std::vector<Keystroke> keys;
    while (const auto keystroke = cut.take()) {
        keys.push_back(*keystroke);
    }
    const std::vector<Keystroke> typed = {trasfo::platform::decode_character(U'm', false),
                                          trasfo::platform::decode_character(U'f', false)};
    check(keys == typed, "a reply in pieces is no key, and the keys around it stay");
    check(replies_of(cut.replies()) == replies_of(whole.replies()),
          "a reply in pieces is the same reply");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const KeySet keys_known = known_keys();
    if (size == 0) {
        return 0;
    }
    const std::uint8_t terminal = data[0];
    KeyboardSettings keyboard =
        trasfo::platform::keyboard_settings((terminal & 1) != 0 ? "linux" : "xterm-256color");
    keyboard.kitty_protocol = (terminal & 2) != 0;
    const Charset charset = charset_of(static_cast<std::uint8_t>((terminal >> 2) % 3));

    std::vector<Piece> pieces;        // with the times the input gives
    std::vector<Piece> within_delay;  // the same pieces, each within the escape delay
    std::string whole;
    const auto* text = reinterpret_cast<const char*>(data);
    for (std::size_t at = 1; at + 2 <= size;) {
        const std::size_t length = std::min<std::size_t>(data[at] % 32, size - at - 2);
        const int elapsed = data[at + 1];
        const std::string_view bytes(text + at + 2, length);
        pieces.push_back({bytes, elapsed});
        // An empty piece brings no byte: its time would add to the next gap.
        within_delay.push_back({bytes, length == 0 ? 0 : elapsed % escape_delay_ms});
        whole.append(bytes);
        at += 2 + length;
    }

    std::int64_t now = 0;
    InputDecoder timed(keyboard, charset, escape_delay_ms);
    for (const Keystroke& keystroke : decode(timed, pieces, now)) {
        check(keys_known.contains({keystroke.character, keystroke.scan_code}),
              "every keystroke is one a key gives",
              std::to_string(keystroke.character) + "/" + std::to_string(keystroke.scan_code));
    }

    // Within the delay, the time between pieces must not change the keys: fed piece by piece,
    // with the total elapsed time spread so that no gap reaches the delay, or all at once.
    now = 0;
    InputDecoder cut(keyboard, charset, escape_delay_ms);
    const std::vector<Keystroke> cut_keys = decode(cut, within_delay, now);
    now = 0;
    InputDecoder at_once(keyboard, charset, escape_delay_ms);
    const std::vector<Keystroke> whole_keys = decode(at_once, {{whole, 0}}, now);
    check(cut_keys == whole_keys, "the same keys however the bytes are cut");

    check_reply_in_pieces(keyboard, charset, data, size);
    return 0;
}
