// Decoding the terminal's input allocates nothing on the heap: every kind of key, reply and
// invalid byte goes through the decoder while a counting operator new watches.
#include <gtest/gtest.h>

#include <string>

#include "platform/internal/input_decoder.h"
#include "platform/internal/key_decoder.h"
#include "support/allocation_counter.h"
#include "support/key_sequences.h"

namespace trasfo::platform {
namespace {

TEST(InputAllocation, DecodingKeysAndRepliesAllocatesNothing) {
    std::string input;
    for (const std::string& sequence : testing::xterm_key_sequences()) {
        input += sequence;
    }
    input +=
        "ab\r\n\x7f\x1bs\x1b\x1b[A\x1b[57413;129;43u\x1b[115;5u\x1b[97;;97u\x1b[27u\x1b[1;129A"
        "\x1b[57427~\x1b[P\x1b[13~\x1b[?0u\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2c\x1b[>1;4000;15c"
        "c\xe0sa\xff\xc3\xa8\xe2\x94\x80\x1b[" +
        std::string(100, '1') + "~\x1b[?" + std::string(100, '2') + "c\x1bP>|" +
        std::string(100, 'x') + "\x1b\\";
    InputDecoder decoder(keyboard_settings("xterm-256color"), utf8_charset(), 25);
    std::size_t keys = 0;
    const std::size_t before = trasfo::testing::allocations_so_far();
    std::int64_t now = 0;
    for (int round = 0; round < 3; ++round) {
        std::string_view rest = input;
        while (!rest.empty()) {
            const std::string_view piece = rest.substr(0, std::min<std::size_t>(7, decoder.room()));
            decoder.feed(piece, now += 1);
            rest.remove_prefix(piece.size());
            while (const auto keystroke = decoder.take()) {
                keys += apply_plus_minus_rule(*keystroke, PlusMinusRule::main_keys_step).scan_code;
            }
        }
        decoder.set_kitty_protocol(round == 1);
        decoder.wait_over(now += 1000);
    }
    EXPECT_EQ(trasfo::testing::allocations_so_far() - before, 0u);
    EXPECT_GT(keys, 0u);
}

}  // namespace
}  // namespace trasfo::platform
