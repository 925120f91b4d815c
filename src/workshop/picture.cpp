// The window's cross-section to scale: from the tongue outwards, the bobbin wall, each
// winding's build, the allowance for the bulge of hand winding, and the free space. A cell
// holds two steps of the scale, drawn with half blocks where they differ. The two rows on top
// carry the marks of the inner and the outer step of each cell, so that a terminal without
// colours still tells every band from its neighbours.
#include <array>
#include <cstddef>
#include <limits>
#include <span>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using namespace console::colour;

constexpr int mark_rows = 2;
constexpr std::uint8_t full_block = 0xDB, left_half = 0xDD, right_half = 0xDE, medium_shade = 0xB1;

// Backgrounds take only the eight dark colours: the allowance's grey stands in front.
bool can_stand_behind(Band band) {
    return band.kind != Band::allowance;
}

// How a band shows in the picture: its colour, and its mark in that colour's cell.
struct BandCell {
    std::uint8_t mark;
    std::uint8_t colour;
    std::uint8_t mark_foreground, mark_background;
};

BandCell cell_of_look(Band band) {
    const BandLook look = look_of(band);
    const auto colour = static_cast<std::uint8_t>(look.colour);
    const auto mark = static_cast<std::uint8_t>(look.mark);
    // The allowance's grey cannot stand behind: its mark stands on black, in its grey.
    if (can_stand_behind(band) && look.colour != black) {
        const auto on_it =
            static_cast<std::uint8_t>(look.colour == light_grey ? black : bright_white);
        return {mark, colour, on_it, colour};
    }
    return {mark, colour, colour, black};
}

constexpr std::size_t roles = static_cast<std::size_t>(Role::joined_ht) + 1;
constexpr std::size_t band_kinds = static_cast<std::size_t>(Band::free) + 1;
using BandCells = std::array<BandCell, band_kinds * roles>;

// Made once, for the table below: out of line, so that its loops stay out of the drawing.
[[gnu::noinline]] BandCells all_band_cells() {
    BandCells all{};
    for (std::size_t kind = 0; kind < band_kinds; ++kind) {
        for (std::size_t role = 0; role < roles; ++role) {
            all[kind * roles + role] =
                cell_of_look({static_cast<Band::Kind>(kind), static_cast<Role>(role)});
        }
    }
    return all;
}

// Every band's cell, worked out once: the picture asks for them column by column, from the
// table it takes once a drawing.
const BandCells& band_cells() {
    static const BandCells cells = all_band_cells();
    return cells;
}
const BandCell& cell_of(const BandCells& cells, Band band) {
    return cells[static_cast<std::size_t>(band.kind) * roles + static_cast<std::size_t>(band.role)];
}

// A mark in its cell's colours, the cursor and the colours left as they are.
void put_mark(console::Screen& screen, const BandCell& cell, int row, int column) {
    const auto mark = static_cast<char>(cell.mark);
    screen.put_characters_at(row, column, {cell.mark_foreground, cell.mark_background},
                             std::span<const char, 1>(&mark, 1));
}

// One column of the picture: the marks of its inner and outer step on the two rows on top, and
// under them the two steps in one character.
void draw_picture_column(console::Screen& screen, const BandCells& cells, std::array<Band, 2> steps,
                         int top, int column, int rows) {
    const Band inner = steps[0];
    const Band outer = steps[1];
    const BandCell& inner_cell = cell_of(cells, inner);
    const BandCell& outer_cell = cell_of(cells, outer);
    put_mark(screen, inner_cell, top, column);
    put_mark(screen, outer_cell, top + 1, column);
    std::uint8_t character = ' ';
    int foreground = inner_cell.colour, background = black;
    if (inner == outer) {
        character = inner.kind == Band::free        ? ' '
                    : inner.kind == Band::allowance ? medium_shade
                                                    : full_block;
    } else if (can_stand_behind(outer)) {
        character = left_half;
        background = outer_cell.colour;
    } else {
        character = right_half;
        foreground = outer_cell.colour;
        background = inner_cell.colour;
    }
    screen.set_colours(foreground, background);
    screen.put_column(top + mark_rows, column, rows - mark_rows, character);
}

// The window from the tongue outwards, asked at positions that never go back: each winding is
// passed once, however many steps fall in it, and the edges of its copper, its insulation and
// its screen are worked out once, when the walk reaches it.
class BandWalk {
  public:
    explicit BandWalk(const Figures& figures) : figures_(figures) {}

