// The window's cross-section to scale: from the tongue outwards, the bobbin wall, each
// winding's build, the allowance for the bulge of hand winding, and the free space. A cell
// holds two steps of the scale, drawn with half blocks where they differ. The two rows on top
// carry the marks of the inner and the outer step of each cell, so that a terminal without
// colours still tells every band from its neighbours.
#include <array>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using namespace console::colour;

constexpr int mark_rows = 2;
constexpr std::uint8_t full_block = 0xDB, left_half = 0xDD, right_half = 0xDE, medium_shade = 0xB1;

int colour_of(Band band) {
    return look_of(band).colour;
}

// Backgrounds take only the eight dark colours: the allowance's grey stands in front.
bool can_stand_behind(Band band) {
    return band.kind != Band::allowance;
}

// One column of the picture: the marks of its inner and outer step on the two rows on top, and
// under them the two steps in one character.
void draw_picture_column(console::Screen& screen, std::array<Band, 2> steps, int top, int column,
                         int rows) {
    const Band inner = steps[0];
    const Band outer = steps[1];
    draw_band_mark(screen, inner, top, column);
    draw_band_mark(screen, outer, top + 1, column);
    std::uint8_t character = ' ';
    int foreground = colour_of(inner), background = black;
    if (inner == outer) {
        character = inner.kind == Band::free        ? ' '
                    : inner.kind == Band::allowance ? medium_shade
                                                    : full_block;
    } else if (can_stand_behind(outer)) {
        character = left_half;
        background = colour_of(outer);
    } else {
        character = right_half;
        foreground = colour_of(outer);
        background = colour_of(inner);
    }
    screen.set_colours(foreground, background);
    screen.put_column(top + mark_rows, column, rows - mark_rows, character);
}

// The window from the tongue outwards, asked at positions that never go back: each winding is
// passed once, however many steps fall in it.
class BandWalk {
  public:
    explicit BandWalk(const Figures& figures) : figures_(figures) {}

    // The band at `at` micrometres from the tongue.
    Band at(long long at) {
        if (at < bobbin_wall_um) {
            return {Band::wall};
        }
        const auto windings = figures_.listed();
        while (next_ < windings.size() &&
               !(windings[next_].in_fit() && at < edge_ + windings[next_].build_um)) {
            edge_ += windings[next_].in_fit() ? windings[next_].build_um : 0;
            ++next_;
        }
        if (next_ < windings.size()) {
            const Winding& w = windings[next_];
            const long long copper = w.build_um - w.after_um - w.screen_um;
            return at < edge_ + copper                ? Band{Band::winding, w.role}
                   : at < edge_ + copper + w.after_um ? Band{Band::insulation, w.role}
                                                      : Band{Band::screen, w.role};
        }
        if (figures_.verdict != Verdict::unknown &&
            at * 100 < edge_ * 100 + static_cast<long long>(figures_.total_build_um) *
                                         (allowance_percent - 100)) {
            return {Band::allowance};
        }
        return {Band::free};
    }

  private:
    const Figures& figures_;
    std::size_t next_ = 0;             // the first winding that may hold the position
    long long edge_ = bobbin_wall_um;  // where that winding begins
};

// The middle of a step, in micrometres from the tongue.
long long middle_of_step(const Figures& figures, int step, int steps) {
    return (2LL * step + 1) * figures.core.window_width_um / (2LL * steps);
}

// The bands of every step across the window, one for each place in `bands`.
void bands_across(const Figures& figures, std::span<Band> bands) {
    BandWalk walk(figures);
    const auto steps = static_cast<int>(bands.size());
    for (int step = 0; step < steps; ++step) {
        bands[static_cast<std::size_t>(step)] = walk.at(middle_of_step(figures, step, steps));
    }
}

}  // namespace

Band band_at(const Figures& figures, int step, int steps) {
    return BandWalk(figures).at(middle_of_step(figures, step, steps));
}

void draw_window_picture(console::Console& console, const Figures& figures, int top, int left,
                         int rows, int columns, PictureMemory* shown) {
    console::Screen& screen = console.screen();
    if (columns > PictureMemory::most_columns) {
        if (shown != nullptr) {
            shown->valid = false;
        }
        for (int column = 0; column < columns; ++column) {
            draw_picture_column(screen,
                                {band_at(figures, 2 * column, 2 * columns),
                                 band_at(figures, 2 * column + 1, 2 * columns)},
                                top, left + column, rows);
        }
        return;
    }
    std::array<Band, 2 * PictureMemory::most_columns> bands;
    const auto steps = std::span(bands).first(static_cast<std::size_t>(2 * columns));
    bands_across(figures, steps);
    const bool as_shown = shown != nullptr && shown->valid;
    for (int column = 0; column < columns; ++column) {
        const auto pair = steps.subspan(static_cast<std::size_t>(2 * column), 2);
        if (as_shown && std::equal(pair.begin(), pair.end(), shown->bands.begin() + 2 * column)) {
            continue;
        }
        draw_picture_column(screen, {pair[0], pair[1]}, top, left + column, rows);
    }
    if (shown != nullptr) {
        std::copy(steps.begin(), steps.end(), shown->bands.begin());
        shown->valid = true;
    }
}

void draw_band_mark(console::Screen& screen, Band band, int row, int column) {
    const BandLook look = look_of(band);
    // The allowance's grey cannot stand behind: its mark stands on black, in its grey.
    if (can_stand_behind(band) && look.colour != black) {
        screen.set_colours(look.colour == light_grey ? black : bright_white, look.colour);
    } else {
        screen.set_colours(look.colour, black);
    }
    screen.move_cursor(row, column);
    screen.put_character(static_cast<std::uint8_t>(look.mark));
}

}  // namespace trasfo::workshop
