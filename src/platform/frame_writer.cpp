#include "platform/internal/frame_writer.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>

namespace trasfo::platform {

using console::cp437_to_unicode;
namespace {

// The ANSI colour of each PC colour: PC 1 is blue, ANSI 1 red.
constexpr std::array<int, 8> ansi_base_colours = {0, 4, 2, 6, 1, 5, 3, 7};

int ansi_colour(int pc_colour) {
    return ansi_base_colours[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8);
}

// A character of the Basic Multilingual Plane, where every code page 437 glyph lies, in UTF-8.
std::string utf8_of(char32_t character) {
    char bytes[3];
    if (character < 0x80) {
        bytes[0] = static_cast<char>(character);
        return {bytes, 1};
    }
    if (character < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (character >> 6));
        bytes[1] = static_cast<char>(0x80 | (character & 0x3F));
        return {bytes, 2};
    }
    bytes[0] = static_cast<char>(0xE0 | (character >> 12));
    bytes[1] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (character & 0x3F));
    return {bytes, 3};
}

}  // namespace

// The bytes that hand the terminal over, kept in a string for whoever sends them.
const std::string& FrameWriter::bytes_as_string() {
    const std::string_view bytes = bytes_.view();
    handed_over_.assign(bytes.data(), bytes.size());
    return handed_over_;
}

std::array<TerminalGlyph, 256> utf8_glyphs() {
    std::array<TerminalGlyph, 256> glyphs;
    for (int byte = 1; byte < 256; ++byte) {
        const auto cp437 = static_cast<std::uint8_t>(byte);
        if (cp437_to_unicode(cp437) >= 0x20) {
            glyphs[cp437].bytes = utf8_of(cp437_to_unicode(cp437));
        }
    }
    return glyphs;
}

FrameWriter::FrameWriter(TerminalStrings strings, const std::array<TerminalGlyph, 256>& glyphs,
                         ColourDepth depth, ColourMode colour_mode)
    : strings_(std::move(strings)),
      glyphs_(glyphs),
      depth_(depth),
      colour_mode_(colour_mode),
      erasing_draws_(!strings_.erase_line.empty() &&
                     (strings_.erases_in_colour || depth == ColourDepth::none)),
      last_cell_scrolls_(strings_.wraps_at_margin && !strings_.wrap_waits),
      shown_(static_cast<std::size_t>(screen_rows * screen_columns)),
      sent_(shown_.size()),
      wanted_(shown_.size()) {
    // The bytes sorted by their look, the lower byte first: each group's first stands for all.
    // A look is packed into one number with its byte in the lowest eight bits: the glyph's
    // bytes, its length and the line-drawing flag above them. A glyph too long to pack has a
    // look of its own.
    std::array<std::uint64_t, 256> by_look;
    std::size_t packed = 0;
    for (std::size_t byte = 0; byte < glyphs_.size(); ++byte) {
        const TerminalGlyph& glyph = glyphs_[byte];
        blank_[byte] = glyph.bytes == " " && !glyph.alternate;
        shortest_glyph_ = std::min(shortest_glyph_, glyph.bytes.size());
        short_glyphs_ = short_glyphs_ && glyph.bytes.size() <= glyph_bytes_[byte].bytes.size();
        if (glyph.bytes.size() <= glyph_bytes_[byte].bytes.size()) {
            std::copy(glyph.bytes.begin(), glyph.bytes.end(), glyph_bytes_[byte].bytes.begin());
            glyph_bytes_[byte].length = static_cast<std::uint8_t>(glyph.bytes.size());
        }
        same_look_[byte] = static_cast<std::uint8_t>(byte);
        if (glyph.bytes.size() > 6) {
            continue;
        }
        std::uint64_t look = (glyph.alternate ? 1u : 0u) | (glyph.bytes.size() << 1);
        for (std::size_t at = 0; at < glyph.bytes.size(); ++at) {
            look |= std::uint64_t{static_cast<unsigned char>(glyph.bytes[at])} << (8 * at + 4);
        }
        by_look[packed++] = look << 8 | byte;
    }
    std::sort(by_look.begin(), by_look.begin() + static_cast<std::ptrdiff_t>(packed));
    for (std::size_t at = 1; at < packed; ++at) {
        if (by_look[at - 1] >> 8 == by_look[at] >> 8) {
            same_look_[by_look[at] & 0xff] = same_look_[by_look[at - 1] & 0xff];
        }
    }
    spell_out_sequences();
    work_out_styles();
    Shown blank;
    look_of(Cell{}, blank);
    std::fill(wanted_.begin(), wanted_.end(), blank);
}

