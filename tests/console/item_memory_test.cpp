// Items written again only where they changed leave the screen as writing them all would:
// passes of items that grow over each other, wrap, scroll the screen or are written over in
// between, against the same passes written in full.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>

#include "console/console.h"

namespace trasfo::console {
namespace {

// The places of a pass, close enough for long values to run over their neighbours.
enum class Kind { number, number_line, text };
struct Place {
    Kind kind;
    int row;
    int column;
    std::string_view format;
};
constexpr Place places[] = {
    {Kind::number, 3, 10, "##"},      {Kind::number, 3, 14, "#.#"},   {Kind::text, 3, 12, ""},
    {Kind::number_line, 1, 72, ""},   {Kind::number, 2, 1, "#####"},  {Kind::number, 25, 77, "###"},
    {Kind::number, 10, 76, "##.###"}, {Kind::number, 11, 1, "#.###"},
};
constexpr float values[] = {0, 1, 5.5f, 99, -3, 12345, 1e9f, 0.0004f, NAN};
constexpr std::string_view texts[] = {"", "ab", "WC", "    ", "a long text"};

struct Item {
    bool written;  // or a place that writes nothing this pass
    float value;
    std::string_view text;
    int foreground;
};

void write_in_full(Screen& screen, const Place& place, const Item& item) {
    if (!item.written) {
        return;
    }
    screen.set_colours(item.foreground, 0);
    screen.move_cursor(place.row, place.column);
    switch (place.kind) {
        case Kind::number:
            screen.print_formatted(place.format, {item.value}, LineEnd::no);
            break;
        case Kind::number_line:
            screen.print_number(item.value, LineEnd::yes);
            break;
        case Kind::text:
            screen.print_text(item.text, LineEnd::no);
            break;
    }
}

void write_through(ItemMemory& memory, Screen& screen, const Place& place, const Item& item) {
    if (!item.written) {
        memory.nothing();
        return;
    }
    screen.set_colours(item.foreground, 0);
    switch (place.kind) {
        case Kind::number:
            memory.number(screen, place.row, place.column, place.format, item.value);
            break;
        case Kind::number_line:
            memory.number_line(screen, place.row, place.column, item.value);
            break;
        case Kind::text:
            memory.text(screen, place.row, place.column, item.text);
            break;
    }
}

void expect_same(const Screen& through, const Screen& full, int pass) {
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            ASSERT_EQ(through.cell(row, column), full.cell(row, column))
                << "pass " << pass << ", row " << row << ", column " << column;
        }
    }
    ASSERT_EQ(through.cursor_row(), full.cursor_row()) << "pass " << pass;
    ASSERT_EQ(through.cursor_column(), full.cursor_column()) << "pass " << pass;
    ASSERT_EQ(through.colours(), full.colours()) << "pass " << pass;
}

TEST(ItemMemory, PassesEndAsIfEveryItemWasWritten) {
    std::mt19937 random(15);
    Screen through;
    Screen full;
    ItemMemory memory;
    Item items[std::size(places)];
    for (Item& item : items) {
        item = {true, 0, "", 7};
    }
    for (int pass = 0; pass < 4000; ++pass) {
        // Most passes change one item or none, as keys do.
        const std::size_t changes = random() % 3 == 0 ? random() % 3 : 0;
        for (std::size_t c = 0; c < changes; ++c) {
            Item& item = items[random() % std::size(items)];
            item.written = random() % 6 != 0;
            item.value = values[random() % std::size(values)];
            item.text = texts[random() % std::size(texts)];
            item.foreground = 1 + static_cast<int>(random() % 3);
        }
        // Now and then something else writes on the screen between two passes.
        if (random() % 10 == 0) {
            const int column = 9 + static_cast<int>(random() % 8);
            for (Screen* screen : {&through, &full}) {
                screen->set_colours(4, 0);
                screen->move_cursor(3, column);
                screen->put_character('#');
            }
        }
        memory.begin(through);
        for (std::size_t i = 0; i < std::size(places); ++i) {
            write_through(memory, through, places[i], items[i]);
            write_in_full(full, places[i], items[i]);
        }
        memory.end(through);
        expect_same(through, full, pass);
    }
}

TEST(ItemMemory, OutsideAPassEveryItemIsWritten) {
    Screen screen;
    ItemMemory memory;
    memory.number(screen, 1, 1, "##", 42);
    memory.number(screen, 1, 1, "##", 42);
    screen.move_cursor(1, 1);
    screen.put_character('x');
    memory.number(screen, 1, 1, "##", 42);
    EXPECT_EQ(screen.cell(1, 1).character, '4');
}

}  // namespace
}  // namespace trasfo::console
