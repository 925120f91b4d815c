// The 80x25 virtual screen: its geometry, the PC colours, cells of code page 437 characters,
// the writing rules, and the items a form writes again on every pass.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/number_text.h"

namespace trasfo::console {

// ---------------------------------------------------------------------------------------------
// Screen geometry, colours, cells

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
// The cursor stands here after a character went into column 80 and before the next one.
inline constexpr int pending_column = screen_columns + 1;

// The 16 PC text colours.
namespace colour {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                     light_grey = 7, dark_grey = 8, light_blue = 9, light_green = 10,
                     light_cyan = 11, light_red = 12, light_magenta = 13, yellow = 14,
                     bright_white = 15;
}

// Whether a print operation ends its line after the item.
enum class LineEnd : bool { no, yes };

struct Colours {
    std::uint8_t foreground = colour::light_grey;
    std::uint8_t background = colour::black;
    friend bool operator==(Colours, Colours) = default;
};

struct Cell {
    std::uint8_t character = ' ';  // a code page 437 byte
    Colours colours;
    friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 3, "a row of cells is compared as its bytes");

// Every cell of a screen, row by row: a copy kept to be put back later.
using ScreenCells = std::array<Cell, static_cast<std::size_t>(screen_rows* screen_columns)>;

// ---------------------------------------------------------------------------------------------
// Code page 437

// The Unicode character that a code page 437 byte stands for.
char32_t cp437_to_unicode(std::uint8_t byte);
// The code page 437 byte for a Unicode character, if code page 437 has it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);
std::string cp437_to_utf8(std::string_view text);
// A UTF-8 text as code page 437 bytes; characters that code page 437 lacks become '?'.
std::string utf8_to_cp437(std::string_view text);

// ---------------------------------------------------------------------------------------------
// The virtual screen and its writing rules

class Screen {
  public:
    Screen();

    // Rows and columns count from 1.
    const Cell& cell(int row, int column) const;
    // The 80 cells of a row. Inline: the frame writer asks for every row it looks at.
    std::span<const Cell, screen_columns> row(int row) const {
        return std::span<const Cell, screen_columns>(
            cells_.data() + static_cast<std::size_t>((row - 1) * screen_columns), screen_columns);
    }
    Colours colours() const { return colours_; }
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }  // pending_column when pending
    bool cursor_visible() const { return cursor_visible_; }
    void show_cursor(bool visible) { cursor_visible_ = visible; }

