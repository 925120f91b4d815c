// The bench (--officina) on the form: typed values, prompts that can be given up, the question
// before quitting unsaved; and the same keys in the classic program, which acts as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session.h"

namespace trasfo::testing {
namespace {

namespace key = console::key;

struct BenchSession : Session {
    explicit BenchSession(bool bench = true) { app.workshop_enabled = bench; }
    void press(std::initializer_list<std::uint8_t> keys) {
        for (std::uint8_t k : keys) {
            terminal->press(k);
        }
    }
    void type(std::string_view text) { terminal->type_text(text); }
    std::string row(std::size_t frame, int row_number) const {
        return text_at(this->frame(frame), row_number, 1, console::screen_columns);
    }
    std::size_t frames() const { return terminal->screens.size(); }
};

std::string padded(std::string text) {
    text.resize(console::screen_columns, ' ');
    return text;
}

// UTF-8 text padded with blanks to the 79 cells from column 2.
std::string row_of(const std::string& text) {
    const auto cells = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return text + std::string(static_cast<std::size_t>(79 - cells), ' ');
}

const std::string legend =
    " Tasti da usare: F1=help │M= Memo │Frecce │Tasto + │Tasto - │Invio  │ESC= fine  ";

// Down from field 3 (secondary 1's voltage) to reach a field; Up for the primary's two.
void go_to_field(BenchSession& session, int field) {
    for (int f = 3; f > field; --f) {
        session.press({key::up});
    }
    for (int f = 3; f < field; ++f) {
        session.press({key::down});
    }
}

TEST(Bench, TypedValuesTakeTheFieldsGridAndRange) {
    const struct {
        const char* name;
        int field;
        const char* typed;  // after the key that opens the entry, which is its first character
        float value;
    } cases[] = {
        {"a current in amperes, with a comma", 4, "0,06\r", 0.06f},
        {"a current on the milliampere grid", 4, "0.0604\r", 0.06f},
        {"a current above its range", 4, "25\r", 20},
        {"a low voltage to 0.1 V", 3, "6.34\r", 6.3f},
        {"a low voltage above its range", 3, "150\r", 100},
        {"a high voltage to 1 V", 12, "321.6\r", 322},
        {"a high voltage above its range", 12, "900\r", 500},
        {"the primary below its range", 1, "0\r", 1},
        {"the primary to 1 V", 1, "229.4\r", 229},
        {"the flux density to 100 gauss up to 10000", 2, "9960\r", 10000},
        {"the flux density to 500 gauss above", 2, "10300\r", 10500},
        {"the flux density below its range", 2, "7000\r", 8000},
        {"the flux density above its range", 2, "14000\r", 13000},
        {"a current density to 0.5", 5, "3.3\r", 3.5f},
        {"a current density below its range", 5, "1\r", 2},
        {"a point first", 4, ".5\r", 0.5f},
        {"a comma first", 4, ",25\r", 0.25f},
        {"= takes the value as the form shows it", 4, "=\r", 0.7f},
        {"= and more digits", 2, "=5\r", 13000},
        {"Backspace edits the entry", 4, "0.9\b5\r", 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSession session;
        go_to_field(session, c.field);
        session.type(c.typed);
        session.run();
        EXPECT_FLOAT_EQ(session.app.design.value(c.field), c.value);
        EXPECT_EQ(session.app.design.value(c.field), c.value);
        const std::size_t after_entry =
            static_cast<std::size_t>(std::abs(c.field - 3)) + std::string(c.typed).size();
        EXPECT_EQ(session.row(after_entry, 25), legend) << "the legend comes back";
    }
}

TEST(Bench, TheEntryShowsOnRowTwentyFiveWithTheKeyTyped) {
    BenchSession session;
    session.press({key::down});
    session.type("0,0");
    session.run();
    EXPECT_EQ(session.row(4, 25), padded("Valore: 0,0"));
    // "=" starts from the value as the form shows it.
    BenchSession equals;
    equals.press({key::down});
    equals.type("=");
    equals.run();
    EXPECT_EQ(equals.row(2, 25), padded("Valore: 0.700"));
}

TEST(Bench, TheKeypadsDigitsTypeInsteadOfMoving) {
    BenchSession session;
    session.terminal->type({'8', key::up});
    session.terminal->type({'\r', key::enter});
    session.run();
    EXPECT_EQ(session.app.current_field, 3);
    EXPECT_EQ(session.app.design.value(3), 8);
}

TEST(Bench, ATextThatIsNoNumberIsRefusedAndAskedAgain) {
    for (const char* refused : {"1.2.3\r", "1a\r", "1,2.5\r", "1-\r", ".\r", "5\b\r"}) {
        SCOPED_TRACE(refused);
        BenchSession session;
        session.press({key::down});
        session.type(refused);
        session.type(" ");  // the key that the message waits for
        session.type("2\r");
        session.run();
        bool refusal_shown = false;
        for (std::size_t n = 0; n < session.frames(); ++n) {
            refusal_shown = refusal_shown ||
                            session.row(n, 25).starts_with(
                                "Non è un numero: cifre e al più un punto o una virgola - premere");
        }
        EXPECT_TRUE(refusal_shown);
        EXPECT_EQ(session.app.design.value(4), 2);
    }
}

TEST(Bench, EscErasesTheEntryThenGivesUp) {
    BenchSession session;
    session.press({key::down});
    session.type("5");
    session.press({key::esc, key::esc});
    session.run();
    EXPECT_EQ(session.app.design.value(4), 0.7f);
    EXPECT_EQ(session.row(3, 25), padded("Valore: "));
    EXPECT_EQ(session.row(4, 25), legend);
    EXPECT_FALSE(session.app.console.input_ended()) << "the program went on after giving up";
}

// M, L and F: the prompt's row shows only what is typed; Esc on an empty entry gives the command
// up with "annullato", which stays until the next key.
TEST(Bench, PromptsClearTheirRowAndEscGivesThemUp) {
    const struct {
        const char* name;
        std::uint8_t command;
        int row;
        const char* prompt;
    } cases[] = {
        {"save", key::m, 6, "Salva dati su file: "},
        {"load", key::l, 6, "▀Load file dati: "},
        {"report", key::f, 6, "stampa prospetto su file: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSession session;
        session.directory.write("ULTIMO.dat", "");  // L would fail on it with a message
        session.press({key::right, c.command});
        session.type("ab");
        session.press({key::esc, key::esc, key::down});
        session.run();
        // From column 2: column 1 is the form's frame.
        EXPECT_EQ(text_at(session.frame(3), c.row, 2, 79), row_of(std::string(c.prompt) + "a"));
        EXPECT_EQ(text_at(session.frame(5), c.row, 2, 79), row_of(c.prompt))
            << "Esc erased the entry";
        EXPECT_EQ(session.row(6, 25), padded("annullato"));
        EXPECT_EQ(session.row(7, 25), legend) << "the next key brings the legend back";
        EXPECT_EQ(session.app.current_field, 4) << "the next key acted";
        EXPECT_EQ(session.app.design.value(3), 4.1f) << "nothing loaded";
        EXPECT_EQ(session.directory.read("ab.dat"), "");
        EXPECT_EQ(session.directory.read("ab.txt"), "");
        EXPECT_EQ(session.directory.read("ULTIMO.txt"), "");
    }
}

TEST(Bench, EscAsksBeforeLosingChanges) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> keys;  // before the last Esc
        bool asks;
    } cases[] = {
        {"nothing changed", {}, false},
        {"a value changed", {key::right}, true},
        {"a value changed and changed back", {key::right, key::left}, false},
        {"the extra watts changed", {key::page_up}, true},
        {"saved after the change", {key::right, key::m, key::enter}, false},
        {"changed after saving", {key::m, key::enter, key::right}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSession session;
        for (std::uint8_t k : c.keys) {
            session.press({k});
        }
        session.press({key::esc});
        if (c.asks) {
            session.type("n");
            session.press({key::esc});
            session.type("s");
        }
        session.run();
        const std::size_t question = c.keys.size() + 1;
        const std::string asked = padded("Uscire senza salvare? (s/n)");
        // One frame per key read, and the cleared screen at the end.
        EXPECT_EQ(session.frames(), c.keys.size() + (c.asks ? 5 : 2)) << "where the program ended";
        if (c.asks) {
            EXPECT_EQ(session.row(question, 25), asked);
            EXPECT_EQ(session.row(question + 1, 25), legend) << "n goes back to the form";
            EXPECT_EQ(session.row(question + 2, 25), asked);
        }
    }
}

// The classic program: the same keys act as they always did.
TEST(Bench, TheClassicProgramKeepsItsKeys) {
    BenchSession digits(false);
    digits.type("5=,.");
    digits.run();
    design::Design built_in;
    design::set_default_design(built_in);
    EXPECT_EQ(digits.app.design.values, built_in.values);
    EXPECT_EQ(digits.frames(), 6u) << "four keys that do nothing, then Esc ends at once";

    BenchSession save(false);
    save.press({key::right, key::m, key::esc, key::enter});
    save.run();
    EXPECT_NE(save.directory.read("ULTIMO.dat"), "") << "Esc only erased; Enter saved";

    BenchSession quit(false);
    quit.press({key::right});
    quit.run();
    EXPECT_EQ(quit.frames(), 3u) << "Esc ends with changes unsaved, no question";
}

}  // namespace
}  // namespace trasfo::testing