// The motions to a cell and the palette colours are spelled out as they are first needed, their
// tables made here empty; the motions along a row or a column and the SGR colours are spelled
// here.
void FrameWriter::spell_out_sequences() {
    constexpr auto cells = static_cast<std::size_t>(screen_rows * screen_columns);
    sequences_.to_cell = std::make_unique_for_overwrite<std::array<char, 15>[]>(cells);
    sequences_.to_cell_length.assign(cells, 0);
    // The motions along a row or a column are few and asked for on most motions: spelled now,
    // so that choosing among them compares their lengths alone.
    for (int row = 1; row <= screen_rows; ++row) {
        sequences_.to_row.push_back(expand_capability(strings_.move_to_row, row - 1));
    }
    for (int column = 1; column <= screen_columns; ++column) {
        sequences_.to_column.push_back(expand_capability(strings_.move_to_column, column - 1));
    }
    for (int count = 0; count <= screen_columns; ++count) {
        sequences_.right.push_back(expand_capability(strings_.move_right, count));
    }
    sequences_.to_column_length[0] = no_motion;
    const auto keep = [](const std::string& motion, MotionBytes& kept) {
        if (motion.size() <= kept.bytes.size()) {
            std::copy(motion.begin(), motion.end(), kept.bytes.begin());
            kept.length = static_cast<std::uint8_t>(motion.size());
        }
    };
    for (std::size_t at = 0; at <= screen_columns; ++at) {
        sequences_.right_length[at] = length_or_none(sequences_.right[at]);
        keep(sequences_.right[at], sequences_.right_kept[at]);
        if (at > 0) {
            sequences_.to_column_length[at] = length_or_none(sequences_.to_column[at - 1]);
            keep(sequences_.to_column[at - 1], sequences_.to_column_kept[at]);
        }
    }
    sequences_.foreground.resize(16);
    sequences_.background.resize(8);
    sequences_.colour_pair.resize(16 * 8);
    // The SGR colours are longer than a short string holds: spelled now, none while keys come.
    if (colour_mode_ != ColourMode::palette) {
        for (int colour = 0; colour < 16; ++colour) {
            sequences_.foreground[static_cast<std::size_t>(colour)] =
                sgr_foreground(colour_mode_, colour);
        }
        for (int colour = 0; colour < 8; ++colour) {
            sequences_.background[static_cast<std::size_t>(colour)] =
                sgr_background(colour_mode_, colour);
        }
        for (std::int8_t foreground = 0; foreground < 16; ++foreground) {
            for (std::int8_t background = 0; background < 8; ++background) {
                colour_pair(Style{foreground, background});
            }
        }
    }
}

std::string_view FrameWriter::to_cell(Position position) {
    const std::size_t at = cell_index(position);
    const std::uint8_t length = sequences_.to_cell_length[at];
    if (length == 0) {
        return spell_to_cell(position);
    }
    return {sequences_.to_cell[at].data(), length};
}

std::string_view FrameWriter::spell_to_cell(Position position) {
    const std::size_t at = cell_index(position);
    std::array<char, 15>& kept = sequences_.to_cell[at];
    std::string spelled =
        expand_capability(strings_.move_to, position.row - 1, position.column - 1);
    if (spelled.size() > kept.size()) {
        sequences_.long_to_cell = std::move(spelled);
        return sequences_.long_to_cell;
    }
    std::copy(spelled.begin(), spelled.end(), kept.begin());
    sequences_.to_cell_length[at] = static_cast<std::uint8_t>(spelled.size());
    return {kept.data(), spelled.size()};
}

