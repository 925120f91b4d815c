// The items of a pass written again only where they changed.
#include <bit>
#include <cstring>

#include "console/screen.h"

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

}  // namespace

// An item's text, written where the item keeps it; a text too long for it leaves it not kept.
class ItemMemory::KeptTextSink final : public TextSink {
  public:
    explicit KeptTextSink(KeptText& kept) : kept_(kept) {
        kept_.length = 0;
        kept_.valid = true;
    }
    void write(std::string_view piece) override {
        if (piece.size() > kept_.characters.size() - kept_.length) {
            kept_.valid = false;
            return;
        }
        // Pieces of a few characters: a plain loop costs less than a call to copy them.
        for (const char character : piece) {
            kept_.characters[kept_.length++] = character;
        }
    }

  private:
    KeptText& kept_;
};

namespace {

// The cell after the cursor's, counted from 0 at the top left; the pending state counts as
// the first cell of the next row.
int cell_after_cursor(const Screen& screen) {
    return (screen.cursor_row() - 1) * screen_columns + screen.cursor_column() - 1;
}

}  // namespace

void ItemMemory::begin(const Screen& screen) {
    in_pass_ = true;
    at_ = 0;
    overflowed_ = false;
    moved_count_ = 0;
    unshared_before_ = remembered_ && !shared_cells_;
    trusted_ = unshared_before_ && screen.cell_changes() == changes_at_end_;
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
        // Every item was written: whether the next pass may leave some as they are. Items that
        // kept the cells of a pass that shared none share none.
        shared_cells_ = unshared_before_ ? moved_count_ != 0 && moved_items_share_cells()
                                         : any_items_share_cells();
    } else if (moved_count_ != 0 && moved_items_share_cells()) {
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

// Every cell an item wrote is marked; a cell marked twice is shared.
bool ItemMemory::any_items_share_cells() const {
    std::array<std::uint64_t, (screen_rows * screen_columns + 63) / 64> marked{};
    for (std::size_t i = 0; i < count_; ++i) {
        for (int cell = items_[i].first_cell; cell < items_[i].end_cell; ++cell) {
            const auto word = static_cast<std::size_t>(cell / 64);
            const std::uint64_t bit = std::uint64_t{1} << (cell % 64);
            if ((marked[word] & bit) != 0) {
                return true;
            }
            marked[word] |= bit;
        }
    }
    return false;
}

// When the items that did not move kept the cells of a pass that shared none, only a moved one
// can share cells. A few moved items are held against every other, range by range, which costs
// less than marking every cell; with more the cells are marked.
bool ItemMemory::moved_items_share_cells() const {
    constexpr std::size_t few = 4;
    if (moved_count_ > few) {
        return any_items_share_cells();
    }
    for (std::size_t i = 0; i < count_; ++i) {
        if (!items_[i].moved) {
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
    take(screen, Key{.text = format.data(),
                     .text_length = format.size(),
                     .value_bits = std::bit_cast<std::uint32_t>(value),
                     .kind = Kind::number,
                     .row = static_cast<std::uint8_t>(row),
                     .column = static_cast<std::uint8_t>(column),
                     .colours = screen.colours()});
}

void ItemMemory::number_line(Screen& screen, int row, int column, float value) {
    take(screen, Key{.value_bits = std::bit_cast<std::uint32_t>(value),
                     .kind = Kind::number_line,
                     .row = static_cast<std::uint8_t>(row),
                     .column = static_cast<std::uint8_t>(column),
                     .colours = screen.colours()});
}

void ItemMemory::text(Screen& screen, int row, int column, std::string_view text) {
    take(screen, Key{.text = text.data(),
                     .text_length = text.size(),
                     .kind = Kind::text,
                     .row = static_cast<std::uint8_t>(row),
                     .column = static_cast<std::uint8_t>(column),
                     .colours = screen.colours()});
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

// Most items of most passes are left as they are: that path stays small, and the writing,
// which needs more of the machine, is a call of its own.
void ItemMemory::take(Screen& screen, const Key& key) {
    if (in_pass_ && trusted_ && at_ < count_ && items_[at_].key == key) {
        Item& remembered = items_[at_++];
        remembered.moved = false;
        screen.move_cursor(remembered.cursor_row, remembered.cursor_column);
        return;
    }
    write_item(screen, key);
}

void ItemMemory::write_item(Screen& screen, const Key& key) {
    if (!in_pass_ || at_ >= capacity) {
        overflowed_ = in_pass_;
        Item item{key};
        write(screen, item);
        return;
    }
    Item& remembered = items_[at_];
    const bool known = at_ < count_;
    ++at_;
    const std::uint64_t scrolls = screen.scrolls();
    const int first_cell = remembered.first_cell;
    const int end_cell = remembered.end_cell;
    if (!known || remembered.key != key) {
        remembered.key = key;
        remembered.text.valid = false;  // else the same number gives the same text
    }
    write(screen, remembered);
    remembered.moved =
        !known || remembered.first_cell != first_cell || remembered.end_cell != end_cell;
    moved_count_ += remembered.moved ? 1 : 0;
    if (screen.scrolls() != scrolls) {
        // Every cell moved: the items after this one are written as they come.
        trusted_ = false;
    }
}

void ItemMemory::write(Screen& screen, Item& item) {
    const Key& key = item.key;
    const std::string_view text(key.text, key.text_length);
    screen.move_cursor(key.row, key.column);
    screen.set_colours(key.colours.foreground, key.colours.background);
    const std::uint64_t scrolls = screen.scrolls();
    std::size_t length = 0;
    bool whole_screen = false;
    switch (key.kind) {
        case Kind::nothing:
            break;
        case Kind::number: {
            const FormatItem value = std::bit_cast<float>(key.value_bits);
            if (!item.text.valid) {
                KeptTextSink kept(item.text);
                format_items(text, std::span(&value, 1), kept);
            }
            if (item.text.valid) {
                screen.put_characters(item.text.view());
                length = item.text.length;
                break;
            }
            ItemText formatted;  // longer than the program's numbers come
            format_items(text, std::span(&value, 1), formatted);
            if (formatted.overflowed()) {
                screen.print_formatted(text, {value}, LineEnd::no);
                whole_screen = true;
            } else {
                screen.put_characters(formatted.text());
                length = formatted.text().size();
            }
            break;
        }
        case Kind::number_line: {
            static_assert(longest_plain_number_text + 1 <= KeptText{}.characters.size(),
                          "a plain number and its space are always kept");
            if (!item.text.valid) {
                KeptTextSink kept(item.text);
                plain_number_text(std::bit_cast<float>(key.value_bits), kept);
                kept.write(" ");
            }
            screen.print_text(item.text.view(), LineEnd::no);
            length = item.text.length;
            break;
        }
        case Kind::text:
            screen.print_text(text, LineEnd::no);
            length = text.size();
            break;
    }
    item.end_cell = cell_after_cursor(screen);
    item.first_cell = item.end_cell - static_cast<int>(length);
    if (key.kind == Kind::number_line) {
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
