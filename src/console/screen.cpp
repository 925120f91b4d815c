#include "console/screen.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trasfo::console {
namespace {

// A plain number text and its trailing space, kept in place: it has a known longest length.
class NumberBuffer final : public TextSink {
  public:
    void write(std::string_view piece) override {
        const std::size_t copied = std::min(piece.size(), characters_.size() - length_);
        std::copy_n(piece.begin(), copied, characters_.begin() + length_);
        length_ += copied;
    }
    std::string_view text() const { return {characters_.data(), length_}; }

  private:
    std::array<char, longest_plain_number_text + 1> characters_{};
    std::size_t length_ = 0;
};

// Formatted output goes straight onto the screen, piece by piece.
class ScreenSink final : public TextSink {
  public:
    explicit ScreenSink(Screen& screen) : screen_(screen) {}
    void write(std::string_view piece) override { screen_.put_characters(piece); }

  private:
    Screen& screen_;
};

static_assert(screen_columns == 80, "a row is compared in five groups of 16 cells");

#if defined(__SSE2__)
// Bit i of the result: whether byte i of the 16 cells (48 bytes) at `a` differs from that of
// the cells at `b`. Sixteen bytes are compared at a time, each comparison giving 16 bits.
std::uint64_t differing_bytes(const Cell* a, const Cell* b) {
    const auto* bytes_a = reinterpret_cast<const std::uint8_t*>(a);
    const auto* bytes_b = reinterpret_cast<const std::uint8_t*>(b);
    std::uint64_t same = 0;
    for (int part = 0; part < 3; ++part) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_a + 16 * part));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_b + 16 * part));
        const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
        same |= std::uint64_t{equal} << (16 * part);
    }
    return ~same & 0xFFFF'FFFF'FFFF;
}

// Bit k of the result: whether any of bits 3k, 3k + 1, 3k + 2 of `bytes` is set, for 16 cells of
// three bytes each. Each cell's bit is first gathered on bit 3k; then the bits move down
// together, in pairs, fours, eights and sixteen, each step halving the gaps between them.
std::uint64_t cells_of_bytes(std::uint64_t bytes) {
    std::uint64_t bits = (bytes | bytes >> 1 | bytes >> 2) & 0x2492'4924'9249;  // bits 3k
    bits = (bits | bits >> 2) & 0x0C30'C30C'30C3;                               // pairs at bits 6k
    bits = (bits | bits >> 4) & 0x00F0'0F00'F00F;                               // fours at bits 12k
    bits = (bits | bits >> 8) & 0x0000'FF00'00FF;  // eights at bits 24k
    return (bits | bits >> 16) & 0xFFFF;
}

// Bit i of the result: whether cell i of the 16 at `a` differs from cell i of those at `b`.
std::uint64_t differing_cells(const Cell* a, const Cell* b) {
    return cells_of_bytes(differing_bytes(a, b));
}
#else
std::uint64_t differing_cells(const Cell* a, const Cell* b) {
    std::uint64_t bits = 0;
    for (int i = 15; i >= 0; --i) {
        bits = bits << 1 | std::uint64_t{a[i] != b[i]};
    }
    return bits;
}
#endif

// The columns at which two rows of cells differ.
Screen::ColumnSet differing_columns(const Cell* a, const Cell* b) {
    std::uint64_t low = 0;
    for (int group = 0; group < 4; ++group) {
        low |= differing_cells(a + 16 * group, b + 16 * group) << (16 * group);
    }
    return Screen::ColumnSet::of_bits(low, differing_cells(a + 64, b + 64));
}

}  // namespace

Screen::Screen() : cells_(static_cast<std::size_t>(screen_rows * screen_columns)) {
    changes_by_row_.fill(ColumnSet::all());
}

const Cell& Screen::cell(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * screen_columns + (column - 1))];
}

Cell& Screen::at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * screen_columns + (column - 1))];
}

void Screen::note_changes(int row, ColumnSet changed) {
    changes_by_row_[static_cast<std::size_t>(row - 1)] |= changed;
    cell_changes_ += static_cast<std::uint64_t>(changed.size());
}