// A sequence of a table spelled out, by its place there; every one the terminal has is at least
// one byte long.
void FrameWriter::spell_into(std::string& kept, Sequence sequence, int index) {
    const auto palette_colour = [&] {
        return strings_.pc_colour_numbers ? index : ansi_colour(index);
    };
    switch (sequence) {
        case Sequence::foreground:
            kept = colour_mode_ != ColourMode::palette
                       ? sgr_foreground(colour_mode_, index)
                       : expand_capability(strings_.foreground, palette_colour());
            break;
        case Sequence::background:
            kept = colour_mode_ != ColourMode::palette
                       ? sgr_background(colour_mode_, index)
                       : expand_capability(strings_.background, palette_colour());
            break;
        case Sequence::colour_pair: {
            // Where both colours go in one SGR, "ESC [ fg ; bg m"; else one after the other.
            const std::string& fore = foreground(index / 8);
            const std::string& back = background(index % 8);
            kept = colour_mode_ != ColourMode::palette
                       ? fore.substr(0, fore.size() - 1) + ';' + back.substr(2)
                       : fore + back;
            break;
        }
    }
}

// A colour sequence not kept in place yet: spelled, kept where it fits, and sent.
void FrameWriter::put_colour_sequence_spelled(std::size_t sequence) {
    const int index = static_cast<int>(sequence);
    const std::string& bytes =
        sequence < 16   ? foreground(index)
        : sequence < 24 ? background(index - 16)
                        : spelled(sequences_.colour_pair, Sequence::colour_pair, index - 24);
    ColourBytes& kept = colour_bytes_[sequence];
    if (bytes.size() <= kept.bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), kept.bytes.begin());
        kept.length = static_cast<std::uint8_t>(bytes.size());
    }
    bytes_.append(bytes);
}

void FrameWriter::forget_contents() {
    std::fill(shown_.begin(), shown_.end(), Shown{});
    row_sent_.fill(false);
    current_ = Style{};
    cursor_ = nowhere;
}

const std::string& FrameWriter::hand_over() {
    bytes_.clear();
    if (current_.foreground >= 0 || current_.background >= 0) {
        bytes_.append(strings_.colours_off);
    }
    if (current_ != Style{}) {
        reset_attributes();
    }
    return bytes_as_string();
}

std::string_view FrameWriter::write(const Screen& screen) {
    bytes_.clear();
    // The frame right after the one last sent says which cells changed; any other is compared
    // with what was sent, cell by cell.
    const bool changes_known = frame_sent_ && screen.frame() == *frame_sent_ + 1;
    frame_sent_ = screen.frame();
    for (int row = clear_to_blank(screen, changes_known) ? screen_rows + 1 : 1; row <= screen_rows;
         ++row) {
        const ColumnSet columns = changes_known && row_sent_[static_cast<std::size_t>(row - 1)]
                                      ? screen.changed_columns(row)
                                      : ColumnSet::all();
        if (!columns.empty()) {
            write_row(screen, row, columns);
        }
    }
    if (screen.cursor_visible()) {
        reach({screen.cursor_row(), std::min(screen.cursor_column(), screen_columns)});
    }
    return bytes_.view();
}

// The styles of the colour pairs at the terminal's depth, worked out once.
void FrameWriter::work_out_styles() {
    for (std::int8_t foreground = 0; foreground < 16; ++foreground) {
        for (std::int8_t background = 0; background < 8; ++background) {
            Style style;
            switch (depth_) {
                case ColourDepth::sixteen:
                    style.foreground = foreground;
                    style.background = background;
                    break;
                case ColourDepth::eight:
                    style.foreground = static_cast<std::int8_t>(foreground & 7);
                    style.set(Style::bold, (foreground & 8) != 0);
                    style.background = background;
                    break;
                case ColourDepth::none:
                    style.set(Style::bold, (foreground & 8) != 0);
                    style.set(Style::reverse, background != 0);
                    break;
            }
            const auto pair = static_cast<std::size_t>(foreground * 8 + background);
            const auto look = [&](GlyphKind kind) -> Shown& {
                Shown& shown = looks_[pair * glyph_kinds + static_cast<std::size_t>(kind)];
                shown.known = true;
                return shown;
            };
            look(GlyphKind::showing).style = style;
            look(GlyphKind::line_drawing).style = style;
            look(GlyphKind::line_drawing).style.set(Style::alternate, true);
            if (!style.has(Style::reverse)) {
                style.foreground = any_colour;
                style.set(Style::bold, false);
            }
            look(GlyphKind::blank).style = style;
        }
    }
    for (std::size_t byte = 0; byte < glyphs_.size(); ++byte) {
        const std::uint8_t glyph = same_look_[byte];
        const GlyphKind kind = blank_[glyph]              ? GlyphKind::blank
                               : glyphs_[glyph].alternate ? GlyphKind::line_drawing
                                                          : GlyphKind::showing;
        glyph_kind_[byte] = static_cast<std::uint8_t>(kind);
    }
}