    // The band at `at` micrometres from the tongue.
    Band at(long long at) {
        if (at < bobbin_wall_um) {
            return {Band::wall};
        }
        while (at >= end_ && reach_next()) {
        }
        if (role_ != nullptr) {
            return at < copper_end_       ? Band{Band::winding, *role_}
                   : at < insulation_end_ ? Band{Band::insulation, *role_}
                                          : Band{Band::screen, *role_};
        }
        if (figures_.verdict != Verdict::unknown &&
            at * 100 < edge_ * 100 + static_cast<long long>(figures_.total_build_um) *
                                         (allowance_percent - 100)) {
            return {Band::allowance};
        }
        return {Band::free};
    }

  private:
    // From the end of the winding reached to the next one in the fit, if any; false past the
    // last, the walk then standing at the windings' outer edge.
    bool reach_next() {
        edge_ = end_;
        const auto windings = figures_.listed();
        while (next_ < windings.size() && !windings[next_].in_fit()) {
            ++next_;
        }
        if (next_ == windings.size()) {
            role_ = nullptr;
            end_ = std::numeric_limits<long long>::max();
            return false;
        }
        const Winding& w = windings[next_++];
        role_ = &w.role;
        copper_end_ = edge_ + w.build_um - w.after_um - w.screen_um;
        insulation_end_ = copper_end_ + w.after_um;
        end_ = edge_ + w.build_um;
        return true;
    }

    const Figures& figures_;
    std::size_t next_ = 0;             // the first winding the walk has not reached
    long long edge_ = bobbin_wall_um;  // where the winding reached begins
    long long end_ = bobbin_wall_um;   // and where it ends
    long long copper_end_ = 0, insulation_end_ = 0;
    const Role* role_ = nullptr;  // of the winding reached; none before the first and past the last
};

// The middle of a step, in micrometres from the tongue.
long long middle_of_step(const Figures& figures, int step, int steps) {
    return (2LL * step + 1) * figures.core.window_width_um / (2LL * steps);
}

// Whether the memory's bands are those the figures give: the screen shows them, and they were
// found from the same inputs. The inputs are kept in their place for the next drawing.
bool same_bands(PictureMemory& shown, const Figures& figures) {
    PictureMemory::Inputs& kept = shown.inputs;
    bool same = shown.valid;
    const auto keep = [&same](std::int32_t& kept_value, std::int32_t value) {
        same &= kept_value == value;
        kept_value = value;
    };
    keep(kept.window_width_um, figures.core.window_width_um);
    keep(kept.total_build_um, figures.verdict != Verdict::unknown ? figures.total_build_um : -1);
    std::int32_t count = 0;
    for (const Winding& w : figures.listed()) {
        if (w.in_fit()) {
            PictureMemory::Inputs::InFit& in_fit = kept.windings[static_cast<std::size_t>(count++)];
            keep(in_fit.role, static_cast<std::int32_t>(w.role));
            keep(in_fit.build_um, w.build_um);
            keep(in_fit.after_um, w.after_um);
            keep(in_fit.screen_um, w.screen_um);
        }
    }
    keep(kept.count, count);
    return same;
}

}  // namespace

Band band_at(const Figures& figures, int step, int steps) {
    return BandWalk(figures).at(middle_of_step(figures, step, steps));
}

void draw_window_picture(console::Console& console, const Figures& figures, int top, int left,
                         int rows, int columns, PictureMemory* shown) {
    PictureMemory* const kept = columns <= PictureMemory::most_columns ? shown : nullptr;
    if (kept == nullptr && shown != nullptr) {
        shown->valid = false;
    }
    if (kept != nullptr && same_bands(*kept, figures)) {
        return;
    }
    const bool as_shown = kept != nullptr && kept->valid;
    const BandCells& cells = band_cells();
    BandWalk walk(figures);
    const int steps = 2 * columns;
    for (int column = 0; column < columns; ++column) {
        const std::array<Band, 2> pair = {walk.at(middle_of_step(figures, 2 * column, steps)),
                                          walk.at(middle_of_step(figures, 2 * column + 1, steps))};
        if (kept != nullptr) {
            Band* const kept_pair = &kept->bands[static_cast<std::size_t>(2 * column)];
            if (as_shown && kept_pair[0] == pair[0] && kept_pair[1] == pair[1]) {
                continue;
            }
            kept_pair[0] = pair[0];
            kept_pair[1] = pair[1];
        }
        draw_picture_column(console.screen(), cells, pair, top, left + column, rows);
    }
    if (kept != nullptr) {
        kept->valid = true;
    }
}

void draw_band_mark(console::Screen& screen, Band band, int row, int column) {
    put_mark(screen, cell_of(band_cells(), band), row, column);
}

}  // namespace trasfo::workshop
