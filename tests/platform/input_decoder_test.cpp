#include "platform/internal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_sequences.h"

namespace trasfo::platform {

using console::scan_code_of_character;
namespace key = console::key;
namespace {

constexpr int escape_delay_ms = 25;

std::string printable(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1b) {
            shown += "\\E";
        } else if (byte < 0x20 || byte >= 0x7f) {
            static constexpr char hex[] = "0123456789abcdef";
            shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::vector<Keystroke> all_keys(InputDecoder& decoder) {
    std::vector<Keystroke> keys;
    while (const auto keystroke = decoder.take()) {
        keys.push_back(*keystroke);
    }
    return keys;
}

// The keys of bytes that arrive at once, after the escape delay has passed.
std::vector<Keystroke> keys_of(std::string_view bytes, Charset charset = utf8_charset(),
                               KeyboardSettings keyboard = keyboard_settings("xterm-256color")) {
    InputDecoder decoder(keyboard, charset, escape_delay_ms);
    decoder.feed(bytes, 0);
    decoder.wait_over(escape_delay_ms);
    return all_keys(decoder);
}

Keystroke typed(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return {byte, scan_code_of_character(byte)};
}

std::vector<Keystroke> typed_text(std::string_view text) {
    std::vector<Keystroke> keys;
    for (char c : text) {
        keys.push_back(typed(c));
    }
    return keys;
}

constexpr Keystroke enter{13, key::enter};
constexpr Keystroke esc{27, key::esc};
constexpr Keystroke unknown{0, 0};

struct StreamCase {
    std::string_view bytes;
    std::vector<Keystroke> expected;
};

void expect_cases(const std::vector<StreamCase>& cases, Charset charset = utf8_charset()) {
    for (const auto& [bytes, expected] : cases) {
        EXPECT_EQ(keys_of(bytes, charset), expected) << printable(bytes);
    }
}

TEST(InputDecoder, KeysAndSequencesOneAfterTheOther) {
    expect_cases({
        {"ab\r", {typed('a'), typed('b'), enter}},
        {"\x1b[A\x1bOk\x1b[1;5A", {{0, key::up}, {'+', key::keypad_plus}, {0, key::ctrl_up}}},
        {"\x1bs\x1b", {{0, key::s}, esc}},
        {"\x1b\x1b[A", {{0, 152}}},  // Alt+Up
        {"\x1b\x1bx", {esc, {0, 45}}},
        {"\x1b\x1b", {esc, esc}},
        {"\x1b[", {{0, 26}}},  // Alt+[
        {"\x1bP", {{0, 25}}},  // Alt+P
        {"\x1bPm", {{0, 25}, typed('m')}},
        {"\x1b[1\r", {unknown, enter}},
        {"\x1b[[A\x1b[2$", {{0, key::f1}, {0, key::insert}}},
        {"\n", {{10, key::enter}}},
        {"\x1b[57413u", {{'+', key::keypad_plus}}},
        {"\x1b[115;5u\x1b[27u", {{19, key::s}, esc}},
    });
}

// Replies of the terminal never become keys, whenever they come, and keys around them stay
// in order.
TEST(InputDecoder, RepliesAreTakenAsideAndKeysAroundThemKept) {
    const std::string_view xtversion = "\x1bP>|XTerm(379)\x1b\\";
    const std::string_view attributes = "\x1b[?64;1;2;6;9;15;18;21;22c";
    const std::string_view flags = "\x1b[?0u";
    const struct {
        std::string bytes;
        std::vector<Keystroke> keys;
        bool keyboard_protocol;
        std::optional<std::string_view> version;
    } cases[] = {
        {std::string(flags) + "\x1bP>|kitty(0.26.5)\x1b\\" + "\x1b[?62;c",
         {},
         true,
         "kitty(0.26.5)"},
        {std::string(xtversion) + std::string(attributes), {}, false, "XTerm(379)"},
        {std::string(attributes), {}, false, std::nullopt},
        {"s" + std::string(xtversion) + "m" + std::string(attributes) + "\x1b[A",
         {typed('s'), typed('m'), {0, key::up}},
         false,
         "XTerm(379)"},
        {std::string(attributes) + std::string(flags), {}, false, std::nullopt},  // too late
        {"\x1bP>|" + std::string(100, 'x') + "\x1b\\m",
         {typed('m')},
         false,
         std::string_view("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx")},
        {"\x1b[?" + std::string(200, '1') + "c" + "l", {typed('l')}, false, std::nullopt},
        {"\x1b[>1;4000;15c\x1b[?1;2$y", {}, false, std::nullopt},
    };
    for (const auto& [bytes, keys, keyboard_protocol, version] : cases) {
        InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
        decoder.feed(bytes, 0);
        decoder.wait_over(escape_delay_ms);
        EXPECT_EQ(all_keys(decoder), keys) << printable(bytes);
        EXPECT_EQ(decoder.replies().keyboard_protocol, keyboard_protocol) << printable(bytes);
        EXPECT_EQ(decoder.replies().version(), version) << printable(bytes);
    }
}

// A reply that arrives in pieces, with the save key typed just before and after it.
TEST(InputDecoder, AReplyInPiecesIsStillAReply) {
    InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    for (std::string_view piece : {"m", "\x1bP", ">|XTe", "rm(379)\x1b", "\\", "m"}) {
        decoder.feed(piece, 0);
    }
    EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{typed('m'), typed('m')}));
    EXPECT_EQ(decoder.replies().version(), "XTerm(379)");
}

// What terminals answer to the start-up batch (the keyboard protocol's flags, XTVERSION, the
// primary device attributes), all at once.
struct BatchReply {
    std::string_view terminal;
    std::string_view bytes;
    bool keyboard_protocol;
    std::optional<std::string_view> version;
};

constexpr BatchReply batch_replies[] = {
    {"xterm", "\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;18;21;22c", false, "XTerm(379)"},
    {"kitty", "\x1b[?0u\x1bP>|kitty(0.35.2)\x1b\\\x1b[?62;c", true, "kitty(0.35.2)"},
    {"foot", "\x1b[?0u\x1bP>|foot(1.16.2)\x1b\\\x1b[?62;4;22c", true, "foot(1.16.2)"},
    {"WezTerm", "\x1b[?0u\x1bP>|WezTerm 20240203-110809-5046fc22\x1b\\\x1b[?65;4;6;18;22c", true,
     "WezTerm 20240203-110809-5046fc22"},
    {"tmux", "\x1bP>|tmux 3.4\x1b\\\x1b[?1;2;4c", false, "tmux 3.4"},
    {"alacritty", "\x1b[?0u\x1b[?6c", true, std::nullopt},
    {"VTE", "\x1b[?65;1;9c", false, std::nullopt},
    {"urxvt", "\x1b[?1;2c", false, std::nullopt},
    {"the Linux console", "\x1b[?6c", false, std::nullopt},
};

// Whether a cut at this place falls inside the reply's string, once the string has begun (its
// introducer and the byte after it came) and before its terminator is whole.
bool cut_inside_string(std::string_view bytes, std::size_t cut) {
    const std::size_t start = bytes.find("\x1bP");
    const std::size_t end = bytes.find("\x1b\\");
    return start != std::string_view::npos && cut >= start + 3 && cut <= end + 1;
}

// The start-up batch's reply cut in two at every byte, the second piece the gap later, with the
// save key typed before it and the report key, Up and Esc after it: the same keys and the same
// replies come out of every cut. A gap of 300 ms is within the wait over SSH, and within a string
// whose replies the wait is over for.
TEST(InputDecoder, StartUpRepliesInPiecesAreReplies) {
    const std::vector<Keystroke> keys = {typed('m'), typed('f'), {0, key::up}, esc};
    const struct {
        int gap_ms;
        int wait_ms;
        bool only_inside_strings;
    } timings[] = {
        {0, local_reply_wait_ms, false},
        {30, local_reply_wait_ms, false},
        {300, remote_reply_wait_ms, false},
        {300, local_reply_wait_ms, true},
    };
    for (const BatchReply& reply : batch_replies) {
        for (const auto& [gap_ms, wait_ms, only_inside_strings] : timings) {
            for (std::size_t cut = 1; cut < reply.bytes.size(); ++cut) {
                if (only_inside_strings && !cut_inside_string(reply.bytes, cut)) {
                    continue;
                }
                InputDecoder decoder(keyboard_settings("xterm-256color"), utf8_charset(),
                                     escape_delay_ms);
                decoder.await_replies(wait_ms);
                decoder.feed("m", 1);
                decoder.feed(reply.bytes.substr(0, cut), 2);
                decoder.feed(reply.bytes.substr(cut), 2 + gap_ms);
                decoder.feed("f\x1b[A", 3 + gap_ms);
                decoder.feed("\x1b", 4 + gap_ms);
                decoder.wait_over(10000);
                const std::string shown =
                    std::string(reply.terminal) + ": " + printable(reply.bytes.substr(0, cut)) +
                    " | " + printable(reply.bytes.substr(cut)) + " after " +
                    std::to_string(gap_ms) + " ms, waiting " + std::to_string(wait_ms) + " ms";
                EXPECT_EQ(all_keys(decoder), keys) << shown;
                EXPECT_TRUE(decoder.replies().attributes) << shown;
                EXPECT_EQ(decoder.replies().keyboard_protocol, reply.keyboard_protocol) << shown;
                EXPECT_EQ(decoder.replies().version(), reply.version) << shown;
            }
        }
    }
}

// While the replies are awaited a lone Esc waits with them, and a key that follows it late, or
// the end of the wait, makes it the Esc key, in its place among the keys. The attributes reply
// ends the wait.
TEST(InputDecoder, AnEscTypedWhileRepliesAreAwaitedIsStillEsc) {
    InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    decoder.await_replies(1000);
    decoder.feed("s\x1b", 10);
    decoder.feed("m", 100);
    EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{typed('s'), esc, typed('m')}));
    decoder.feed("\x1b", 200);
    EXPECT_EQ(decoder.deadline(), 1000);
    decoder.wait_over(999);
    EXPECT_EQ(decoder.take(), std::nullopt);
    decoder.wait_over(1000);
    EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{esc}));

    decoder.feed("\x1b[?62;c", 1001);
    decoder.feed("\x1b", 1002);
    EXPECT_EQ(decoder.deadline(), 1002 + escape_delay_ms);

    InputDecoder answered(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    answered.await_replies(1000);
    answered.feed("\x1b[?6c", 5);
    answered.feed("\x1b", 10);
    answered.feed("[A", 10 + escape_delay_ms);  // too late: Esc, then [ and A typed
    EXPECT_EQ(all_keys(answered), (std::vector<Keystroke>{esc, typed('['), typed('A')}));
}

