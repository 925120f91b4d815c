// The bytes that bring the terminal from what it shows to the next frame of the virtual
// screen (private to the platform). The writer keeps its own copy of the cells the terminal
// shows and sends only those that look different, each run reached by the shortest cursor
// motion the terminal offers, with only the attribute changes those cells need.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/internal/colour_mode.h"
#include "platform/internal/frame_bytes.h"
#include "platform/internal/terminfo.h"

namespace trasfo::platform {

using console::Cell;
using console::Screen;
using ColumnSet = console::Screen::ColumnSet;
using console::screen_columns;
using console::screen_rows;

// How the terminal shows a code page 437 byte: the bytes to send (in the locale's encoding,
// or the letter of the line-drawing set when `alternate`).
struct TerminalGlyph {
    std::string bytes = " ";
    bool alternate = false;
};

// How a terminal in a UTF-8 locale shows code page 437: every byte as its Unicode character,
// the control bytes as blanks.
std::array<TerminalGlyph, 256> utf8_glyphs();

enum class ColourDepth { none, eight, sixteen };

class FrameWriter {
  public:
    FrameWriter(TerminalStrings strings, const std::array<TerminalGlyph, 256>& glyphs,
                ColourDepth depth, ColourMode colour_mode = ColourMode::palette);

    // The bytes that make the terminal show `screen`, its cursor where the screen has it when
    // the screen shows one. The cursor's visibility is not the writer's business. They stay
    // the writer's, good until its next call: a frame is sent where it was made, not copied.
    std::string_view write(const Screen& screen);

    // Someone else drew on the terminal and left its attributes normal: every cell and the
    // cursor's place are unknown.
    void forget_contents();

    // The bytes that leave the terminal's attributes normal, for whoever writes next.
    const std::string& hand_over();

  private:
    static constexpr std::int8_t any_colour = -2;  // a blank's foreground: it does not show
    // A style is four bytes and a cell's look eight, so that each compares as one number.
    struct Style {
        enum Attribute : std::uint8_t { bold = 1, reverse = 2, alternate = 4 };
        std::int8_t foreground = -1;  // -1: the terminal's default
        std::int8_t background = -1;
        std::uint8_t attributes = 0;  // Attribute bits
        std::uint8_t unused = 0;
        bool has(Attribute attribute) const { return (attributes & attribute) != 0; }
        void set(Attribute attribute, bool on) {
            attributes =
                static_cast<std::uint8_t>(on ? attributes | attribute : attributes & ~attribute);
        }
        friend bool operator==(const Style& first, const Style& second) {
            return std::bit_cast<std::uint32_t>(first) == std::bit_cast<std::uint32_t>(second);
        }
    };
    struct Shown {
        Style style;
        std::uint8_t glyph = 0;  // the first code page 437 byte of the same look
        bool known = false;
        std::uint16_t unused = 0;
        static constexpr int glyph_shift = 32;  // where the glyph lies in the look as a number
        // `wanted` is always known, so that equal numbers mean a known cell.
        bool shows(const Shown& wanted) const {
            return std::bit_cast<std::uint64_t>(*this) == std::bit_cast<std::uint64_t>(wanted);
        }
    };
    static_assert(sizeof(Style) == 4 && sizeof(Shown) == 8);
    static_assert(std::endian::native == std::endian::little && offsetof(Shown, glyph) == 4);
    struct Position {
        int row, column;
        friend bool operator==(const Position&, const Position&) = default;
    };

    void look_of(const Cell& cell, Shown& look) const {
        const std::size_t pair = (std::size_t{cell.colours.foreground} & 15) * 8 +
                                 (std::size_t{cell.colours.background} & 7);
        // The looks by colours hold glyph 0: the glyph goes in by an or, in a register.
        look = std::bit_cast<Shown>(
            std::bit_cast<std::uint64_t>(looks_[pair * glyph_kinds + glyph_kind_[cell.character]]) |
            std::uint64_t{same_look_[cell.character]} << Shown::glyph_shift);
    }
    // Whether a known cell shows in the terminal's attributes as they are, with nothing but
    // its glyph sent: a cell in those attributes, or a blank in their background, whose
    // foreground and boldness cannot be seen. Compared as one number, the glyph left out.
    class Fits {
      public:
        explicit Fits(const Style& current) {
            Shown known;
            known.known = true;
            known.style = current;
            style_ = bits_of(known);
            known.style.foreground = any_colour;
            known.style.set(Style::bold, false);
            blank_style_ = bits_of(known);
        }
        bool operator()(const Shown& cell) const {
            const std::uint64_t bits = bits_of(cell) & ~glyph_bits;
            return bits == style_ || bits == blank_style_;
        }