std::size_t FrameWriter::cell_index(Position position) {
    return static_cast<std::size_t>((position.row - 1) * screen_columns + position.column - 1);
}

FrameWriter::Shown& FrameWriter::shown_at(int row, int column) {
    return shown_[cell_index({row, column})];
}

// A screen changed all over into one blank in black, as a clear leaves it, goes out as the
// terminal's own clear where that paints the background; what lies beyond the 80 x 25 cells is
// black too. True when it went so.
bool FrameWriter::clear_to_blank(const Screen& screen, bool changes_known) {
    if (strings_.clear_all.empty() || !(strings_.erases_in_colour || depth_ == ColourDepth::none)) {
        return false;
    }
    for (int row = 1; changes_known && row <= screen_rows; ++row) {
        const ColumnSet changed = screen.changed_columns(row);
        if (changed.first() != 1 || changed.last() != screen_columns) {
            return false;  // a frame of a few changes, as most are: not a clear
        }
    }
    const Cell blank_cell = screen.cell(1, 1);
    Shown blank;
    look_of(blank_cell, blank);
    if (!blank_[blank.glyph] || blank.style.has(Style::reverse) ||
        blank.style.has(Style::alternate) || blank_cell.colours.background != 0) {
        return false;
    }
    for (int row = 1; row <= screen_rows; ++row) {
        const auto cells = screen.row(row);
        if (std::any_of(cells.begin(), cells.end(),
                        [&](const Cell& cell) { return cell != blank_cell; })) {
            return false;
        }
    }
    const bool shown_already =
        !changes_known &&
        std::all_of(row_sent_.begin(), row_sent_.end(), [](bool sent) { return sent; }) &&
        std::all_of(sent_.begin(), sent_.end(),
                    [&](const Cell& cell) { return cell == blank_cell; });
    if (shown_already) {
        return true;
    }
    change_style(blank.style);
    bytes_.append(strings_.clear_all);
    cursor_ = Position{1, 1};
    std::fill(shown_.begin(), shown_.end(), blank);
    std::fill(sent_.begin(), sent_.end(), blank_cell);
    std::fill(wanted_.begin(), wanted_.end(), blank);
    row_sent_.fill(true);
    return true;
}

// The cells among `columns` that differ from what was sent are taken, and those of them that
// the terminal does not show yet go out. Where row_sent_ says that the row shows what was sent,
// no other cell can need writing; otherwise every cell of the row is looked at.
void FrameWriter::write_row(const Screen& screen, int row, ColumnSet columns) {
    const auto index = static_cast<std::size_t>(row - 1);
    const std::size_t start = cell_index({row, 1});
    RowCells cells{screen.row(row).data(), &sent_[start], &wanted_[start], &shown_[start]};
    const Unshown unshown = row_sent_[index] && columns != ColumnSet::all()
                                ? unshown_among(cells, columns)
                                : unshown_in_row(cells);
    row_sent_[index] = unshown.empty() || write_looks(row, unshown);
}

// The cells of `columns` that the terminal does not show as they are now. Inline, as
// blank_tail_start and rewrite_to below: each has one caller, which the compiler then builds
// without a call.
inline FrameWriter::Unshown FrameWriter::unshown_among(const RowCells& cells,
                                                       ColumnSet columns) const {
    // Each word is built in a register of its own: a word chosen by index would be built in
    // memory.
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    columns.for_each([&](int column) {
        const auto at = static_cast<std::size_t>(column - 1);
        const std::uint64_t unshown = take(cells, at);
        if (at < 64) {
            low |= unshown << at;
        } else {
            high |= unshown << (at - 64);
        }
    });
    return {low, high};
}