// Either SSH variable, set and not empty, makes the wait the remote one.
TEST(InputDecoder, RepliesAreAwaitedLongerOverSsh) {
    const struct {
        const char* ssh_tty;
        const char* ssh_connection;
        int wait_ms;
    } cases[] = {
        {nullptr, nullptr, local_reply_wait_ms},
        {"/dev/pts/3", nullptr, remote_reply_wait_ms},
        {nullptr, "192.0.2.7 50022 192.0.2.1 22", remote_reply_wait_ms},
        {"/dev/pts/3", "192.0.2.7 50022 192.0.2.1 22", remote_reply_wait_ms},
        {"", "", local_reply_wait_ms},
    };
    for (const auto& [ssh_tty, ssh_connection, wait_ms] : cases) {
        EXPECT_EQ(reply_wait_ms(ssh_tty, ssh_connection), wait_ms)
            << (ssh_tty ? ssh_tty : "(unset)") << ", "
            << (ssh_connection ? ssh_connection : "(unset)");
    }
}

// Control strings of every kind, ended by BEL or by ST, cut in two at every byte: none of their
// bytes is a key, whatever the gap once the string has begun, and the key after them is kept.
TEST(InputDecoder, ControlStringsInPiecesAreNeverKeys) {
    const std::string_view strings[] = {
        "\x1b]11;rgb:ffff/ffff/ffff",  // OSC: the background colour
        "\x1b_Gi=31;OK",               // APC: a graphics reply
        "\x1b^message for the program",
        "\x1bXstart of a string",
        "\x1bP1$r0;1m",  // DCS: a setting's reply
    };
    for (const std::string_view start : strings) {
        for (const std::string_view terminator : {"\x07", "\x1b\\"}) {
            const std::string bytes = std::string(start) + std::string(terminator);
            for (const int gap_ms : {0, 30, 300}) {
                // Before the string has begun, a gap past the escape delay makes keys of it.
                const std::size_t first_cut = gap_ms < escape_delay_ms ? 1 : 3;
                for (std::size_t cut = first_cut; cut < bytes.size(); ++cut) {
                    InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(),
                                         escape_delay_ms);
                    decoder.feed(std::string_view(bytes).substr(0, cut), 1000);
                    decoder.feed(std::string_view(bytes).substr(cut), 1000 + gap_ms);
                    decoder.feed("l", 1001 + gap_ms);
                    decoder.wait_over(10000);
                    EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{typed('l')}))
                        << printable(bytes.substr(0, cut)) << " | " << printable(bytes.substr(cut))
                        << " after " << gap_ms << " ms";
                }
            }
        }
    }
}