      private:
        static constexpr std::uint64_t glyph_bits = std::uint64_t{0xff} << Shown::glyph_shift;
        static std::uint64_t bits_of(const Shown& cell) {
            return std::bit_cast<std::uint64_t>(cell);
        }
        std::uint64_t style_;
        std::uint64_t blank_style_;
    };
    Fits fits_current_style() const { return Fits(current_); }
    bool clear_to_blank(const Screen& screen, bool changes_known);
    // The cells of a row: on the screen, as last sent, as they should look, as shown.
    struct RowCells {
        const Cell* screen;
        Cell* sent;
        Shown* wanted;
        const Shown* shown;
    };
    // The columns of a row that the terminal does not show as they should be, column c as
    // bit c - 1 of two words, which are built as the row's cells are compared (a ColumnSet is
    // built a column at a time).
    class Unshown {
      public:
        Unshown(std::uint64_t low, std::uint64_t high) : words_{low, high} {}
        bool empty() const { return (words_[0] | words_[1]) == 0; }
        // The lowest column, screen_columns + 1 when there is none.
        int first() const {
            return words_[0] != 0   ? 1 + std::countr_zero(words_[0])
                   : words_[1] != 0 ? 65 + std::countr_zero(words_[1])
                                    : screen_columns + 1;
        }
        // Without the columns before `column`.
        Unshown from(int column) const {
            Unshown rest = *this;
            if (column > 64) {
                rest.words_[0] = 0;
                rest.words_[1] &= ~std::uint64_t{0} << (column - 65);
            } else {
                rest.words_[0] &= ~std::uint64_t{0} << (column - 1);
            }
            return rest;
        }
        int size() const { return std::popcount(words_[0]) + std::popcount(words_[1]); }
        // How many columns from `column` on, one after another, are among them.
        int run_from(int column) const {
            if (column > 64) {
                return std::countr_one(words_[1] >> (column - 65));
            }
            const int in_low = std::countr_one(words_[0] >> (column - 1));
            return column - 1 + in_low == 64 ? in_low + std::countr_one(words_[1]) : in_low;
        }