// Every cell of the row that the terminal does not show as it is now: the row is not known to
// show what was sent, or every column changed, as when a screen is drawn anew.
FrameWriter::Unshown FrameWriter::unshown_in_row(const RowCells& cells) const {
    std::uint64_t low = 0;
    for (std::size_t at = 0; at < 64; ++at) {
        low |= std::uint64_t{take(cells, at)} << at;
    }
    std::uint64_t high = 0;
    for (std::size_t at = 64; at < screen_columns; ++at) {
        high |= std::uint64_t{take(cells, at)} << (at - 64);
    }
    return {low, high};
}

// The cells of `unshown`, the only ones of the row that do not show what they should, go out.
// True when every cell of the row shows what it should afterwards.
inline bool FrameWriter::write_looks(int row, Unshown unshown) {
    const Shown* const wanted = &wanted_[cell_index({row, 1})];
    Shown* const shown = &shown_[cell_index({row, 1})];
    const int blank_tail = blank_tail_start(wanted, unshown.first());
    const bool scrolling_corner = row == screen_rows && last_cell_scrolls_;
    while (!unshown.empty()) {
        const int column = unshown.first();
        const Shown& cell = wanted[column - 1];
        if (column >= blank_tail && erasing_pays(unshown)) {
            erase_rest_of_row(row, column, cell);
            return true;
        }
        if (scrolling_corner && column == screen_columns) {
            return write_last_cell(cell, wanted[screen_columns - 2]);
        }
        // The cells after it that need writing go with it, up to where the row's blank tail or
        // its scrolling corner asks for a decision of its own. Erasing cannot pay further on
        // where it did not pay here, since fewer cells are left to write.
        int last = column < blank_tail ? blank_tail - 1 : screen_columns;
        if (scrolling_corner) {
            last = std::min(last, screen_columns - 1);
        }
        last = std::min(last, column + unshown.run_from(column) - 1);
        if (!step_over_one(row, column, shown)) {
            reach({row, column});
        }
        for (int at = column; at <= last;) {  // a run of one style after another
            Style style = wanted[at - 1].style;
            if (colour_mode_ == ColourMode::palette) {
                change_style(style);
                at = put_cells_in(style, wanted, shown, at, last);
                continue;
            }
            const int end = run_end(wanted, at, last, style);
            change_style(style);
            put_run(&wanted[at - 1], &shown[at - 1], static_cast<std::size_t>(end - at));
            at = end;
        }
        if (last < screen_columns) {
            cursor_ = Position{row, last + 1};
        } else {
            cursor_ = nowhere;  // the cursor waits at the margin or has wrapped, by terminal
        }
        unshown = unshown.from(last + 1);
    }
    return true;
}

// The first column from which a row is blank in one background to its end, past the row when
// erasing cannot draw it. The search goes no further left than `from`.
inline int FrameWriter::blank_tail_start(const Shown* row, int from) const {
    int start = screen_columns + 1;
    if (!erasing_draws_) {
        return start;
    }
    const Shown& last = row[screen_columns - 1];
    if (!blank_[last.glyph] || last.style.has(Style::reverse)) {
        return start;
    }
    --start;
    while (start > from && row[start - 2].shows(last)) {
        --start;
    }
    return start;
}

// Erasing the rest of the row costs one sequence; writing its changed blanks one byte each.
// The cells from the first of `unshown_from_here` to the row's end are all the blank.
bool FrameWriter::erasing_pays(Unshown unshown_from_here) const {
    return static_cast<std::size_t>(unshown_from_here.size()) > strings_.erase_line.size();
}

void FrameWriter::erase_rest_of_row(int row, int column, const Shown& blank) {
    reach({row, column});
    change_style(blank.style);
    bytes_.append(strings_.erase_line);
    for (int at = column; at <= screen_columns; ++at) {
        shown_at(row, at) = blank;
    }
}

