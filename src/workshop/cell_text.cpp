// Figures fitted to their cells.
#include "workshop/cell_text.h"

#include <algorithm>

namespace trasfo::workshop {

void CellText::write(std::string_view text) {
    const std::size_t room = capacity - length_;
    const std::size_t taken = std::min(room, text.size());
    std::copy_n(text.data(), taken, characters_.data() + length_);
    length_ += taken;
}

CellText cell_figure(std::string_view field, float value) {
    return cell_figure(field_format(field).field, value);
}

CellText cell_figure(const console::NumericField& field, float value) {
    FigureRoom room;
    const std::string_view text = cell_figure(field, value, room);
    if (text.data() == room.cell.view().data()) {
        return room.cell;
    }
    CellText copy;
    copy.write(text);
    return copy;
}

// Beyond the quick text: fewer decimals, then the mark.
std::string_view cell_figure_in_full(const console::NumericField& field, float value,
                                     FigureRoom& room) {
    const auto width =
        static_cast<std::size_t>(std::clamp<int>(field.width(), 0, CellText::capacity));
    const auto fits = [width](std::string_view text) {
        return text.size() == width && !text.starts_with('%');
    };
    CellText& text = room.cell;
    for (int shown = field.decimals + 1; shown-- > 0;) {
        const int integers = static_cast<int>(width) - shown - (shown > 0 ? 1 : 0);
        text.clear();
        console::format_number(value, {integers, shown > 0, shown}, text);
        if (fits(text.view())) {
            return text.view();
        }
    }
    text.clear();
    for (std::size_t i = 0; i < width; ++i) {
        text.write({&overflow_mark, 1});
    }
    return text.view();
}

void put_figure_in_full(console::Screen& screen, int row, int column, console::Colours colours,
                        const console::NumericField& field, float value) noexcept {
    FigureRoom room;
    screen.put_characters_at(row, column, colours, cell_figure(field, value, room));
}

void put_figure_beyond_quick(console::Screen& screen, int row, int column, console::Colours colours,
                             const console::NumericField& field, float value) noexcept {
    FigureRoom room;
    screen.put_characters_at(row, column, colours, cell_figure_in_full(field, value, room));
}

}  // namespace trasfo::workshop
