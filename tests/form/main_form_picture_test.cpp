#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "console/headless_terminal.h"
#include "form/form.h"

namespace trasfo::form {
namespace {

using console::Screen;

// What a screen shows and how it writes on: cells, cursor, colours, text area, scrolls.
void expect_same_screen(const Screen& shown, const Screen& drawn) {
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            ASSERT_EQ(shown.cell(row, column), drawn.cell(row, column))
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(shown.cursor_row(), drawn.cursor_row());
    EXPECT_EQ(shown.cursor_column(), drawn.cursor_column());
    EXPECT_EQ(shown.colours(), drawn.colours());
    EXPECT_EQ(shown.text_top(), drawn.text_top());
    EXPECT_EQ(shown.text_bottom(), drawn.text_bottom());
    EXPECT_EQ(shown.scrolls(), drawn.scrolls());
}

// The cells that differ between two screens are all among the changed columns of the later
// one, and its count of changes grew by at least as many.
void expect_changes_recorded(const Screen& before, const Screen& after) {
    std::uint64_t differing = 0;
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            if (before.cell(row, column) != after.cell(row, column)) {
                ++differing;
                ASSERT_TRUE(after.changed_columns(row).contains(column))
                    << "row " << row << " column " << column;
            }
        }
    }
    EXPECT_GE(after.cell_changes() - before.cell_changes(), differing);
    EXPECT_EQ(after.cell_changes() == before.cell_changes(), differing == 0);
}

void scribble(Screen& screen, unsigned seed) {
    std::mt19937 random(seed);
    for (int write = 0; write < 60; ++write) {
        screen.set_colours(static_cast<int>(random() % 16), static_cast<int>(random() % 8));
        screen.move_cursor(1 + static_cast<int>(random() % console::screen_rows),
                           1 + static_cast<int>(random() % console::screen_columns));
        screen.put_characters(std::string(1 + random() % 70, "\xB3x "[random() % 3]));
    }
}

// The form put back from its picture is the form drawn item by item, whatever the screen showed
// before and whichever text area it writes in, and the changes it makes are recorded for the
// next frame.
TEST(MainFormPicture, ShowsWhatDrawingTheTemplateShows) {
    const struct {
        const char* what;
        int text_top;
        int text_bottom;
        void (*before)(Screen&);
    } cases[] = {
        {"a new screen", 1, console::screen_rows, [](Screen&) {}},
        {"other writing", 1, console::screen_rows, [](Screen& s) { scribble(s, 1); }},
        {"the form with values", 1, console::screen_rows,
         [](Screen& s) {
             draw_form_template(s);
             scribble(s, 2);
         }},
        {"the form itself", 1, console::screen_rows, [](Screen& s) { draw_form_template(s); }},
        {"a text area below row 1", 2, console::screen_rows, [](Screen& s) { scribble(s, 3); }},
        {"a text area above the legend", 1, 24, [](Screen& s) { scribble(s, 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console::Console console{std::make_unique<console::HeadlessTerminal>()};
        Screen& screen = console.screen();
        screen.set_text_area(c.text_top, c.text_bottom);
        c.before(screen);
        screen.move_cursor(7, 7);
        screen.start_next_frame();
        const Screen before = screen;
        Screen drawn = screen;

        draw_main_form(console);
        draw_form_template(drawn);

        expect_same_screen(screen, drawn);
        expect_changes_recorded(before, screen);
    }
}

}  // namespace
}  // namespace trasfo::form