// The run in `style` goes on from `end` past the cells up to `limit` that join it.
int FrameWriter::joined_run_end(const Shown* wanted, int end, int limit, Style& style) const {
    while (end <= limit && joins_run(style, wanted[end - 1].style)) {
        ++end;
    }
    return end;
}

// Where both colours go in one SGR, blanks and the cells after them in the same background
// make one run, in the foreground of those cells: one change instead of a background and then a
// foreground. The run's style takes that foreground; false when `next` cannot join it.
bool FrameWriter::joins_run(Style& run, const Style& next) const {
    if (next == run) {
        return true;
    }
    if (colour_mode_ == ColourMode::palette) {
        return false;
    }
    const auto in_foreground_of = [](Style style, const Style& other) {
        style.foreground = other.foreground;
        style.set(Style::bold, other.has(Style::bold));
        return style;
    };
    if (next.foreground == any_colour) {
        return in_foreground_of(next, run) == run;
    }
    if (run.foreground == any_colour && in_foreground_of(run, next) == next) {
        run = next;
        return true;
    }
    return false;
}

// A character in the last cell of a terminal that wraps at once would scroll the screen: the
// margins go off around it, or it goes in one cell early and is pushed into place by
// inserting the cell before it.
bool FrameWriter::write_last_cell(const Shown& last, const Shown& before_last) {
    constexpr int row = screen_rows;
    constexpr int column = screen_columns;
    if (!strings_.margins_off.empty() && !strings_.margins_on.empty()) {
        reach({row, column});
        change_style(last.style);
        bytes_.append(strings_.margins_off);
        put_glyph(last);
        bytes_.append(strings_.margins_on);
    } else if (can_insert()) {
        reach({row, column - 1});
        change_style(last.style);
        put_glyph(last);
        cursor_ = Position{row, column};
        reach({row, column - 1});
        change_style(before_last.style);
        if (!strings_.insert_characters.empty()) {
            bytes_.append(expand_capability(strings_.insert_characters, 1));
            put_glyph(before_last);
        } else if (!strings_.insert_one.empty()) {
            bytes_.append(strings_.insert_one);
            put_glyph(before_last);
        } else {
            bytes_.append(strings_.insert_on);
            put_glyph(before_last);
            bytes_.append(strings_.insert_off);
        }
        shown_at(row, column - 1) = before_last;
    } else {
        return false;  // the cell stays as it is
    }
    shown_at(row, column) = last;
    cursor_ = nowhere;
    return true;
}

bool FrameWriter::can_insert() const {
    return !strings_.insert_characters.empty() || !strings_.insert_one.empty() ||
           (!strings_.insert_on.empty() && !strings_.insert_off.empty());
}

// The cells from the cursor to `column` sent again as the terminal shows them, where none of
// them needs an attribute change and their bytes come to fewer than `limit`; false, with
// nothing sent, otherwise. The glyphs go into the room at the end of the bytes as they are
// tried, and are kept only where the rewrite wins.
inline bool FrameWriter::rewrite_to(int column, std::size_t limit) {
    const Shown* const cells = &shown_[cell_index(cursor_)];
    const auto count = static_cast<std::size_t>(column - cursor_.column);
    if (!short_glyphs_) {
        return rewrite_long_glyphs(cells, count, limit);
    }
    const Fits fits = fits_current_style();
    char* const start = bytes_.room(count * GlyphBytes{}.bytes.size());
    char* out = start;
    for (std::size_t at = 0; at < count; ++at) {
        if (!fits(cells[at])) {
            return false;
        }
        const GlyphBytes& glyph = glyph_bytes_[cells[at].glyph];
        std::memcpy(out, glyph.bytes.data(), glyph.bytes.size());
        out += glyph.length;
    }
    if (static_cast<std::size_t>(out - start) >= limit) {
        return false;
    }
    bytes_.keep_up_to(out);
    return true;
}

// The same where some glyph is longer than glyph_bytes_ holds.
bool FrameWriter::rewrite_long_glyphs(const Shown* cells, std::size_t count, std::size_t limit) {
    const Fits fits = fits_current_style();
    const std::size_t start = bytes_.size();
    for (std::size_t at = 0; at < count; ++at) {
        if (!fits(cells[at])) {
            bytes_.cut_to(start);
            return false;
        }
        put_glyph(cells[at]);
    }
    if (bytes_.size() - start >= limit) {
        bytes_.cut_to(start);
        return false;
    }
    return true;
}