// A string ends at its terminator, at CAN or SUB, at an Esc that begins something else, at its
// length bound, or when its bytes stop coming; only the 7-bit introducers begin one.
TEST(InputDecoder, WhereControlStringsEnd) {
    const std::string bound_filler(InputDecoder::string_bound, 'f');
    const Keystroke bell{7, 34};
    const struct {
        std::string bytes;
        std::vector<Keystroke> expected;
    } cases[] = {
        {"\x1b]11;f\x18m", {typed('m')}},
        {"\x1b_f\x1am", {typed('m')}},
        {"\x1b]11;f\x1b[A", {{0, key::up}}},
        {"\x1b^f\x1bm", {{0, key::m}}},  // Alt+M
        {"\x1bXf\x1b", {}},
        {"\x1bX\x1b\\m", {typed('m')}},
        {"\x1b]" + bound_filler + "\x07m", {typed('m')}},
        {"\x1b]" + bound_filler + "m\x07", {typed('m'), bell}},
        {"\x1bP>" + std::string(InputDecoder::string_bound - 1, 'f') + "m\x1b\\",
         {typed('m'), {0, 43}}},  // Alt+backslash
        {"\x9d"
         "f\x07",
         {typed('f'), bell}},
        {"\xc2\x9d"
         "f\x07",
         {unknown, typed('f'), bell}},
        {"\xc2\x90"
         "f\x1b\\",
         {unknown, typed('f'), {0, 43}}},
    };
    for (const auto& [bytes, expected] : cases) {
        InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
        decoder.feed(bytes, 0);
        decoder.wait_over(10000);
        EXPECT_EQ(all_keys(decoder), expected) << printable(bytes);
    }

    InputDecoder silent(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    silent.feed("\x1b]11;rgb:ff", 0);
    EXPECT_EQ(silent.deadline(), InputDecoder::string_silence_ms);
    silent.feed("ff/ffff/ffff\x1b", InputDecoder::string_silence_ms - 1);
    silent.feed("\\m", 2 * InputDecoder::string_silence_ms - 2);
    EXPECT_EQ(all_keys(silent), (std::vector<Keystroke>{typed('m')}));
    silent.feed("\x1b]11;", 3000);
    silent.wait_over(3000 + InputDecoder::string_silence_ms);  // given up
    silent.feed("m", 3001 + InputDecoder::string_silence_ms);
    EXPECT_EQ(all_keys(silent), (std::vector<Keystroke>{typed('m')}));
}

// Each introducer followed late by a byte, or by none, is Alt with that key, and the byte is
// typed; an OSC that looks like a version reply is no version reply.
TEST(InputDecoder, AStringIntroducerAloneIsAnAltKey) {
    for (const char introducer : {'P', ']', '_', '^', 'X'}) {
        const std::string bytes = std::string("\x1b") + introducer;
        InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
        decoder.feed(bytes, 0);
        decoder.feed("m", escape_delay_ms);
        decoder.feed(bytes, 100);
        decoder.wait_over(100 + escape_delay_ms);
        const Keystroke alt = decode_character(static_cast<unsigned char>(introducer), true);
        EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{alt, typed('m'), alt})) << bytes;
    }
    InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    decoder.feed("\x1b]>|XTerm(379)\x1b\\", 0);
    EXPECT_EQ(decoder.replies().version(), std::nullopt);
}