      private:
        std::array<std::uint64_t, 2> words_{};
    };
    static_assert(screen_columns > 64 && screen_columns <= 128);
    void write_row(const Screen& screen, int row, ColumnSet columns);
    Unshown unshown_among(const RowCells& cells, ColumnSet columns) const;
    Unshown unshown_in_row(const RowCells& cells) const;
    // The screen's cell at `at` taken as the one sent, with its look; true when the terminal
    // does not show that look. Working the look out costs less than asking whether it changed.
    bool take(const RowCells& cells, std::size_t at) const {
        const Cell cell = cells.screen[at];
        Shown look;
        look_of(cell, look);
        cells.sent[at] = cell;
        cells.wanted[at] = look;
        return !cells.shown[at].shows(look);
    }
    // Built into write_row, its one caller, as the compiler would not do of itself for a
    // function of this size: a call and its return cost some 50 instructions a row.
    [[gnu::always_inline]] bool write_looks(int row, Unshown unshown);
    int blank_tail_start(const Shown* row, int from) const;
    bool erasing_pays(Unshown unshown_from_here) const;
    void erase_rest_of_row(int row, int column, const Shown& blank);
    bool joins_run(Style& run, const Style& next) const;
    // Where the run that starts at `column` ends, in the SGR colour modes, where cells may join
    // a run of another style (palette colours go by put_cells_in): past the cells up to `limit`
    // whose style is its own or joins it. The cells of its own style are counted here; the
    // joining, which may change the run's style, goes on in a copy of it, so that `style` can
    // stay in a register.
    int run_end(const Shown* wanted, int column, int limit, Style& style) const {
        int end = column + 1;
        while (end <= limit && wanted[end - 1].style == style) {
            ++end;
        }
        if (end <= limit) {
            Style joined = style;
            end = joined_run_end(wanted, end, limit, joined);
            style = joined;
        }
        return end;
    }
    int joined_run_end(const Shown* wanted, int end, int limit, Style& style) const;
    // The glyphs of `count` cells, which the terminal shows from then on: where every glyph is
    // kept in place, eight bytes moved for each through a pointer of our own. A run of one
    // cell, as most are in a picture of many colours, is one move. (In palette colours the
    // runs go by put_cells_in.)
    void put_run(const Shown* wanted, Shown* shown, std::size_t count) {
        if (count == 1 && short_glyphs_) {
            const GlyphBytes& glyph = glyph_bytes_[wanted->glyph];
            bytes_.append_first(glyph.bytes, glyph.length);
            *shown = *wanted;
            return;
        }
        if (!short_glyphs_) {
            for (std::size_t at = 0; at < count; ++at) {
                put_glyph(wanted[at]);
                shown[at] = wanted[at];
            }
            return;
        }
        char* out = bytes_.room(count * GlyphBytes{}.bytes.size());
        for (std::size_t at = 0; at < count; ++at) {
            const GlyphBytes& glyph = glyph_bytes_[wanted[at].glyph];
            std::memcpy(out, glyph.bytes.data(), glyph.bytes.size());
            out += glyph.length;
            shown[at] = wanted[at];
        }
        bytes_.keep_up_to(out);
    }
    // The cells from `column` on, up to `last`, that are in `style`, the terminal's now: their
    // glyphs go out, found and sent in one pass, and they show from then on. Where they end.
    int put_cells_in(Style style, const Shown* wanted, Shown* shown, int column, int last) {
        int at = column;
        if (!short_glyphs_) {
            do {
                put_glyph(wanted[at - 1]);
                shown[at - 1] = wanted[at - 1];
                ++at;
            } while (at <= last && wanted[at - 1].style == style);
            return at;
        }
        char* out =
            bytes_.room(static_cast<std::size_t>(last - column + 1) * GlyphBytes{}.bytes.size());
        do {
            const Shown& cell = wanted[at - 1];
            const GlyphBytes& glyph = glyph_bytes_[cell.glyph];
            std::memcpy(out, glyph.bytes.data(), glyph.bytes.size());
            out += glyph.length;
            shown[at - 1] = cell;
            ++at;
        } while (at <= last && wanted[at - 1].style == style);
        bytes_.keep_up_to(out);
        return at;
    }
    bool write_last_cell(const Shown& last, const Shown& before_last);
    bool can_insert() const;
    void put_glyph(const Shown& cell) {
        const GlyphBytes& glyph = glyph_bytes_[cell.glyph];
        if (glyph.length != 0) {
            bytes_.append_first(glyph.bytes, glyph.length);
        } else {
            bytes_.append(glyphs_[cell.glyph].bytes);
        }
    }
    // The cursor to `target`, by the shortest way the terminal has.
    void reach(Position target) {
        if (cursor_ == target) {
            return;
        }
        if (cursor_.row == target.row && cursor_.column < target.column) {
            move_right(target);
        } else {
            move_otherwise(target);
        }
        cursor_ = target;
    }
    void move_right(Position target);
    // The cursor one cell short of `column` on `row`: that cell is sent again where move_right
    // would choose so (it shows in the terminal's attributes and its bytes are fewer than any
    // motion's), without the call, as between most runs of a picture or a row of figures.
    // False, with nothing sent, where move_right is to decide.
    bool step_over_one(int row, int column, const Shown* shown) {
        if (cursor_.row != row || cursor_.column != column - 1 || !short_glyphs_) {
            return false;
        }
        const Shown& between = shown[column - 2];
        const GlyphBytes& glyph = glyph_bytes_[between.glyph];
        // 0 for a motion to the cell not spelled yet, or too long to keep: move_right's case.
        const std::size_t whole = sequences_.to_cell_length[cell_index({row, column})];
        const std::size_t along =
            std::min(sequences_.right_length[1],
                     sequences_.to_column_length[static_cast<std::size_t>(column)]);
        if (whole == 0 || glyph.length >= std::min(whole, along + 1) ||
            !fits_current_style()(between)) {
            return false;
        }
        bytes_.append_first(glyph.bytes, glyph.length);
        cursor_ = Position{row, column};
        return true;
    }
    // The length of each motion along the row that move_right chooses among, no_motion where
    // the terminal lacks it: worked out once, so that choosing compares numbers alone.
    static constexpr std::size_t no_motion = 0xffff;
    static std::size_t length_or_none(const std::string& motion) {
        return motion.empty() ? no_motion : std::min(motion.size(), no_motion - 1);
    }
    void move_otherwise(Position target);
    void leave_attributes_for_motion();
    bool rewrite_to(int column, std::size_t limit);
    bool rewrite_long_glyphs(const Shown* cells, std::size_t count, std::size_t limit);
    static std::size_t cell_index(Position position);
    void spell_out_sequences();
    void work_out_styles();
    // The terminal's attributes to those of `wanted`; a blank keeps the foreground it finds.
    void change_style(const Style& wanted) {
        Style target = wanted;
        if (target.foreground == any_colour) {
            target.foreground = current_.foreground;
            target.set(Style::bold, current_.has(Style::bold));
        }
        if (target == current_) {
            return;
        }
        // Most changes are of colours alone, which need neither a reset nor an attribute: the
        // foreground, the background or both.
        if (target.foreground >= 0 && target.background >= 0 &&
            target.attributes == current_.attributes) {
            // The choice put_colours makes, written out here: through put_colours an Up or
            // Down cost about 1,600 instructions more (bench/counts).
            put_colour_sequence(
                target.foreground == current_.foreground   ? background_sequence(target.background)
                : target.background == current_.background ? foreground_sequence(target.foreground)
                                                           : colour_pair_sequence(target));
            current_ = target;
        } else {
            set_style(target);
        }
    }
    void set_style(const Style& target);
    // The colours of `target` that the terminal lacks.
    void put_colours(const Style& target) {
        const bool new_foreground =
            target.foreground >= 0 && target.foreground != current_.foreground;
        const bool new_background =
            target.background >= 0 && target.background != current_.background;
        if (new_foreground && new_background) {
            put_colour_sequence(colour_pair_sequence(target));
        } else if (new_foreground) {
            put_colour_sequence(foreground_sequence(target.foreground));
        } else if (new_background) {
            put_colour_sequence(background_sequence(target.background));
        }
    }
    // The colour sequences by one number: the foregrounds, the backgrounds, then the pairs.
    static std::size_t foreground_sequence(int colour) { return static_cast<std::size_t>(colour); }
    static std::size_t background_sequence(int colour) {
        return 16 + static_cast<std::size_t>(colour);
    }
    static std::size_t colour_pair_sequence(const Style& style) {
        return 24 + static_cast<std::size_t>(style.foreground * 8 + style.background);
    }
    static constexpr std::size_t colour_sequences = 24 + 16 * 8;
    // A colour sequence: where it is kept in place, all its block's bytes are moved at once.
    void put_colour_sequence(std::size_t sequence) {
        const ColourBytes& kept = colour_bytes_[sequence];
        if (kept.length != 0) {
            bytes_.append_first(kept.bytes, kept.length);
        } else {
            put_colour_sequence_spelled(sequence);
        }
    }
    void put_colour_sequence_spelled(std::size_t sequence);
    void reset_attributes();
    Shown& shown_at(int row, int column);