// Rightwards along the row: the shortest of the motions, or the cells between sent again where
// that is shorter than the whole motion and no longer than the others. The rewrite is tried
// only where its fewest bytes could win, and goes out as it is tried. Of the two motions along
// the row, the count wins a tie.
void FrameWriter::move_right(Position target) {
    const auto distance = static_cast<std::size_t>(target.column - cursor_.column);
    const std::size_t by_count = sequences_.right_length[distance];
    const std::size_t by_column =
        sequences_.to_column_length[static_cast<std::size_t>(target.column)];
    const std::size_t along = std::min(by_count, by_column);
    const std::string_view whole_motion = to_cell(target);
    // Every cell between takes shortest_glyph_ bytes at least.
    const std::size_t limit = std::min(whole_motion.size(), along + 1);
    if (distance * shortest_glyph_ < limit && rewrite_to(target.column, limit)) {
        return;
    }
    leave_attributes_for_motion();
    if (along >= whole_motion.size()) {
        bytes_.append(whole_motion);
    } else if (by_count <= by_column) {
        put_motion(sequences_.right_kept[distance], right(static_cast<int>(distance)));
    } else {
        put_motion(sequences_.to_column_kept[static_cast<std::size_t>(target.column)],
                   to_column(target.column));
    }
}

// Leftwards along the row, along a column or elsewhere: the shortest of the motions, steps to
// the left winning where they are shorter than the whole motion and no longer than the others.
void FrameWriter::move_otherwise(Position target) {
    const std::string_view whole_motion = to_cell(target);
    std::string_view best = whole_motion;
    const auto consider = [&](std::string_view candidate) {
        if (!candidate.empty() && candidate.size() < best.size()) {
            best = candidate;
        }
    };
    std::size_t steps_left = 0;
    if (cursor_.row == target.row) {
        steps_left = static_cast<std::size_t>(cursor_.column - target.column);
        if (target.column == 1) {
            consider(strings_.line_start);
        }
        consider(to_column(target.column));
    } else if (cursor_.column == target.column) {
        consider(to_row(target.row));
    }
    leave_attributes_for_motion();
    const std::size_t steps_length = steps_left * strings_.move_left_one.size();
    if (steps_length > 0 && steps_length < whole_motion.size() && steps_length <= best.size()) {
        for (std::size_t step = 0; step < steps_left; ++step) {
            bytes_.append(strings_.move_left_one);
        }
    } else {
        bytes_.append(best);
    }
}

// A terminal that cannot move the cursor with attributes set may smear them along the way.
void FrameWriter::leave_attributes_for_motion() {
    if (!strings_.moves_with_attributes && current_ != Style{}) {
        reset_attributes();
    }
}

void FrameWriter::set_style(const Style& target) {
    // Single attributes cannot be turned off: all go off, and what is wanted comes back.
    const auto turns_on = [&](Style::Attribute attribute) {
        return target.has(attribute) && !current_.has(attribute);
    };
    const auto turns_off = [&](Style::Attribute attribute) {
        return current_.has(attribute) && !target.has(attribute);
    };
    if (turns_off(Style::bold) || turns_off(Style::reverse) ||
        (current_.foreground >= 0 && target.foreground < 0) ||
        (current_.background >= 0 && target.background < 0)) {
        reset_attributes();
    }
    if (turns_on(Style::bold)) {
        bytes_.append(strings_.bold);
    }
    if (turns_on(Style::reverse)) {
        bytes_.append(strings_.reverse);
    }
    put_colours(target);
    if (target.has(Style::alternate) != current_.has(Style::alternate)) {
        bytes_.append(target.has(Style::alternate) ? strings_.alternate_on
                                                   : strings_.alternate_off);
    }
    current_ = target;
}

void FrameWriter::reset_attributes() {
    if (current_.has(Style::alternate)) {
        bytes_.append(strings_.alternate_off);
    }
    bytes_.append(strings_.attributes_off);
    current_ = Style{};
}

}  // namespace trasfo::platform
