#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/headless_terminal.h"
#include "support/screen_picture.h"

namespace trasfo::console {
namespace {

// A console over a headless terminal, with the cursor at row 6, column 2.
struct LineEntryTest : ::testing::Test {
    LineEntryTest() {
        auto owned = std::make_unique<HeadlessTerminal>();
        terminal = owned.get();
        console = std::make_unique<Console>(std::move(owned));
        console->set_text_area(1, screen_rows);
        console->clear_screen();
        console->move_cursor(6, 2);
    }

    std::optional<std::string> answer(std::string_view prompt = "Nome: ") {
        return console->read_line(prompt);
    }

    HeadlessTerminal* terminal;
    std::unique_ptr<Console> console;
};

TEST_F(LineEntryTest, AnswersAreReadAsOneTextItem) {
    const struct {
        std::string typed;
        std::string expected;
    } cases[] = {
        {"\r", ""},
        {"  pippo  \r", "pippo"},
        {"\"a, b\"\r", "a, b"},
        {"  \"quoted  \"  \r", "quoted  "},
        {"\"open to the end\r", "open to the end"},
        {"radio 5\r", "radio 5"},
    };
    for (const auto& c : cases) {
        terminal->type_text(c.typed);
        EXPECT_EQ(answer(), c.expected) << c.typed;
    }
}

TEST_F(LineEntryTest, APromptAndTheTypingShowWhereTheCursorWas) {
    console->print_text("Salva dati su file: ULTIMO", LineEnd::yes);
    console->move_cursor(6, 2);
    terminal->type_text("ab\r");
    EXPECT_EQ(answer("Salva dati su file: "), "ab");
    EXPECT_EQ(testing::text_at(console->screen(), 6, 2, 26), "Salva dati su file: abTIMO");
    EXPECT_EQ(console->screen().cursor_row(), 7);
    EXPECT_EQ(console->screen().cursor_column(), 1);
    EXPECT_FALSE(console->screen().cursor_visible());
}

TEST_F(LineEntryTest, ACommaOutsideQuotesIsRefusedAndAskedAgain) {
    terminal->type_text("a,b\r");
    terminal->type_text("\"x\" y\r");
    terminal->type_text("ok\r");
    EXPECT_EQ(answer(), "ok");
    EXPECT_EQ(testing::text_at(console->screen(), 8, 1, 15), "Redo from start");
    EXPECT_EQ(testing::text_at(console->screen(), 11, 1, 15), "Redo from start");
    EXPECT_EQ(testing::text_at(console->screen(), 12, 1, 8), "Nome: ok");
}

TEST_F(LineEntryTest, EditingKeys) {
    const struct {
        std::vector<Keystroke> keys;
        std::string expected;
    } cases[] = {
        {{{'a', 30}, {'b', 48}, {'c', 46}, {0, key::home}, {'X', 45}}, "Xbc"},
        {{{'a', 30}, {'b', 48}, {0, key::home}, {0, key::insert}, {'X', 45}}, "Xab"},
        {{{'a', 30}, {'b', 48}, {'c', 46}, {8, key::backspace}}, "ab"},
        {{{'a', 30}, {'b', 48}, {0, key::left}, {0, key::left}, {0, key::del}}, "b"},
        {{{'a', 30}, {0, key::right}, {'b', 48}}, "a b"},
        {{{'a', 30}, {'b', 48}, {27, key::esc}, {'c', 46}}, "c"},
        {{{'a', 30}, {'b', 48}, {0, key::home}, {0, key::end}, {'c', 46}}, "abc"},
        {{{8, key::backspace}, {0, key::left}, {0, key::del}, {'q', 16}}, "q"},
    };
    for (const auto& c : cases) {
        for (Keystroke k : c.keys) {
            terminal->type(k);
        }
        terminal->type_text("\r");
        EXPECT_EQ(answer(), c.expected);
    }
}

TEST_F(LineEntryTest, DeletingClearsTheFreedCell) {
    terminal->type_text("abc\b\r");
    EXPECT_EQ(answer(""), "ab");
    EXPECT_EQ(testing::text_at(console->screen(), 6, 2, 3), "ab ");
}

TEST_F(LineEntryTest, TheEntryHoldsAtMost255CharactersAndRingsTheBellBeyond) {
    terminal->type_text(std::string(256, 'x') + "\r");
    EXPECT_EQ(answer(""), std::string(255, 'x'));
    EXPECT_EQ(terminal->bells, 1);

    terminal->type_text(std::string(255, 'y'));
    terminal->press(key::right);
    terminal->type_text("\r");
    EXPECT_EQ(answer(""), std::string(255, 'y'));
    EXPECT_EQ(terminal->bells, 2);
}

TEST_F(LineEntryTest, KeysRefusedByAFullEntryLeaveTheCursorWhereItWas) {
    terminal->type_text(std::string(257, 'x') + "\b\b\r");
    EXPECT_EQ(answer(""), std::string(253, 'x'));

    terminal->type_text(std::string(255, 'y'));
    terminal->press(key::home);
    terminal->press(key::insert);
    terminal->type_text("zz");  // refused in insert mode
    terminal->press(key::insert);
    terminal->type_text("w\r");  // overwrites the first character
    EXPECT_EQ(answer(""), "w" + std::string(254, 'y'));
    EXPECT_EQ(terminal->bells, 4);
}

TEST_F(LineEntryTest, AnEntryEndingInColumn80IsFollowedByOneLineEndOnly) {
    // "Nome: " from column 2 leaves columns 8 to 80 for the entry.
    terminal->type_text("a," + std::string(71, 'b') + "\r" + "ok\r");
    EXPECT_EQ(answer(), "ok");
    EXPECT_EQ(testing::text_at(console->screen(), 8, 1, 15), "Redo from start");
    EXPECT_EQ(testing::text_at(console->screen(), 9, 1, 8), "Nome: ok");
}

TEST_F(LineEntryTest, AnUnmappableKeyRingsTheBellAndAddsNothing) {
    terminal->type({0, 0});
    terminal->type_text("a\r");
    EXPECT_EQ(answer(), "a");
    EXPECT_EQ(terminal->bells, 1);
}

TEST_F(LineEntryTest, TheEndOfTheInputGivesNoAnswer) {
    terminal->type_text("half");
    EXPECT_EQ(answer(), std::nullopt);
    EXPECT_TRUE(console->input_ended());
    EXPECT_EQ(console->read_keystroke(), (Keystroke{27, key::esc}));
}

}  // namespace
}  // namespace trasfo::console