    void set_text_area(int top, int bottom);
    // The rows that clear_screen() clears and line_end() scrolls.
    int text_top() const { return top_; }
    int text_bottom() const { return bottom_; }
    void clear_screen();
    // These four inline, where their callers see them: the workshop moves and recolours the pen
    // for every figure it writes.
    void set_colours(int foreground, int background) {
        colours_ = {static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background)};
    }
    void set_colours(int foreground) {
        colours_.foreground = static_cast<std::uint8_t>(foreground);
    }
    void move_cursor(int row, int column) {
        cursor_row_ = row;
        cursor_column_ = column;
    }
    void move_cursor_to_column(int column) { cursor_column_ = column; }

    // One character by the three writing steps: pending line end, the cell, the column. Here,
    // where its callers see it: the workshop's picture is drawn a character at a time.
    void put_character(std::uint8_t character) {
        if (cursor_column_ == pending_column) {
            line_end();
        }
        const Cell cell{character, colours_};
        Cell& current = cells_[static_cast<std::size_t>((cursor_row_ - 1) * screen_columns +
                                                        cursor_column_ - 1)];
        if (current != cell) {
            current = cell;
            ++cell_changes_;
            changes_by_row_[static_cast<std::size_t>(cursor_row_ - 1)].add(cursor_column_);
        }
        ++cursor_column_;
    }
    // One character in the current colours down a column of the screen (1 to 80), in `rows` rows
    // from `top`: the cells and the cursor as put_character at each of those places leaves them,
    // the cells one row apart walked in a short loop.
    void put_column(int top, int column, int rows, std::uint8_t character);
    // A text that fits in the rest of the cursor's row, as put_characters writes it (which it
    // calls for any other text). Here, where its callers see it: the workshop writes its
    // figures, a few characters each, so.
    void put_characters_in_row(std::string_view text) {
        if (cursor_column_ == pending_column ||
            text.size() > static_cast<std::size_t>(pending_column - cursor_column_)) {
            put_characters(text);
            return;
        }
        write_in_row(text);
    }
    // A text that fits in its row from `column` on, in `colours`, cell for cell as
    // put_characters_in_row would write it there, with neither the cursor nor the colours
    // changed: the workshop writes the figures whose value changed so, and sets the cursor and
    // the colours once when its drawing ends.
    void put_characters_at(int row, int column, Colours colours, std::string_view text) {
        put_characters_at(row, column, colours, std::span(text));
    }
    // The same for a span of characters: where its length is known when the program is built,
    // as a figure's in its field, the loop over its characters is laid out in full.
    template <std::size_t length>
    void put_characters_at(int row, int column, Colours colours,
                           std::span<const char, length> text) {
        static_assert(length == std::dynamic_extent || length <= screen_columns);
        assert(row >= 1 && row <= screen_rows && column >= 1 &&
               text.size() <= static_cast<std::size_t>(pending_column - column));
        write_cells(row, column, colours, text);
    }
    // Characters one by one, with no fit rule (formatted output, line-entry prompts).
    void put_characters(std::string_view text);
    // A whole row of cells as they were kept, characters and colours; the cursor stays.
    void put_row(int row, std::span<const Cell, screen_columns> cells);
    // Every cell as it is now, into `copy` (written over, not made anew: it holds 2,000 cells);
    // and every row put back from such a copy, with put_row. The cursor and the colours stay.
    void copy_cells(ScreenCells& copy) const;
    void put_all_cells(const ScreenCells& kept);
    // Column 1 of the next row, or a scroll of the text area on its last row.
    void line_end();

    // A text item, with the fit rule.
    void print_text(std::string_view text, LineEnd end_line);
    // The plain number text and one space, with the fit rule.
    void print_number(float value, LineEnd end_line);
    // Items through a numeric field format, without the fit rule.
    void print_formatted(std::string_view format, std::initializer_list<FormatItem> items,
                         LineEnd end_line);

    // A set of the columns of a row, as one bit each.
    class ColumnSet {
      public:
        static constexpr ColumnSet all() {
            ColumnSet every;
            every.low_ = ~std::uint64_t{0};
            every.high_ = (std::uint64_t{1} << (screen_columns - 64)) - 1;
            return every;
        }
        // Columns 1 to 64 as the bits of `low`, 65 to 80 as those of `high`, the lowest first.
        static constexpr ColumnSet of_bits(std::uint64_t low, std::uint64_t high) {
            ColumnSet set;
            set.low_ = low;
            set.high_ = high & all().high_;
            return set;
        }
        bool empty() const { return (low_ | high_) == 0; }
        bool contains(int column) const { return (word(column) >> bit(column) & 1) != 0; }
        // Into one word or the other, without a branch: the screen's writes add cell by cell.
        void add(int column) {
            const std::uint64_t mask = std::uint64_t{1} << bit(column);
            low_ |= column <= 64 ? mask : 0;
            high_ |= column > 64 ? mask : 0;
        }
        // The lowest column in the set, screen_columns + 1 when it is empty.
        int first() const {
            return low_ != 0    ? 1 + std::countr_zero(low_)
                   : high_ != 0 ? 65 + std::countr_zero(high_)
                                : screen_columns + 1;
        }
        // The highest column in the set, 0 when it is empty.
        int last() const {
            return high_ != 0  ? 128 - std::countl_zero(high_)
                   : low_ != 0 ? 64 - std::countl_zero(low_)
                               : 0;
        }
        // The set without the columns before `column`.
        ColumnSet from(int column) const {
            ColumnSet rest = *this;
            if (column > 64) {
                rest.low_ = 0;
                rest.high_ &= ~std::uint64_t{0} << (column - 65);
            } else {
                rest.low_ &= ~std::uint64_t{0} << (column - 1);
            }
            return rest;
        }
        int size() const { return std::popcount(low_) + std::popcount(high_); }
        // How many columns from `column` on, one after another, are in the set.
        int run_from(int column) const {
            if (column > 64) {
                return std::countr_one(high_ >> (column - 65));
            }
            const int in_low = std::countr_one(low_ >> (column - 1));
            return column - 1 + in_low == 64 ? in_low + std::countr_one(high_) : in_low;
        }
        ColumnSet& operator|=(const ColumnSet& other) {
            low_ |= other.low_;
            high_ |= other.high_;
            return *this;
        }
        // Calls visit(column) for each column of the set, from the lowest.
        template <typename Visit>
        void for_each(Visit visit) const {
            for (std::uint64_t bits = low_; bits != 0; bits &= bits - 1) {
                visit(1 + std::countr_zero(bits));
            }
            for (std::uint64_t bits = high_; bits != 0; bits &= bits - 1) {
                visit(65 + std::countr_zero(bits));
            }
        }
        friend bool operator==(const ColumnSet&, const ColumnSet&) = default;

      private:
        static int bit(int column) { return (column - 1) & 63; }
        std::uint64_t word(int column) const { return column > 64 ? high_ : low_; }

        std::uint64_t low_ = 0;   // columns 1 to 64, column 1 the lowest bit
        std::uint64_t high_ = 0;  // columns 65 to 80
    };
    static_assert(screen_columns > 64 && screen_columns <= 128);

    // What changed since the frame before, for whoever shows the screen. Frame 0 is a new
    // screen, changed everywhere; each start_next_frame() ends a frame that has been shown.
    std::uint64_t frame() const { return frame_; }
    void start_next_frame();
    // The columns of a row whose cells changed in this frame (a cell that changed and changed
    // back may be among them).
    ColumnSet changed_columns(int row) const {
        return changes_by_row_[static_cast<std::size_t>(row - 1)];
    }
    // Grows with every cell that changes, and never goes back: equal counts mean an unchanged
    // screen. Scrolls are counted apart too, since they move every cell of the text area.
    std::uint64_t cell_changes() const { return cell_changes_; }
    std::uint64_t scrolls() const { return scrolls_; }

  private:
    // The characters of a text that fits in the rest of the cursor's row, in the colours, with
    // the changed cells recorded; the cursor moves past them.
    void write_in_row(std::string_view text) {
        write_cells(cursor_row_, cursor_column_, colours_, std::span(text));
        cursor_column_ += static_cast<int>(text.size());
    }
    // The characters of a text that fits in its row from `column` on, in `colours`, with the
    // changed cells recorded: the one rule for what changes a cell, wherever the text goes. A
    // text of a length known when the program is built has its loop laid out in full; any other
    // keeps it a loop (laid out, the form's texts cost more).
    template <std::size_t length>
    [[gnu::always_inline]] void write_cells(int row, int column, Colours colours,
                                            std::span<const char, length> text) {
        // Held in locals: a write to a cell, bytes as it is, could otherwise change any member.
        Cell* const cells =
            &cells_[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)];
        ColumnSet changed;
        std::uint64_t changes = 0;
        // Built in wherever it is used: as a call, the form's texts cost more.
        const auto write_cell = [&](std::size_t i) __attribute__((always_inline)) {
            const Cell cell{static_cast<std::uint8_t>(text[i]), colours};
            if (cells[i] != cell) {
                cells[i] = cell;
                ++changes;
                changed.add(column + static_cast<int>(i));
            }
        };
        if constexpr (length == std::dynamic_extent) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                write_cell(i);
            }
        } else {
#pragma GCC unroll 80
            for (std::size_t i = 0; i < length; ++i) {
                write_cell(i);
            }
        }
        changes_by_row_[static_cast<std::size_t>(row - 1)] |= changed;
        cell_changes_ += changes;
    }
    void fit(std::size_t length);
    Cell& at(int row, int column);
    void note_changes(int row, ColumnSet changed);
    void note_row_changed(int row);

    std::vector<Cell> cells_;
    Colours colours_;
    int top_ = 1, bottom_ = screen_rows;
    int cursor_row_ = 1, cursor_column_ = 1;
    bool cursor_visible_ = false;
    std::uint64_t frame_ = 0;
    std::array<ColumnSet, screen_rows> changes_by_row_;
    std::uint64_t cell_changes_ = 0;
    std::uint64_t scrolls_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Items at fixed places, written again on every pass (the values and results of a form)

