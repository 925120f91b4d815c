/*
 * Checks the console screen by driving a Screen through cursor moves, text, clears, scrolls and
 * row or column writes, then reading cells, colours and cursor back. The first tests fix the rules
 * for wrapping, scrolling and colours by worked positions on 25 rows of 80 columns. The later ones
 * check the change record: they call start_next_frame, copy the screen, write to it, and compare
 * the recorded columns with a cell-by-cell difference from the copy. That copy has to be taken
 * after start_next_frame and before the write, or the two would cover different spans. The last
 * test converts text between UTF-8 and code page 437.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/screen_picture.h"

namespace trasfo::console {
namespace {

using testing::row_text;
using testing::text_at;

// Gives most tests the same start: a blank screen whose text area is all 25 rows. The area is set
// before the clear because clear_screen fills the text area, so the other order could leave rows
// outside an earlier area untouched.
Screen full_screen() {
    Screen screen;
    screen.set_text_area(1, screen_rows);
    screen.clear_screen();
    return screen;
}

// One whole row of a single character, 80 long, so that comparing it with row_text checks every
// column of the row.
std::string row_of(char c) {
    return std::string(screen_columns, c);
}

// Eighty characters fill row 1 exactly, and the line end then moves to row 2, not row 3. If
// filling the last column moved the cursor down at once, the line end would add an empty row and
// the b's would land on row 3.
TEST(Screen, EightyCharacterRowsWithLineEndsTakeOneRowEach) {
    Screen screen = full_screen();
    screen.print_text(row_of('a'), LineEnd::yes);
    screen.print_text(row_of('b'), LineEnd::yes);
    EXPECT_EQ(row_text(screen, 1), row_of('a'));
    EXPECT_EQ(row_text(screen, 2), row_of('b'));
    EXPECT_EQ(screen.cursor_row(), 3);
    EXPECT_EQ(screen.cursor_column(), 1);
}

// The line end on row 25 moves everything up by one: "last" goes from row 25 to 24, and "first"
// leaves the screen from row 1. Column 80 is the cell checked for black on cyan, far from the
// text, which shows that the new row is coloured over its full width. The cursor stays on row 25.
TEST(Screen, LineEndOnTheLastRowScrollsAndBlanksInTheCurrentColours) {
    Screen screen = full_screen();
    screen.move_cursor(1, 1);
    screen.print_text("first", LineEnd::no);
    screen.move_cursor(25, 1);
    screen.set_colours(colour::black, colour::cyan);
    screen.print_text("last", LineEnd::yes);
    EXPECT_EQ(text_at(screen, 24, 1, 4), "last");
    EXPECT_EQ(text_at(screen, 1, 1, 5), "     ");
    EXPECT_EQ(row_text(screen, 25), row_of(' '));
    EXPECT_EQ(testing::colours_at(screen, 25, 80), (Colours{colour::black, colour::cyan}));
    EXPECT_EQ(screen.cursor_row(), 25);
}

// After the 80th character the cursor waits at pending_column on the same row instead of wrapping.
// On row 25 a wrap would scroll, and "above" would move from row 24 to 23.
TEST(Screen, EightyCharactersOnTheLastRowWithoutLineEndDoNotScroll) {
    Screen screen = full_screen();
    screen.move_cursor(24, 1);
    screen.print_text("above", LineEnd::no);
    screen.move_cursor(25, 1);
    screen.print_text(row_of('x'), LineEnd::no);
    EXPECT_EQ(text_at(screen, 24, 1, 5), "above");
    EXPECT_EQ(row_text(screen, 25), row_of('x'));
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cursor_column(), pending_column);
}

TEST(Screen, PendingStateKeepsTheRowForAColumnMove) {
    Screen screen = full_screen();
    screen.move_cursor(24, 1);
    screen.print_text(row_of('x'), LineEnd::no);
    // The move starts from the pending state, so it has to land on row 24, the row just filled,
    // and not on row 25.
    screen.move_cursor_to_column(10);
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_column(), 10);
    screen.print_text(row_of('y'), LineEnd::no);  // does not fit: starts on the next row
    EXPECT_EQ(row_text(screen, 25), row_of('y'));
}

TEST(Screen, TextThatDoesNotFitTheRestOfTheRowStartsOnTheNext) {
    Screen screen = full_screen();
    // From column 58 there are 80 - 58 + 1 = 23 columns left. Thirty characters do not fit, so
    // nothing is written on row 1 and the whole text starts at column 1 of row 2. The blank read
    // at column 31 shows that it ends there.
    screen.move_cursor(1, 58);
    screen.print_text(std::string(30, 'n'), LineEnd::no);
    EXPECT_EQ(text_at(screen, 1, 58, 23), std::string(23, ' '));
    EXPECT_EQ(text_at(screen, 2, 1, 31), std::string(30, 'n') + ' ');

    screen.move_cursor(5, 58);
    screen.print_text(std::string(23, 'm'), LineEnd::no);  // exactly the room left
    EXPECT_EQ(text_at(screen, 5, 58, 23), std::string(23, 'm'));
    EXPECT_EQ(screen.cursor_column(), pending_column);

    // Columns 10 to 80 leave room for 71 characters, so 63 stay on the row: they take columns 10
    // to 72 and leave the cursor at 73.
    screen.move_cursor(1, 10);
    screen.print_text(std::string(63, 't'), LineEnd::no);
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 73);
}

TEST(Screen, TextLongerThanARowGoesOnOverTheNextRows) {
    Screen screen = full_screen();
    // Ninety characters do not fit in the 23 columns left, so the text starts on row 2, fills it
    // with 80 and puts the other 10 on row 3. Had it started at column 58, only 67 would be left
    // for row 2 and that row would not be full.
    screen.move_cursor(1, 58);
    screen.print_text(std::string(90, 'z'), LineEnd::no);
    EXPECT_EQ(row_text(screen, 2), row_of('z'));
    EXPECT_EQ(text_at(screen, 3, 1, 11), std::string(10, 'z') + ' ');
}

TEST(Screen, PlainNumberCountsItsSignAndTrailingSpaceForTheFit) {
    Screen screen = full_screen();
    // The number is written with a space in the sign's place and one after it, 10 characters in
    // all. From column 70 it takes columns 70 to 79 and stays on row 1.
    screen.move_cursor(1, 70);
    screen.print_number(78.73107f, LineEnd::no);
    EXPECT_EQ(text_at(screen, 1, 70, 10), " 78.73107 ");
    EXPECT_EQ(screen.cursor_row(), 1);

    screen.move_cursor(3, 72);
    screen.print_number(78.73107f, LineEnd::no);  // 10 characters, 9 columns left
    EXPECT_EQ(text_at(screen, 3, 72, 9), std::string(9, ' '));
    EXPECT_EQ(text_at(screen, 4, 1, 10), " 78.73107 ");
}

TEST(Screen, FormattedOutputWrapsCharacterByCharacterWithoutTheFitRule) {
    Screen screen = full_screen();
    // The format gives "12.500", six characters, and columns 76 to 80 hold five of them. The last
    // 0 goes to row 9 and leaves the cursor at column 2. Under the fit rule of print_text the
    // whole number would have moved to row 9.
    screen.move_cursor(8, 76);
    screen.print_formatted("##.###", {12.5f}, LineEnd::no);
    EXPECT_EQ(text_at(screen, 8, 76, 5), "12.50");
    EXPECT_EQ(text_at(screen, 9, 1, 1), "0");
    EXPECT_EQ(screen.cursor_row(), 9);
    EXPECT_EQ(screen.cursor_column(), 2);

    // One column further left the six characters end exactly at column 80, so the cursor is left
    // pending on row 11 with no wrap.
    screen.move_cursor(11, 75);
    screen.print_formatted("##.###", {12.5f}, LineEnd::no);
    EXPECT_EQ(text_at(screen, 11, 75, 6), "12.500");
    EXPECT_EQ(screen.cursor_row(), 11);
    EXPECT_EQ(screen.cursor_column(), pending_column);
}

TEST(Screen, ColoursApplyToWrittenCellsAndTheForegroundCanChangeAlone) {
    Screen screen = full_screen();
    EXPECT_EQ(screen.colours(), (Colours{colour::light_grey, colour::black}));
    screen.set_colours(colour::blue, colour::light_grey);
    // With one argument the background set before it, light grey, has to survive. The cell to the
    // right of the x is checked as well, since a colour change must not touch cells that are not
    // written.
    screen.set_colours(colour::light_green);
    screen.move_cursor(2, 2);
    screen.print_text("x", LineEnd::no);
    EXPECT_EQ(testing::colours_at(screen, 2, 2),
              (Colours{colour::light_green, colour::light_grey}));
    EXPECT_EQ(testing::colours_at(screen, 2, 3), (Colours{colour::light_grey, colour::black}));
}

TEST(Screen, ClearingFillsTheTextAreaInTheCurrentColoursAndHomesTheCursor) {
    Screen screen = full_screen();
    screen.move_cursor(20, 40);
    screen.print_text("x", LineEnd::no);
    // The colours change between the write and the clear, so the rows checked must show the new
    // pair and not the colours the screen was first cleared in. Row 20 also held a character that
    // has to go.
    screen.set_colours(colour::black, colour::blue);
    screen.clear_screen();
    for (int row : {1, 20, 25}) {
        EXPECT_EQ(row_text(screen, row), row_of(' '));
        EXPECT_EQ(testing::colours_at(screen, row, 40), (Colours{colour::black, colour::blue}));
    }
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_column(), 1);
}

// The columns of each row whose cells differ between two screens.
std::vector<std::vector<int>> differing_columns(const Screen& before, const Screen& after) {
    // The outer index is the row less one, while the columns inside count from 1 and rise. The
    // tests compare these lists directly with what members returns, so both must keep that order.
    // Cells are compared whole, so a difference in colour alone counts.
    std::vector<std::vector<int>> columns(screen_rows);
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            if (before.cell(row, column) != after.cell(row, column)) {
                columns[static_cast<std::size_t>(row - 1)].push_back(column);
            }
        }
    }
    return columns;
}

std::vector<int> members(Screen::ColumnSet set) {
    std::vector<int> columns;
    set.for_each([&](int column) { columns.push_back(column); });
    return columns;
}

// Whether a screen's record since `before` (each row's changed columns and the change count)
// names exactly the cells that differ from it.
::testing::AssertionResult records_exactly_the_changes(const Screen& before, const Screen& after) {
    // The record of columns belongs to the current frame, so `before` must be a copy taken just
    // after start_next_frame. The change count is compared as a difference, so its value at the
    // start of the frame does not matter. A cell that differs in both character and colour counts
    // once.
    const auto changed = differing_columns(before, after);
    std::size_t changed_cells = 0;
    for (int row = 1; row <= screen_rows; ++row) {
        const auto& expected = changed[static_cast<std::size_t>(row - 1)];
        if (members(after.changed_columns(row)) != expected) {
            return ::testing::AssertionFailure() << "row " << row << " records other columns";
        }
        changed_cells += expected.size();
    }
    if (after.cell_changes() - before.cell_changes() != changed_cells) {
        return ::testing::AssertionFailure() << (after.cell_changes() - before.cell_changes())
                                             << " changes recorded, " << changed_cells << " made";
    }
    return ::testing::AssertionSuccess();
}

// A frame records exactly the cells that changed in it, row by row: not the ones written again
// as they were, and across the word of the set at column 64.
TEST(Screen, AFrameRecordsTheColumnsWhoseCellsChanged) {
    // Each case starts from "abcdefghi" in columns 60 to 68 of row 3. The text "a-cd-fgh-" put
    // over it differs at columns 61, 64 and 68, so the record must leave gaps between them. The
    // yellow "efg" keeps its characters and changes columns 64 to 66 by colour alone.
    const struct {
        const char* what;
        void (*change)(Screen&);
    } cases[] = {
        {"nothing", [](Screen&) {}},
        {"a text over one that shares its ends",
         [](Screen& s) {
             s.move_cursor(3, 60);
             s.put_characters("a-cd-fgh-");
         }},
        {"the same text again",
         [](Screen& s) {
             s.move_cursor(3, 60);
             s.put_characters("abcdefghi");
         }},
        {"a colour alone",
         [](Screen& s) {
             s.set_colours(colour::yellow);
             s.move_cursor(3, 64);
             s.put_characters("efg");
         }},
        {"past the end of a row",
         [](Screen& s) {
             // Three columns are left from 78 and the text has six characters, so it goes whole to
             // row 5. Row 4 must record nothing.
             s.move_cursor(4, 78);
             s.print_text("abcdef", LineEnd::no);
         }},
        {"one character in the last cell",
         [](Screen& s) {
             s.move_cursor(25, 80);
             s.put_character('z');
         }},
        {"a clear of the text area",
         [](Screen& s) {
             // Rows 3 to 10 are cleared, but all of them except row 3 are already blank in the
             // same colours. The expected record is therefore columns 60 to 68 of row 3 alone.
             s.set_text_area(3, 10);
             s.clear_screen();
         }},
        {"a scroll of the text area",
         [](Screen& s) {
             s.set_text_area(2, 5);
             s.move_cursor(5, 1);
             s.line_end();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen = full_screen();
        screen.move_cursor(3, 60);
        screen.put_characters("abcdefghi");
        // Ends the frame in which the starting text was written. Without it the set-up would count
        // among the changes of each case.
        screen.start_next_frame();
        const Screen before = screen;
        c.change(screen);
        const auto changed = differing_columns(before, screen);
        for (int row = 1; row <= screen_rows; ++row) {
            const auto& expected = changed[static_cast<std::size_t>(row - 1)];
            const Screen::ColumnSet set = screen.changed_columns(row);
            // A scroll is the exception to the exact record: rows 2 to 5, the text area of that
            // case, must be marked in all columns even where their cells look the same as before.
            // The scroll count tells this case from the others.
            const bool scrolled = screen.scrolls() != before.scrolls() && row >= 2 && row <= 5;
            EXPECT_EQ(members(set), scrolled ? members(Screen::ColumnSet::all()) : expected)
                << "row " << row;
            EXPECT_EQ(set.empty(), members(set).empty());
            // An empty set gives 81 as its first column and 0 as its last, so a loop from first to
            // last does not run.
            EXPECT_EQ(set.first(),
                      members(set).empty() ? screen_columns + 1 : members(set).front());
            EXPECT_EQ(set.last(), members(set).empty() ? 0 : members(set).back());
            EXPECT_EQ(set.size(), static_cast<int>(members(set).size()));
        }
    }
}

// A new screen counts as changed everywhere; over frames of random writes, every cell that
// changed is among the columns of its frame, and the next frame starts with none.
TEST(Screen, EveryChangeOfAFrameIsAmongItsColumns) {
    // Made without full_screen, because the state of a screen nobody has written to is what the
    // first loop checks.
    Screen screen;
    for (int row = 1; row <= screen_rows; ++row) {
        EXPECT_EQ(screen.changed_columns(row), Screen::ColumnSet::all());
    }
    std::mt19937 random(7);
    for (int frame = 0; frame < 100; ++frame) {
        screen.start_next_frame();
        const Screen before = screen;
        for (int write = 0; write < 30; ++write) {
            screen.set_colours(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
            screen.move_cursor(1 + static_cast<int>(random() % screen_rows),
                               1 + static_cast<int>(random() % screen_columns));
            // Each write repeats one of three characters up to 20 times, and writes of one frame
            // can overlap. A cell may thus be changed and later put back as it was, so the test
            // asks that every difference is in the set, not that the set holds nothing else.
            screen.put_characters(std::string(1 + random() % 20, "ab "[random() % 3]));
        }
        const auto changed = differing_columns(before, screen);
        for (int row = 1; row <= screen_rows; ++row) {
            const Screen::ColumnSet set = screen.changed_columns(row);
            for (const int column : changed[static_cast<std::size_t>(row - 1)]) {
                ASSERT_TRUE(set.contains(column)) << "frame " << frame << " row " << row;
            }
            // from(41) must drop every column below 41. The members it keeps are not compared with
            // the full set here.
            for (const int column : members(set.from(41))) {
                ASSERT_GE(column, 41);
            }
        }
    }
}

// A kept row goes back whole, colours too, and only the cells that differ count as changed, so
// that the next frame sends only those; the cursor and the colours stay.
TEST(Screen, AKeptRowGoesBackWithOnlyItsDifferencesChanged) {
    Screen screen = full_screen();
    screen.set_colours(colour::cyan, colour::blue);
    screen.move_cursor(5, 1);
    screen.print_text("kept row", LineEnd::no);
    std::array<Cell, screen_columns> kept{};
    std::copy(screen.row(5).begin(), screen.row(5).end(), kept.begin());
    screen.set_colours(colour::light_grey, colour::black);
    screen.move_cursor(5, 6);
    screen.print_text("ROW", LineEnd::no);
    // Comes after "ROW" is written, so that only put_row can add to this frame's record. The two
    // rows then differ in columns 6 to 8, in both letters and colours, and that has to count as
    // three changes: columns 1 to 5 and 9 to 80 stay out.
    screen.start_next_frame();
    const std::uint64_t changes = screen.cell_changes();
    screen.move_cursor(9, 9);

    screen.put_row(5, kept);

    EXPECT_EQ(row_text(screen, 5).substr(0, 8), "kept row");
    EXPECT_EQ(testing::colours_at(screen, 5, 6), (Colours{colour::cyan, colour::blue}));
    EXPECT_EQ(screen.cell_changes() - changes, 3u);
    EXPECT_EQ(screen.changed_columns(5).first(), 6);
    EXPECT_EQ(screen.changed_columns(5).last(), 8);
    EXPECT_TRUE(screen.changed_columns(4).empty());
    EXPECT_EQ(screen.cursor_row(), 9);
    EXPECT_EQ(screen.colours(), (Colours{colour::light_grey, colour::black}));
}

// A kept row is compared with the screen's all at once; the record stays exact whichever of a
// cell's three bytes differs, in whichever column (each group of columns the row is compared
// in, its ends included), and a clear records only the cells that were not blank already.
TEST(Screen, PuttingRowsBackAndClearingRecordEveryChangedCellExactly) {
    std::mt19937 random(23);
    Screen screen = full_screen();
    for (int round = 0; round < 200; ++round) {
        screen.start_next_frame();
        const Screen before = screen;
        const int row = 1 + static_cast<int>(random() % screen_rows);
        std::array<Cell, screen_columns> kept{};
        std::copy(screen.row(row).begin(), screen.row(row).end(), kept.begin());
        // Changes up to five cells of the copy. The same cell may be drawn twice, or a byte may
        // get the value it had, so the number of draws is not the number of changes. The expected
        // columns are taken from a comparison of the screens instead.
        for (int change = static_cast<int>(random() % 6); change > 0; --change) {
            Cell& cell = kept[random() % screen_columns];
            const auto value = static_cast<std::uint8_t>(random());
            switch (random() % 3) {
                case 0:
                    cell.character = value;
                    break;
                case 1:
                    cell.colours.foreground = value;
                    break;
                default:
                    cell.colours.background = value;
                    break;
            }
        }
        // Rounds 49, 99, 149 and 199 clear the screen in new colours instead of putting the row
        // back, which also stops the random bytes from building up over all the rounds.
        if (round % 50 == 49) {
            screen.set_colours(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
            screen.clear_screen();
        } else {
            screen.put_row(row, kept);
            ASSERT_TRUE(std::equal(kept.begin(), kept.end(), screen.row(row).begin()));
        }
        ASSERT_TRUE(records_exactly_the_changes(before, screen)) << "round " << round;
    }
}

// A column put at once leaves the cells, the cursor, the changed columns and the change count
// just as a character put at each of its rows would, and records only cells that changed: the
// same character in the same colours as before changes nothing.
TEST(Screen, PuttingAColumnRecordsEveryChangedCellExactly) {
    std::mt19937 random(29);
    Screen screen = full_screen();
    for (int round = 0; round < 300; ++round) {
        screen.start_next_frame();
        const Screen before = screen;
        const int top = 1 + static_cast<int>(random() % screen_rows);
        // Gives 0 to 25 - top rows, so the column ends on row 24 at the latest. With top 25 the
        // count is 0, which must leave cells and cursor as they were.
        const int rows = static_cast<int>(random() % static_cast<unsigned>(screen_rows + 1 - top));
        const int column = 1 + static_cast<int>(random() % screen_columns);
        const Cell sample = screen.cell(top, column);
        // Every third round repeats the character and colours already shown in the top cell, so
        // that cell must not be recorded. The cells below it may still differ.
        const bool same_as_shown = round % 3 == 0;
        const auto character =
            same_as_shown ? sample.character : static_cast<std::uint8_t>(random() % 4);
        screen.set_colours(same_as_shown ? sample.colours.foreground : 7,
                           same_as_shown ? sample.colours.background : random() % 2);
        // Copied after the colours are set, so both screens start with the same cells, colours,
        // cursor and record, and any difference at the end comes from the way the column was
        // written.
        Screen by_characters = screen;
        for (int row = top; row < top + rows; ++row) {
            by_characters.move_cursor(row, column);
            by_characters.put_character(character);
        }
        screen.put_column(top, column, rows, character);
        ASSERT_EQ(screen.cursor_row(), by_characters.cursor_row()) << "round " << round;
        ASSERT_EQ(screen.cursor_column(), by_characters.cursor_column()) << "round " << round;
        for (int r = 1; r <= screen_rows; ++r) {
            ASSERT_TRUE(std::ranges::equal(screen.row(r), by_characters.row(r)))
                << "round " << round;
        }
        ASSERT_TRUE(records_exactly_the_changes(before, screen)) << "round " << round;
        ASSERT_EQ(screen.cell_changes(), by_characters.cell_changes()) << "round " << round;
    }
}

// put_characters_at for a text of a length known when the program is built, for texts of 1 to
// `sizeof...(shorter)` characters.
template <std::size_t... shorter>
void put_at_known_length(Screen& screen, int row, int column, Colours colours,
                         std::string_view text, std::index_sequence<shorter...>) {
    // The length is a template argument, so each one gets a span of fixed size. Such a span must
    // match the text exactly, which the test on size ensures.
    const auto put = [&]<std::size_t length>(std::integral_constant<std::size_t, length>) {
        if (text.size() == length) {
            screen.put_characters_at(row, column, colours,
                                     std::span<const char, length>(text.data(), length));
        }
    };
    (put(std::integral_constant<std::size_t, shorter + 1>{}), ...);
}

// A text put within its row leaves the cells, the cursor, the changed columns and the change
// count just as put_characters does: texts that fit, that end at column 80, that start from the
// pending column or run over the row's end (which go the general way), of characters partly as
// the screen shows them. A text that fits, put at a place in given colours, leaves the same
// cells, changed columns and count, and the cursor and the colours where they were; and so does
// one whose length is known when the program is built, its loop laid out in full.
TEST(Screen, PuttingATextInARowRecordsEveryChangedCellExactly) {
    std::mt19937 random(31);
    Screen screen = full_screen();
    for (int round = 0; round < 400; ++round) {
        screen.start_next_frame();
        const Screen before = screen;
        // Stays off row 25, because a text that runs over the end of its row goes on to the next.
        // From row 25 that could scroll, and a scroll marks whole rows, which the exact check at
        // the end would reject.
        const int row = 1 + static_cast<int>(random() % (screen_rows - 1));
        const int column =
            round % 10 == 0 ? pending_column : 1 + static_cast<int>(random() % screen_columns);
        std::string text(random() % 12, ' ');
        for (char& character : text) {
            // Half of the draws are spaces, so many characters match blank cells already on the
            // screen and must not be recorded.
            character = "ab  "[random() % 4];
        }
        const Colours colours{7, static_cast<std::uint8_t>(random() % 2)};
        // Copied before the screen gets its colours and cursor, then given a different pair and a
        // place on row 25, a row not written in this round. If put_characters_at moved the cursor
        // or kept the colours it was given, the checks below would see it.
        Screen at_place = screen;
        at_place.set_colours(colour::yellow, colour::blue);
        at_place.move_cursor(screen_rows, 5);
        screen.set_colours(colours.foreground, colours.background);
        screen.move_cursor(row, column);
        Screen in_general = screen;
        in_general.put_characters(text);
        screen.put_characters_in_row(text);
        // Placing a text at a given position is tried only from a real column and when the text
        // ends within the row. Pending starts and longer texts are left to the comparison with
        // put_characters.
        if (column != pending_column &&
            text.size() <= static_cast<std::size_t>(pending_column - column)) {
            // Copied before at_place is written, since otherwise the second way would find its
            // text already there and record nothing new.
            Screen of_known_length = at_place;
            at_place.put_characters_at(row, column, colours, text);
            put_at_known_length(of_known_length, row, column, colours, text,
                                std::make_index_sequence<11>{});
            ASSERT_EQ(of_known_length.cursor_row(), screen_rows) << "round " << round;
            ASSERT_EQ(of_known_length.cursor_column(), 5) << "round " << round;
            ASSERT_EQ(of_known_length.cell_changes(), screen.cell_changes()) << "round " << round;
            for (int r = 1; r <= screen_rows; ++r) {
                ASSERT_TRUE(std::ranges::equal(of_known_length.row(r), screen.row(r)));
                ASSERT_EQ(of_known_length.changed_columns(r), screen.changed_columns(r));
            }
            ASSERT_EQ(at_place.cursor_row(), screen_rows) << "round " << round;
            ASSERT_EQ(at_place.cursor_column(), 5) << "round " << round;
            ASSERT_EQ(at_place.colours(), (Colours{colour::yellow, colour::blue}));
            ASSERT_EQ(at_place.cell_changes(), screen.cell_changes()) << "round " << round;
            for (int r = 1; r <= screen_rows; ++r) {
                ASSERT_TRUE(std::ranges::equal(at_place.row(r), screen.row(r)));
                ASSERT_EQ(at_place.changed_columns(r), screen.changed_columns(r));
            }
        }
        ASSERT_EQ(screen.cursor_row(), in_general.cursor_row()) << "round " << round;
        ASSERT_EQ(screen.cursor_column(), in_general.cursor_column()) << "round " << round;
        for (int r = 1; r <= screen_rows; ++r) {
            ASSERT_TRUE(std::ranges::equal(screen.row(r), in_general.row(r))) << "round " << round;
        }
        ASSERT_TRUE(records_exactly_the_changes(before, screen)) << "round " << round;
    }
}

TEST(CodePage437, BoxDrawingAndAccentedLettersRoundTripThroughUtf8) {
    const std::string utf8 = "╔═╗║│─┼▀ù è Pag-giù";
    const std::string cp437 = utf8_to_cp437(utf8);
    // In code page 437 each character is one byte, so an index is a position in the text: 3 is ║,
    // 4 is │ and 8 is ù. The cast is needed where char is signed, since 201 would otherwise
    // compare as -55.
    EXPECT_EQ(static_cast<unsigned char>(cp437[0]), 201);
    EXPECT_EQ(static_cast<unsigned char>(cp437[1]), 205);
    EXPECT_EQ(static_cast<unsigned char>(cp437[3]), 186);
    EXPECT_EQ(static_cast<unsigned char>(cp437[4]), 179);
    EXPECT_EQ(static_cast<unsigned char>(cp437[8]), 151);  // ù
    EXPECT_EQ(cp437_to_utf8(cp437), utf8);
    // The euro sign has no place in code page 437 and becomes a single question mark, so such text
    // does not come back unchanged.
    EXPECT_EQ(utf8_to_cp437("€"), "?");
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(byte));
        // Bytes 1 to 255 must each come back as themselves, which also means that no two of them
        // share a character. Byte 0 is converted, but its way back is not checked.
        if (byte != 0) {
            EXPECT_EQ(unicode_to_cp437(c), byte) << byte;
        }
    }
}

}  // namespace
}  // namespace trasfo::console
