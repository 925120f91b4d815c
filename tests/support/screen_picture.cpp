#include "support/screen_picture.h"

namespace trasfo::testing {

using console::Screen;

std::string text_at(const Screen& screen, int row, int column, int length) {
    std::string bytes;
    for (int c = column; c < column + length && c <= console::screen_columns; ++c) {
        bytes += static_cast<char>(screen.cell(row, c).character);
    }
    return console::cp437_to_utf8(bytes);
}

std::string row_text(const Screen& screen, int row) {
    return text_at(screen, row, 1, console::screen_columns);
}

std::string screen_text(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= console::screen_rows; ++row) {
        text += row_text(screen, row) + '\n';
    }
    return text;
}

std::string colour_row(const Screen& screen, int row, const ColourLegend& legend) {
    std::string letters;
    for (int column = 1; column <= console::screen_columns; ++column) {
        char letter = '?';
        for (const auto& [name, colours] : legend) {
            if (colours == screen.cell(row, column).colours) {
                letter = name;
                break;
            }
        }
        letters += letter;
    }
    return letters;
}

std::string colour_map(const Screen& screen, const ColourLegend& legend) {
    std::string map;
    for (int row = 1; row <= console::screen_rows; ++row) {
        map += colour_row(screen, row, legend) + '\n';
    }
    return map;
}

console::Colours colours_at(const Screen& screen, int row, int column) {
    return screen.cell(row, column).colours;
}

}  // namespace trasfo::testing
