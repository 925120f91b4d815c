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
    const std::size_t width = std::min(field.size(), CellText::capacity);
    const std::size_t point = field.find('.');
    const std::size_t decimals = point == std::string_view::npos ? 0 : width - point - 1;
    CellText text;
    std::array<char, CellText::capacity> picture{};
    const console::FormatItem item = value;
    for (std::size_t shown = decimals + 1; shown-- > 0;) {
        const std::size_t integers = width - shown - (shown > 0 ? 1 : 0);
        std::fill_n(picture.begin(), width, '#');
        if (shown > 0) {
            picture[integers] = '.';
        }
        text.clear();
        console::format_items({picture.data(), width}, {&item, 1}, text);
        if (text.view().size() == width && text.view().find('%') == std::string_view::npos) {
            return text;
        }
    }
    text.clear();
    for (std::size_t i = 0; i < width; ++i) {
        text.write({&overflow_mark, 1});
    }
    return text;
}

}  // namespace trasfo::workshop