    // The motions to a cell and the colours, spelled out when first used: most are never
    // needed. The look-up, done on every motion and colour, is here; the spelling, done once,
    // is not.
    std::string_view to_cell(Position position);
    std::string_view spell_to_cell(Position position);
    enum class Sequence { foreground, background, colour_pair };
    const std::string& spelled(std::vector<std::string>& table, Sequence sequence, int index) {
        std::string& kept = table[static_cast<std::size_t>(index)];
        if (kept.empty()) {
            spell_into(kept, sequence, index);
        }
        return kept;
    }
    void spell_into(std::string& kept, Sequence sequence, int index);
    const std::string& to_row(int row) const {
        return sequences_.to_row[static_cast<std::size_t>(row - 1)];
    }
    const std::string& to_column(int column) const {
        return sequences_.to_column[static_cast<std::size_t>(column - 1)];
    }
    const std::string& right(int count) const {
        return sequences_.right[static_cast<std::size_t>(count)];
    }
    const std::string& foreground(int colour) {
        return spelled(sequences_.foreground, Sequence::foreground, colour);
    }
    const std::string& background(int colour) {
        return spelled(sequences_.background, Sequence::background, colour);
    }
    const std::string& colour_pair(const Style& style) {
        return spelled(sequences_.colour_pair, Sequence::colour_pair,
                       style.foreground * 8 + style.background);
    }