// Remembers what the items of the last pass wrote, so that a pass writes again only the items
// whose place, colours or text changed. That holds while nothing else changed a cell of the
// screen since the last pass and no two items share a cell; otherwise every item is written,
// in order. Either way the screen ends as if every item had been written: cells, cursor and
// colours.
class ItemMemory {
  public:
    void begin(const Screen& screen);
    void end(Screen& screen);

    // The format and the text must outlive the memory (the program's are constants): an item
    // is known again by the place of its text, not by its characters.
    // A number through a numeric field format at a place: move_cursor, then print_formatted.
    void number(Screen& screen, int row, int column, std::string_view format, float value);
    // The plain number text at a place, then a line end: move_cursor, then print_number.
    void number_line(Screen& screen, int row, int column, float value);
    // A text at a place: move_cursor, then print_text without a line end.
    void text(Screen& screen, int row, int column, std::string_view text);
    // A place of the pass that writes nothing this time.
    void nothing();
    // The next pass writes every item.
    void forget() { remembered_ = false; }

  private:
    enum class Kind : std::uint8_t { nothing, number, number_line, text };
    // What an item writes, all of it.
    // Every byte of a key is part of its value, the padding spelled out and zero, so that two
    // keys compare as their bytes: a few wide comparisons instead of one a member.
    struct Key {
        const char* text = nullptr;  // the format, or the text
        std::size_t text_length = 0;
        std::uint32_t value_bits = 0;
        Kind kind = Kind::nothing;
        std::uint8_t row = 0;
        std::uint8_t column = 0;
        Colours colours;
        std::array<std::uint8_t, 7> unused{};
        friend bool operator==(const Key& a, const Key& b) {
            return std::memcmp(&a, &b, sizeof(Key)) == 0;
        }
    };
    static_assert(std::has_unique_object_representations_v<Key>, "a key has no padding");
    // The text a number item wrote, kept so that writing the same item again (after something
    // else wrote over it) needs no formatting. A text too long for it is not kept.
    struct KeptText {
        std::array<char, 22> characters{};
        std::uint8_t length = 0;
        bool valid = false;
        std::string_view view() const { return {characters.data(), length}; }
    };
    class KeptTextSink;
    struct Item {
        Key key;
        KeptText text{};
        // What it wrote: the cells from first_cell up to end_cell, counted from 0 at the top
        // left, and where it left the cursor.
        int first_cell = 0;
        int end_cell = 0;
        int cursor_row = 1;
        int cursor_column = 1;
        bool moved = false;  // its cells are not those of the pass before

        bool shares_cells_with(const Item& other) const {
            return first_cell < other.end_cell && other.first_cell < end_cell;
        }
    };
    void take(Screen& screen, const Key& key);
    [[gnu::noinline]] void write_item(Screen& screen, const Key& key);
    static void write(Screen& screen, Item& item);
    bool any_items_share_cells() const;
    bool moved_items_share_cells() const;

    static constexpr std::size_t capacity = 64;
    std::array<Item, capacity> items_{};
    std::size_t count_ = 0;
    std::size_t at_ = 0;
    bool in_pass_ = false;
    bool trusted_ = false;     // items like the last pass's may be left as they are
    bool remembered_ = false;  // a pass ended with every item kept
    bool shared_cells_ = false;
    bool unshared_before_ = false;  // the last pass ended with items that share no cells
    bool overflowed_ = false;
    std::size_t moved_count_ = 0;
    std::uint64_t changes_at_end_ = 0;
};

}  // namespace trasfo::console