void Screen::note_row_changed(int row) {
    changes_by_row_[static_cast<std::size_t>(row - 1)] = ColumnSet::all();
}

void Screen::start_next_frame() {
    ++frame_;
    changes_by_row_.fill(ColumnSet{});
}

void Screen::set_text_area(int top, int bottom) {
    top_ = top;
    bottom_ = bottom;
    cursor_row_ = top;
    cursor_column_ = 1;
}

void Screen::clear_screen() {
    std::array<Cell, screen_columns> blank_row;
    blank_row.fill(Cell{' ', colours_});
    for (int row = top_; row <= bottom_; ++row) {
        put_row(row, blank_row);
    }
    cursor_row_ = top_;
    cursor_column_ = 1;
}

void Screen::put_column(int top, int column, int rows, std::uint8_t character) {
    if (rows <= 0) {
        return;
    }
    // Held in locals: a write to a cell, bytes as it is, could otherwise change any member.
    const Colours colours = colours_;
    Cell* current = &at(top, column);
    ColumnSet* changed = &changes_by_row_[static_cast<std::size_t>(top - 1)];
    ColumnSet this_column;
    this_column.add(column);
    std::uint64_t changes = 0;
    for (int row = top; row < top + rows; ++row, current += screen_columns, ++changed) {
        if (current->character != character || current->colours != colours) {
            current->character = character;
            current->colours = colours;
            ++changes;
            *changed |= this_column;
        }
    }
    cell_changes_ += changes;
    cursor_row_ = top + rows - 1;
    cursor_column_ = column + 1;
}

// As put_character, a row's worth at a time.
void Screen::put_characters(std::string_view text) {
    while (!text.empty()) {
        if (cursor_column_ == pending_column) {
            line_end();
        }
        const auto room = static_cast<std::size_t>(pending_column - cursor_column_);
        const std::size_t count = std::min(room, text.size());
        write_in_row(text.substr(0, count));
        text.remove_prefix(count);
    }
}

void Screen::copy_cells(ScreenCells& copy) const {
    std::copy(cells_.begin(), cells_.end(), copy.begin());
}

void Screen::put_all_cells(const ScreenCells& kept) {
    for (int row = 1; row <= screen_rows; ++row) {
        put_row(row, std::span<const Cell, screen_columns>(
                         kept.data() + static_cast<std::size_t>((row - 1) * screen_columns),
                         screen_columns));
    }
}

void Screen::put_row(int row, std::span<const Cell, screen_columns> cells) {
    Cell* const current = &at(row, 1);
    const ColumnSet changed = differing_columns(current, cells.data());
    if (!changed.empty()) {
        std::copy(cells.begin(), cells.end(), current);
        note_changes(row, changed);
    }
}

void Screen::line_end() {
    cursor_column_ = 1;
    if (cursor_row_ != bottom_) {
        cursor_row_ = std::min(cursor_row_ + 1, screen_rows);
        return;
    }
    ++scrolls_;
    ++cell_changes_;
    for (int row = top_; row < bottom_; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            at(row, column) = cell(row + 1, column);
        }
        note_row_changed(row);
    }
    for (int column = 1; column <= screen_columns; ++column) {
        at(bottom_, column) = Cell{' ', colours_};
    }
    note_row_changed(bottom_);
}

void Screen::fit(std::size_t length) {
    const auto room = static_cast<std::size_t>(pending_column - cursor_column_);
    if (length > room && cursor_column_ != 1) {
        line_end();
    }
}

void Screen::print_text(std::string_view text, LineEnd end_line) {
    fit(text.size());
    put_characters(text);
    if (end_line == LineEnd::yes) {
        line_end();
    }
}

void Screen::print_number(float value, LineEnd end_line) {
    NumberBuffer text;
    plain_number_text(value, text);
    text.write(" ");
    print_text(text.text(), end_line);
}

void Screen::print_formatted(std::string_view format, std::initializer_list<FormatItem> items,
                             LineEnd end_line) {
    ScreenSink out(*this);
    format_items(format, std::span(items.begin(), items.size()), out);
    if (end_line == LineEnd::yes) {
        line_end();
    }
}

}  // namespace trasfo::console