    const std::string& bytes_as_string();

    struct MotionBytes {
        std::array<char, 16> bytes{};
        std::uint8_t length = 0;
    };
    // A motion along the row: where it is kept in place, its block's bytes are moved at once.
    void put_motion(const MotionBytes& kept, const std::string& motion) {
        if (kept.length != 0) {
            bytes_.append_first(kept.bytes, kept.length);
        } else {
            bytes_.append(motion);
        }
    }

    struct Sequences {
        // By cell, row by row; length 0 until first used. Kept in place, as there are 2,000
        // of them; a longer one than fits is spelled out each time, into long_to_cell.
        std::unique_ptr<std::array<char, 15>[]> to_cell;
        std::vector<std::uint8_t> to_cell_length;
        std::string long_to_cell;
        std::vector<std::string> to_row;                               // by row
        std::vector<std::string> to_column;                            // by column
        std::vector<std::string> right;                                // by count, 0 to 80
        std::array<std::size_t, screen_columns + 1> to_column_length;  // by column, 1 to 80
        std::array<std::size_t, screen_columns + 1> right_length;      // by count
        // The same motions kept in place where they fit, so that each goes out as one move of
        // its block: length 0 for one that does not, sent from its string.
        std::array<MotionBytes, screen_columns + 1> to_column_kept;  // by column, 1 to 80
        std::array<MotionBytes, screen_columns + 1> right_kept;      // by count
        std::vector<std::string> foreground;                         // by PC colour
        std::vector<std::string> background;
        std::vector<std::string> colour_pair;  // both at once, by foreground x 8 + background
    };

    TerminalStrings strings_;
    Sequences sequences_;
    std::array<TerminalGlyph, 256> glyphs_;
    // Each glyph's bytes kept in place when there are at most eight of them; 0 bytes here for a
    // longer one, sent from glyphs_.
    struct GlyphBytes {
        std::array<char, 8> bytes{};
        std::uint8_t length = 0;
    };
    std::array<GlyphBytes, 256> glyph_bytes_{};
    // Each colour sequence's bytes kept in place once spelled, where they fit; 0 bytes here for
    // one not spelled yet or longer, sent from the sequences' strings.
    struct ColourBytes {
        std::array<char, 31> bytes{};
        std::uint8_t length = 0;
    };
    std::array<ColourBytes, colour_sequences> colour_bytes_{};
    std::size_t shortest_glyph_ = 1;  // the fewest bytes of any glyph
    bool short_glyphs_ = true;        // every glyph is in glyph_bytes_
    std::array<std::uint8_t, 256> same_look_{};
    std::array<bool, 256> blank_{};
    // The look of a cell by its pair of PC colours (foreground x 8 + background) and the kind
    // of its glyph, with glyph 0: worked out once at the terminal's depth.
    enum class GlyphKind : std::uint8_t { showing, line_drawing, blank };
    static constexpr std::size_t glyph_kinds = 3;
    std::array<std::uint8_t, 256> glyph_kind_{};  // by byte
    std::array<Shown, 16 * 8 * glyph_kinds> looks_{};
    ColourDepth depth_;
    ColourMode colour_mode_;
    // What the terminal's rows need, worked out once: erasing to the end of a row paints its
    // background (or there are no colours), and a glyph in the last cell of the screen scrolls
    // it at once.
    bool erasing_draws_;
    bool last_cell_scrolls_;
    std::vector<Shown> shown_;
    std::vector<Cell> sent_;                    // the screen's cells as last sent
    std::vector<Shown> wanted_;                 // how sent_ looks
    std::array<bool, screen_rows> row_sent_{};  // the row shows sent_ in every cell
    std::optional<std::uint64_t> frame_sent_;   // the screen's frame last sent
    Style current_;                             // the terminal's attributes now
    // Where the cursor is; nowhere, a place off the screen, where that is not known.
    static constexpr Position nowhere{0, 0};
    Position cursor_ = nowhere;
    FrameBytes bytes_;
    std::string handed_over_;
};

}  // namespace trasfo::platform
