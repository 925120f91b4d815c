#include "frame_floor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace trasfo::bench {
namespace {

using console::screen_columns;
using console::screen_rows;

// The ANSI colour of each PC colour: PC 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> ansi_base_colours = {0, 4, 2, 6, 1, 5, 3, 7};

int ansi_colour(int pc_colour) {
    return ansi_base_colours[pc_colour & 7] + ((pc_colour & 8) != 0 ? 8 : 0);
}

long utf8_length(char32_t character) {
    return character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
}

long cursor_positioning_length(int row, int column) {
    return static_cast<long>(std::string("\x1b[;H").size() + std::to_string(row).size() +
                             std::to_string(column).size());
}

// The PC's RGB value of each ANSI colour index 0 ... 15.
constexpr std::array<int, 16> rgb_of_ansi = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// The parameter of a colour in a colour change: "3x", "9x", "38;5;x", or for the background
// "4x", "10x", "48;5;x"; with RGB "38;2;r;g;b" or "48;2;r;g;b".
long colour_parameter_length(int colour, bool background, ColourSending sending) {
    if (sending == ColourSending::rgb && colour >= 0 && colour < 16) {
        const int value = rgb_of_ansi[static_cast<std::size_t>(colour)];
        return static_cast<long>(7 + std::to_string(value >> 16).size() +
                                 std::to_string((value >> 8) & 0xFF).size() +
                                 std::to_string(value & 0xFF).size());
    }
    if (colour < 8) {
        return 2;
    }
    if (colour < 16) {
        return background ? 3 : 2;
    }
    return static_cast<long>(5 + std::to_string(colour).size());
}

// The colour changes of the cells written, from the colours the terminal holds; before any cell
// was written it holds none, and the first cell's are free.
class ColourCount {
  public:
    ColourCount(ColourSending sending, std::optional<Appearance>& held)
        : sending_(sending), held_(held) {}
    void write(const Appearance& cell) {
        if (!held_) {
            held_ = cell;
            return;
        }
        Appearance& current = *held_;
        const bool foreground = cell.character != U' ' && cell.foreground != current.foreground;
        const bool background = cell.background != current.background;
        if (foreground && background) {
            bytes_ += 4 + colour_parameter_length(cell.foreground, false, sending_) +
                      colour_parameter_length(cell.background, true, sending_);
        } else if (foreground || background) {
            bytes_ += 3 + (foreground ? colour_parameter_length(cell.foreground, false, sending_)
                                      : colour_parameter_length(cell.background, true, sending_));
        }
        if (foreground) {
            current.foreground = cell.foreground;
        }
        current.background = cell.background;
    }
    long bytes() const { return bytes_; }

  private:
    ColourSending sending_;
    std::optional<Appearance>& held_;
    long bytes_ = 0;
};

long cursor_floor(const console::Screen& before, const console::Screen& after) {
    constexpr long visibility_change = 6;  // ESC [ ? 2 5 h
    const auto column = [](const console::Screen& screen) {
        return std::min(screen.cursor_column(), screen_columns);
    };
    long bytes = before.cursor_visible() != after.cursor_visible() ? visibility_change : 0;
    if (after.cursor_visible() &&
        (!before.cursor_visible() || before.cursor_row() != after.cursor_row() ||
         column(before) != column(after))) {
        bytes += cursor_positioning_length(after.cursor_row(), column(after));
    }
    return bytes;
}

}  // namespace

Appearance appearance_of(const console::Cell& cell) {
    const char32_t unicode = console::cp437_to_unicode(cell.character);
    return {cell.character == 0 || unicode < 0x20 ? U' ' : unicode,
            ansi_colour(cell.colours.foreground & 15), ansi_colour(cell.colours.background & 7)};
}

FrameFloor frame_floor(const console::Screen& before, const console::Screen& after,
                       ColourSending sending, std::optional<Appearance>& held) {
    FrameFloor floor;
    ColourCount colours(sending, held);
    for (int row = 1; row <= screen_rows; ++row) {
        std::vector<Appearance> shown(screen_columns);
        std::vector<bool> changed(screen_columns);
        for (int column = 1; column <= screen_columns; ++column) {
            const auto at = static_cast<std::size_t>(column - 1);
            shown[at] = appearance_of(after.cell(row, column));
            changed[at] = !looks_alike(appearance_of(before.cell(row, column)), shown[at]);
        }
        std::optional<int> last_written;  // the column of the last cell sent on this row
        for (int column = 1; column <= screen_columns; ++column) {
            const auto at = static_cast<std::size_t>(column - 1);
            if (!changed[at]) {
                continue;
            }
            ++floor.changed_cells;
            if (last_written != column - 1) {
                long gap = 0;
                for (int between = last_written.value_or(0) + 1; between < column; ++between) {
                    gap += utf8_length(shown[static_cast<std::size_t>(between - 1)].character);
                }
                const long move = cursor_positioning_length(row, column);
                if (last_written && gap < move) {
                    for (int between = *last_written + 1; between < column; ++between) {
                        colours.write(shown[static_cast<std::size_t>(between - 1)]);
                    }
                    floor.character_bytes += gap;
                } else {
                    floor.move_bytes += move;
                }
            }
            colours.write(shown[at]);
            floor.character_bytes += utf8_length(shown[at].character);
            last_written = column;
        }
    }
    floor.move_bytes += cursor_floor(before, after);
    floor.colour_bytes = colours.bytes();
    return floor;
}

}  // namespace trasfo::bench
