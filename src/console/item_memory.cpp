// The items of a pass written again only where they changed.
#include <algorithm>
#include <bit>
#include <cstring>

#include "console/console.h"

namespace trasfo::console {
namespace {

// The text of one item, kept in place; a text too long for it is marked as such.
class ItemText final : public TextSink {
  public:
    void write(std::string_view piece) override {
        if (piece.size() > characters_.size() - length_) {
            overflowed_ = true;
            return;
        }
        std::memcpy(characters_.data() + length_, piece.data(), piece.size());
        length_ += piece.size();
    }
    std::string_view text() const { return {characters_.data(), length_}; }
    bool overflowed() const { return overflowed_; }

  private:
    std::array<char, 96> characters_{};
    std::size_t length_ = 0;
    bool overflowed_ = false;
};

// The cell after the cursor's, counted from 0 at the top left; the pending state counts as
// the first cell of the next row.
int cell_after_cursor(const Screen& screen) {
    return (screen.cursor_row() - 1) * screen_columns + screen.cursor_column() - 1;
}

}  // namespace

bool ItemMemory::Item::same_as(const Item& other) const {
    return kind == other.kind && row == other.row && column == other.column &&
           colours == other.colours && value_bits == other.value_bits &&
           text_length == other.text_length &&
           std::memcmp(text.data(), other.text.data(), text_length) == 0 &&
           (format.data() == other.format.data() ? format.size() == other.format.size()
                                                 : format == other.format);
}

void ItemMemory::begin(const Screen& screen) {
    in_pass_ = true;
    at_ = 0;
    overflowed_ = false;
    trusted_ = remembered_ && !shared_cells_ && screen.cell_changes() == changes_at_end_;
}

void ItemMemory::end(Screen& screen) {
    if (!in_pass_) {
        return;
    }
    in_pass_ = false;
    count_ = at_;
    if (overflowed_) {
        remembered_ = false;
        return;
    }
    if (!trusted_) {
        // Every item was written: whether the next pass may leave some as they are.
        shared_cells_ = any_items_share_cells(false);
    } else if (any_items_share_cells(true)) {
        // An item that moved now shares cells with another: the order of writing matters
        // again, so all are written in order.
        const Colours colours = screen.colours();
        const int row = screen.cursor_row();
        const int column = screen.cursor_column();
        for (std::size_t i = 0; i < count_; ++i) {
            write(screen, items_[i]);
        }
        screen.set_colours(colours.foreground, colours.background);
        screen.move_cursor(row, column);
        shared_cells_ = true;
    }
    remembered_ = true;
    changes_at_end_ = screen.cell_changes();
}

bool ItemMemory::any_items_share_cells(bool moved_only) const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (moved_only && !items_[i].moved) {
            continue;
        }
        for (std::size_t j = 0; j < count_; ++j) {
            if (j != i && items_[i].shares_cells_with(items_[j])) {
                return true;
            }
        }
    }
    return false;
}

void ItemMemory::number(Screen& screen, int row, int column, std::string_view format, float value) {
    Item item;
    item.kind = Kind::number;
    item.row = row;
    item.column = column;
    item.format = format;
    item.value_bits = std::bit_cast<std::uint32_t>(value);
    take(screen, item);
}

void ItemMemory::number_line(Screen& screen, int row, int column, float value) {
    Item item;
    item.kind = Kind::number_line;
    item.row = row;
    item.column = column;
    item.value_bits = std::bit_cast<std::uint32_t>(value);
    take(screen, item);
}

void ItemMemory::text(Screen& screen, int row, int column, std::string_view text) {
    if (text.size() > longest_text) {
        screen.move_cursor(row, column);
        screen.print_text(text, false);
        overflowed_ = in_pass_;
        return;
    }
    Item item;
    item.kind = Kind::text;
    item.row = row;
    item.column = column;
    std::memcpy(item.text.data(), text.data(), text.size());
    item.text_length = static_cast<std::uint8_t>(text.size());
    take(screen, item);
}

void ItemMemory::nothing() {
    if (!in_pass_) {
        return;
    }
    if (at_ >= capacity) {
        overflowed_ = true;
        return;
    }
    items_[at_++] = Item{};  // writes no cell, so it shares none
}

void ItemMemory::take(Screen& screen, Item wanted) {
    wanted.colours = screen.colours();
    if (!in_pass_ || at_ >= capacity) {
        overflowed_ = in_pass_;
        write(screen, wanted);
        return;
    }
    Item& remembered = items_[at_];
    const bool known = at_ < count_;
    ++at_;
    if (trusted_ && known && remembered.same_as(wanted)) {
        remembered.moved = false;
        screen.move_cursor(remembered.cursor_row, remembered.cursor_column);
        return;
    }
    const std::uint64_t scrolls = screen.scrolls();
    write(screen, wanted);
    wanted.moved = !known || wanted.first_cell != remembered.first_cell ||
                   wanted.end_cell != remembered.end_cell;
    remembered = wanted;
    if (screen.scrolls() != scrolls) {
        // Every cell moved: the items after this one are written as they come.
        trusted_ = false;
    }
}

void ItemMemory::write(Screen& screen, Item& item) const {
    screen.move_cursor(item.row, item.column);
    screen.set_colours(item.colours.foreground, item.colours.background);
    const std::uint64_t scrolls = screen.scrolls();
    std::size_t length = 0;
    bool whole_screen = false;
    switch (item.kind) {
        case Kind::nothing:
            break;
        case Kind::number: {
            ItemText text;
            const FormatItem value = std::bit_cast<float>(item.value_bits);
            format_items(item.format, std::span(&value, 1), text);
            if (text.overflowed()) {
                screen.print_formatted(item.format, {value}, false);
                whole_screen = true;
            } else {
                screen.put_characters(text.text());
                length = text.text().size();
            }
            break;
        }
        case Kind::number_line: {
            ItemText text;
            plain_number_text(std::bit_cast<float>(item.value_bits), text);
            text.write(" ");
            screen.print_text(text.text(), false);
            length = text.text().size();
            break;
        }
        case Kind::text:
            screen.print_text({item.text.data(), item.text_length}, false);
            length = item.text_length;
            break;
    }
    item.end_cell = cell_after_cursor(screen);
    item.first_cell = item.end_cell - static_cast<int>(length);
    if (item.kind == Kind::number_line) {
        screen.line_end();
    }
    if (whole_screen || screen.scrolls() != scrolls) {
        item.first_cell = 0;
        item.end_cell = screen_rows * screen_columns;
    }
    item.cursor_row = screen.cursor_row();
    item.cursor_column = screen.cursor_column();
}

}  // namespace trasfo::console