// An invalid byte drops itself and nothing more: the characters after it and Enter remain.
TEST(InputDecoder, AnInvalidByteDropsOnlyItself) {
    expect_cases({
        {"c\xe0sa\r", {typed('c'), typed('s'), typed('a'), enter}},
        {"\xff"
         "abc\r",
         {typed('a'), typed('b'), typed('c'), enter}},
        {"\xc3\xa0\r", {{133, 0}, enter}},  // à
        {"\xc3", {}},
        {"\x80\xbfz", {typed('z')}},
        {"\xe0\x80\xafz", {typed('z')}},      // an overlong slash
        {"\xed\xa0\x80z", {typed('z')}},      // a surrogate
        {"\xf4\x90\x80\x80z", {typed('z')}},  // beyond Unicode
        {"\xc3\x1b[A", {{0, key::up}}},       // a character cut short by a sequence
        {"\x1b\xc3\xa8", {{0, 0}}},           // Alt+è
    });
    // In a locale of one-byte characters, UTF-8 bytes are what the locale makes of them.
    std::array<char32_t, 128> latin1{};
    std::array<char32_t, 128> none{};
    for (std::size_t byte = 0; byte < 128; ++byte) {
        latin1[byte] = static_cast<char32_t>(byte + 128);
        none[byte] = Charset::invalid;
    }
    expect_cases({{"c\xe0sa\r", {typed('c'), {133, 0}, typed('s'), typed('a'), enter}}},
                 single_byte_charset(latin1));
    expect_cases({{"c\xc3\xa0sa\r", typed_text("csa\r")},
                  {"\xff"
                   "abc\r",
                   typed_text("abc\r")}},
                 single_byte_charset(none));
}

// A lone Esc waits for the escape delay, and a sequence whose pieces come within it is one key.
TEST(InputDecoder, EscapeDelay) {
    InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    decoder.feed("\x1b", 1000);
    EXPECT_EQ(decoder.deadline(), 1000 + escape_delay_ms);
    decoder.wait_over(1000 + escape_delay_ms - 1);
    EXPECT_EQ(decoder.take(), std::nullopt);
    decoder.feed("[", 1010);
    decoder.feed("A", 1030);
    EXPECT_EQ(decoder.take(), (Keystroke{0, key::up}));
    EXPECT_EQ(decoder.deadline(), std::nullopt);

    decoder.feed("\x1b", 2000);
    decoder.feed("[A", 2000 + escape_delay_ms);  // too late: Esc, then [ and A typed
    EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{esc, typed('['), typed('A')}));

    decoder.feed("\x1b[1;5", 3000);
    decoder.wait_over(3000 + escape_delay_ms);
    EXPECT_EQ(all_keys(decoder), (std::vector<Keystroke>{unknown}));
}

// Under the kitty protocol Esc comes as a sequence of its own and is there at once, whatever
// the escape delay.
TEST(InputDecoder, KittyEscNeedsNoDelay) {
    KeyboardSettings kitty = keyboard_settings("xterm-kitty");
    kitty.kitty_protocol = true;
    InputDecoder decoder(kitty, utf8_charset(), 10000);
    decoder.feed("\x1b[27u", 0);
    EXPECT_EQ(decoder.take(), esc);
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

// Every sequence of the legacy encodings reads as the same key in the stream.
TEST(InputDecoder, EveryLegacySequenceIsOneKey) {
    const struct {
        const char* term;
        std::vector<std::string> sequences;
    } families[] = {{"xterm", testing::xterm_key_sequences()},
                    {"linux", testing::linux_console_key_sequences()}};
    for (const auto& [term, sequences] : families) {
        const KeyboardSettings keyboard = keyboard_settings(term);
        for (const std::string& bytes : sequences) {
            const auto expected = decode_sequence(bytes, keyboard);
            InputDecoder decoder(keyboard, utf8_charset(), escape_delay_ms);
            decoder.feed(bytes + "z", 0);
            std::vector<Keystroke> keys;
            if (expected) {
                keys.push_back(*expected);
            }
            keys.push_back(typed('z'));
            EXPECT_EQ(all_keys(decoder), keys) << term << " " << printable(bytes);
        }
    }
}

// Keys wait, in order, until taken; the decoder says how many more bytes it can take.
TEST(InputDecoder, KeysWaitInOrderUpToTheCapacity) {
    InputDecoder decoder(keyboard_settings("xterm"), utf8_charset(), escape_delay_ms);
    const std::size_t room = decoder.room();
    EXPECT_GT(room, 100u);
    std::string bytes;
    for (std::size_t i = 0; i < room; ++i) {
        bytes += static_cast<char>('a' + i % 26);
    }
    decoder.feed(bytes, 0);
    EXPECT_EQ(decoder.keys_waiting(), room);
    EXPECT_EQ(decoder.room(), 0u);
    for (std::size_t i = 0; i < room; ++i) {
        ASSERT_EQ(decoder.take(), typed(static_cast<char>('a' + i % 26))) << i;
    }
    EXPECT_EQ(decoder.take(), std::nullopt);
    EXPECT_EQ(decoder.room(), room);
}

// A small window's Esc: the keys before the first Esc go, the Esc and what follows stay.
TEST(InputDecoder, SkippingToEscapeDropsOnlyTheKeysBeforeIt) {
    const struct {
        const char* bytes;
        bool found;
        std::vector<Keystroke> left;
    } cases[] = {
        {"", false, {}},
        {"ab", false, {typed('a'), typed('b')}},
        {"ab\x1b", true, {esc}},
        {"m\r\x1b", true, {esc}},
        {"m\x1bs", false, {typed('m'), {0, 31}}},  // Alt+S is no Esc
        {"\x1b\x1b", true, {esc, esc}},
        {"a\x1b[A\x1b", true, {esc}},  // Up is no Esc
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.bytes));
        InputDecoder decoder(keyboard_settings("xterm-256color"), utf8_charset(), escape_delay_ms);
        decoder.feed(c.bytes, 0);
        decoder.wait_over(escape_delay_ms);
        EXPECT_EQ(decoder.skip_to_escape(), c.found);
        EXPECT_EQ(all_keys(decoder), c.left);
    }
}

}  // namespace
}  // namespace trasfo::platform
