// The workshop screen: the core on top, the windings in winding order, the totals, and the
// window's cross-section on the right, in the form's colours. The frame is drawn once; a key
// writes again only the figures and texts that changed.
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <variant>

#include "form/form.h"
#include "workshop/cell_text.h"
#include "workshop/verdict.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using namespace console::colour;

constexpr std::string_view title =
    "  Officina: nucleo e avvolgimenti                              ";

constexpr std::string_view top_row =
    "╔═══ NUCLEO ═══════════════════════════════════════════════════════╤═══════════╗";
constexpr std::string_view plain_row =
    "║                                                                  │           ║";
constexpr std::string_view windings_row =
    "╟▀▀▀ AVVOLGIMENTI, DAL NUCLEO IN FUORI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│           ║";
constexpr std::string_view totals_row =
    "╟▀▀▀ TOTALI; FILO DA COMPRARE, METRI CON I CAPI E GRAMMI ▀▀▀▀▀▀▀▀▀▀│           ║";
constexpr std::string_view bottom_row =
    "╚══════════════════════════════════════════════════════════════════╧═══════════╝";
constexpr std::string_view heading =
    " Avv.    Volt Spire  Filo Str Spess Metri  Ohm20 Ohm70 V car  Diff";
constexpr std::string_view legend =
    "F2=modulo│Frecce Pag +-│G│Home│Invio│Canc│N│F=foglio│P=prese│C│R=rad│E│T=spire";
// The second row of AT 4+5: its outer half, from the centre tap to the finish.
constexpr std::string_view outer_half_name = "  2ª ½";
constexpr std::string_view more_rows_text = " ... e altre righe: sono sul foglio (F)";

// The bands named under the picture, from the tongue outwards.
constexpr std::array<Band::Kind, 4> legend_bands = {Band::wall, Band::insulation, Band::screen,
                                                    Band::allowance};

constexpr std::string_view more_watts_text = "Watt in più impostati a ";
constexpr std::string_view too_small_text =
    "Nucleo più piccolo di quanto chiede il progetto: watt in più a 0";
constexpr std::string_view no_section_text =
    "Sezione non calcolabile (----): watt in più lasciati come sono";
constexpr std::string_view sheet_written_text = "Foglio scritto: ";
constexpr std::string_view watts_back_text = "Watt in più rimessi com'erano: ";
constexpr std::string_view no_tap_set_text = "Nessuna serie di prese contiene i ";
constexpr std::string_view taps_dropped_text = "Le prese non contengono più i ";
constexpr std::string_view primary_volts_text = " V del primario";
constexpr std::string_view heater_dropped_text =
    "Il BT della raddrizzatrice non è più in uso: R a nessuno";
constexpr std::string_view join_dropped_text =
    "AT 4 e AT 5 non sono più uguali: avvolti di nuovo separati";

struct RefusalText {
    JoinRefusal refusal;
    std::string_view text;
};
constexpr std::array<RefusalText, 4> refusal_texts = {{
    {JoinRefusal::not_both_in_use, "AT 4+5: servono AT 4 e AT 5 entrambi in uso"},
    {JoinRefusal::voltages_differ, "AT 4+5: AT 4 e AT 5 hanno tensioni diverse"},
    {JoinRefusal::currents_differ, "AT 4+5: AT 4 e AT 5 hanno correnti diverse"},
    {JoinRefusal::densities_differ, "AT 4+5: AT 4 e AT 5 hanno densità diverse"},
}};

constexpr int frame_first_row = 2;
constexpr int core_row = 3;
constexpr int heading_row = 7;
constexpr int first_winding_row = 8;
constexpr int last_winding_row = 16;
constexpr int totals_first_row = 18;
constexpr int bottom_row_number = 24;
constexpr int message_row = 23;
constexpr std::size_t message_room = 64;  // columns 3 to 66
constexpr int legend_row = 25;
constexpr int picture_top = 3, picture_left = 69, picture_rows = 16, picture_columns = 11;
// The rows of figures end at the frame's inner edge, left of the picture.
constexpr int text_last_column = 67;
constexpr int message_last_column = 2 + static_cast<int>(message_room);

// What a row of figures is filled with after its last piece.
constexpr std::string_view blanks =
    "                                                                                ";
static_assert(blanks.size() == console::screen_columns);

// The template in code page 437, converted once.
struct Template {
    std::string title;
    std::array<std::string, 23> frame;
    std::string legend, heading, outer_half, more_rows;
    std::string more_watts, too_small, no_section, sheet_written, watts_back, core_smaller;
    std::string no_lamination;
    std::string no_tap_set, taps_dropped, primary_volts, join_dropped, heater_dropped;
    std::array<std::string, refusal_texts.size()> refusals;
};

const Template& screen_template() {
    static const Template converted = [] {
        Template t;
        const auto cp437 = [](std::string_view text) { return console::utf8_to_cp437(text); };
        t.title = cp437(title);
        for (std::size_t i = 0; i < t.frame.size(); ++i) {
            const int row = frame_first_row + static_cast<int>(i);
            t.frame[i] = cp437(row == frame_first_row        ? top_row
                               : row == heading_row - 1      ? windings_row
                               : row == totals_first_row - 1 ? totals_row
                               : row == bottom_row_number    ? bottom_row
                                                             : plain_row);
        }
        t.legend = cp437(legend);
        t.heading = cp437(heading);
        t.more_watts = cp437(more_watts_text);
        t.too_small = cp437(too_small_text);
        t.no_section = cp437(no_section_text);
        t.sheet_written = cp437(sheet_written_text);
        t.watts_back = cp437(watts_back_text);
        // These also stand inside other lines; on the outcome row they begin a sentence.
        const auto opening_a_sentence = [&cp437](std::string_view text) {
            std::string text_cp437 = cp437(text);
            text_cp437[0] = static_cast<char>(text_cp437[0] - 'a' + 'A');
            return text_cp437;
        };
        t.core_smaller = opening_a_sentence(core_smaller_text);
        t.no_lamination = opening_a_sentence(no_lamination_text);
        t.outer_half = cp437(outer_half_name);
        t.more_rows = cp437(more_rows_text);
        t.no_tap_set = cp437(no_tap_set_text);
        t.taps_dropped = cp437(taps_dropped_text);
        t.primary_volts = cp437(primary_volts_text);
        t.join_dropped = cp437(join_dropped_text);
        t.heater_dropped = cp437(heater_dropped_text);
        for (std::size_t i = 0; i < refusal_texts.size(); ++i) {
            t.refusals[i] = cp437(refusal_texts[i].text);
        }
        return t;
    }();
    return converted;
}

constexpr int warning_colour = light_red;

// Where the pieces of a drawing go, and what the screen already shows of them.
struct Pen {
    console::Console& console;
    DrawnPieces& pieces;
};

using Piece = DrawnPieces::Piece;
using PieceKind = DrawnPieces::Kind;

// A figure's number alone, where the screen shows its format's texts around it in its colour:
// what most keys write. The cursor and the colours are left as they are: the drawing sets them
// when it ends. Kept out of line: inlined where each piece is laid, it swells every row's code
// (about 5,000 instructions more a key, measured).
[[gnu::noinline]] void draw_number(console::Screen& screen, int row, const Piece& piece) noexcept {
    const auto& format = *static_cast<const FieldFormat*>(piece.source);
    put_figure(format, screen, row, piece.column + static_cast<int>(format.before.size()),
               {piece.foreground, black}, std::bit_cast<float>(piece.value));
}

// A figure in its format's cell, with the texts around it, in the piece's colours.
void draw_figure(console::Console& console, int row, const Piece& piece) noexcept {
    const auto& format = *static_cast<const FieldFormat*>(piece.source);
    console::Screen& screen = console.screen();
    console.move_cursor(row, piece.column);
    screen.put_characters_in_row(format.before);
    draw_number(screen, row, piece);
    console.move_cursor(
        row, piece.column + static_cast<int>(format.before.size()) + format.field.width());
    screen.put_characters_in_row(format.after);
}

// One piece on the screen, from what it holds alone.
void draw_piece(console::Console& console, int row, const Piece& piece) noexcept {
    console.set_colours(piece.foreground, black);
    if (piece.kind == PieceKind::figure) {
        draw_figure(console, row, piece);
        return;
    }
    console.move_cursor(row, piece.column);
    console::Screen& screen = console.screen();
    const auto* const text = static_cast<const char*>(piece.source);
    if (piece.kind == PieceKind::text_field) {
        // A text in a text field, cut to its width or blank after it.
        const std::string_view cut(text, std::min<std::size_t>(piece.value, piece.width));
        screen.put_characters_in_row(cut);
        screen.put_characters_in_row(blanks.substr(0, piece.width - cut.size()));
    } else {
        screen.put_characters_in_row({text, piece.width});
    }
}

// Whether the screen shows a piece as the last drawing left it but for its figure's value: the
// same format at the same place, in the same colour.
bool only_the_figure_differs(const Piece& shown, const Piece& piece) {
    return piece.kind == PieceKind::figure && shown.kind == PieceKind::figure &&
           shown.source == piece.source && shown.column == piece.column &&
           shown.foreground == piece.foreground;
}

// A row's room: from column 2 to its last column, over what the frame shows there.
struct RowRoom {
    int last_column;
    std::string_view frame;  // the frame's characters from column 2
};
constexpr RowRoom inner_room{text_last_column, blanks};

// Labels in the frame's green, figures in the calculation's cyan, laid left to right, each
// written at once unless the last drawing laid the same piece at the same place in the row's
// order: the screen shows it then. The row ends at its room's last column, the frame put back
// after its last piece, so that nothing of a longer row drawn before stays; nothing goes past
// that column.
class RowWriter {
  public:
    RowWriter(Pen pen, int row, int column = 2, RowRoom room = inner_room)
        : console_(pen.console),
          kept_(pen.pieces.lay_row(row)),
          shown_(kept_.count),
          row_(row),
          column_(column),
          room_(room) {}
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    ~RowWriter() {
        if (column_ <= room_.last_column) {
            label(room_.frame.substr(static_cast<std::size_t>(column_ - 2),
                                     static_cast<std::size_t>(room_.last_column + 1 - column_)));
        }
        kept_.count = laid_;
    }

    RowWriter& label(std::string_view text) { return this->text(text, green); }
    RowWriter& text(std::string_view cp437_text, int foreground) {
        return add_text(cp437_text, foreground, PieceKind::text);
    }
    // A text whose characters can change where it stands, such as a file's name.
    RowWriter& fresh_text(std::string_view cp437_text, int foreground) {
        return add_text(cp437_text, foreground, PieceKind::fresh_text);
    }
    // A number always fills its field's width and no more: too wide, it loses decimals, then
    // shows the overflow mark (the sheet gives it in full).
    RowWriter& figure(const FieldFormat& format, float value, int foreground = cyan) {
        add(&format, std::bit_cast<std::uint32_t>(value), format.width, foreground,
            PieceKind::figure);
        return *this;
    }
    // A text in a text field, cut to its width or blank after it.
    RowWriter& figure(const FieldFormat& format, std::string_view text, int foreground = cyan) {
        add(text.data(), static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), 255)),
            format.width, foreground, PieceKind::text_field);
        return *this;
    }

  private:
    RowWriter& add_text(std::string_view cp437_text, int foreground, PieceKind kind) {
        if (!cp437_text.empty()) {
            add(cp437_text.data(), 0, static_cast<int>(cp437_text.size()), foreground, kind);
        }
        return *this;
    }
    // A piece that fits the room. Each piece laid holds a column of its own at least, so that
    // a row never lays more pieces than it keeps.
    void add(const void* source, std::uint32_t value, int width, int foreground, PieceKind kind) {
        if (width > 0 && column_ + width - 1 <= room_.last_column) {
            lay({source, value, static_cast<std::uint8_t>(column_),
                 static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(foreground), kind});
        }
        column_ += width;
    }
    // Written unless the screen shows it.
    void lay(const Piece& piece) {
        assert(laid_ < DrawnPieces::most_in_a_row);
        Piece& kept = kept_.pieces[laid_++];
        if (laid_ > shown_) {
            draw_piece(console_, row_, piece);
        } else if (piece.kind == PieceKind::fresh_text || kept != piece) {
            if (only_the_figure_differs(kept, piece)) {
                draw_number(console_.screen(), row_, piece);
            } else {
                draw_piece(console_, row_, piece);
            }
        } else {
            return;
        }
        kept = piece;
    }

    console::Console& console_;
    DrawnPieces::Row& kept_;  // the pieces before laid_ are this drawing's, the rest the last's
    std::size_t shown_;       // how many pieces the last drawing kept
    int row_;
    int column_;
    RowRoom room_;
    std::size_t laid_ = 0;
};

// Under the picture, each band that is not a winding by its mark; the windings' marks are in
// their names on the rows beside it.
void draw_picture_legend(console::Console& console) {
    int row = picture_top + picture_rows;
    for (const Band::Kind kind : legend_bands) {
        const BandLook look = look_of(Band{kind});
        draw_band_mark(console.screen(), Band{kind}, row, picture_left);
        console.set_colours(look.colour, black);
        console.move_cursor(row++, picture_left + 1);
        console.screen().put_character(' ');
        console.screen().put_characters(look.name);
    }
}

// The title's row, with the design's name, on the blue of a cleared screen.
void draw_title(console::Console& console, std::string_view design_name) {
    console.set_colours(black, blue);
    console.move_cursor(1, 1);
    console.screen().put_characters(blanks);
    console.set_colours(black, light_grey);
    console.move_cursor(1, 10);
    console.screen().put_characters(screen_template().title);
    console.set_colours(blue, light_grey);
    form::draw_design_name(console, design_name);
}

// The frame covers rows 2 to 24 whole: only the title's row and the legend's stand on the blue
// of a cleared screen.
void draw_frame(console::Console& console, std::string_view design_name) {
    const Template& t = screen_template();
    draw_title(console, design_name);
    console.set_colours(black, blue);
    console.move_cursor(legend_row, 1);
    console.screen().put_characters(blanks);
    console.set_colours(green, black);
    for (std::size_t i = 0; i < t.frame.size(); ++i) {
        console.move_cursor(frame_first_row + static_cast<int>(i), 1);
        console.screen().put_characters(t.frame[i]);
    }
    console.set_colours(black, cyan);
    console.move_cursor(legend_row, 1);
    console.screen().put_characters(t.legend);
    console.set_colours(green, black);
    console.move_cursor(heading_row, 2);
    console.screen().put_characters(t.heading);
    draw_picture_legend(console);
}

// The core's name and dimensions, drawn from those alone.
void draw_core_dimensions(Pen pen, const CoreFigures& c) {
    struct Inputs {
        std::uintptr_t name;  // a name stands where its text stays
        std::uint32_t name_length, tongue, window_width, window_height;  // the floats' bits
    };
    const Inputs inputs = {
        reinterpret_cast<std::uintptr_t>(c.name.data()), static_cast<std::uint32_t>(c.name.size()),
        std::bit_cast<std::uint32_t>(c.tongue_mm), std::bit_cast<std::uint32_t>(c.window_width_mm),
        std::bit_cast<std::uint32_t>(c.window_height_mm)};
    if (pen.pieces.same_inputs(core_row, inputs)) {
        return;
    }
    RowWriter(pen, core_row)
        .label(" Lamierino ")
        .figure(cell<"\\       \\">, c.name, bright_white)
        .label(" colonna ")
        .figure(cell<"##.##">, c.tongue_mm)
        .label(" mm finestra ")
        .figure(cell<"##.##">, c.window_width_mm)
        .label(" x ")
        .figure(cell<"##.##">, c.window_height_mm)
        .label(" mm");
}

void draw_core(Pen pen, const Figures& f, const Settings& settings) {
    const CoreFigures& c = f.core;
    draw_core_dimensions(pen, c);
    const float stack = c.stack_mm > 0 ? static_cast<float>(c.stack_mm) : NAN;
    RowWriter stack_row(pen, core_row + 1);
    stack_row.label(" Pacco ");
    if (!settings.chosen_by_hand && c.needed_stack_mm > longest_stack_mm) {
        stack_row.figure(cell<"\\          \\">, beyond_longest_stack_text, warning_colour)
            .label(" ");
    } else {
        stack_row.figure(cell<"###">, stack, bright_white).label(" mm ");
    }
    stack_row.figure(cell<"\\          \\">, settings.chosen_by_hand ? "a mano" : "automatico")
        .figure(cell<"\\      \\">, c.steel->name, bright_white)
        .label(" da ")
        .figure(cell<"#.##">, static_cast<float>(c.thickness_um) / 1000.0f, bright_white)
        .label(" mm  fattore ")
        .figure(cell<"#.##">, c.stacking_factor, bright_white);
    const float count = c.stack_mm > 0 ? static_cast<float>(c.lamination_count) : NAN;
    RowWriter(pen, core_row + 2)
        .label(" Lamierini ")
        .figure(cell<"####">, count)
        .label(" ferro ")
        .figure(cell<"#####">, c.iron_g)
        .label(" g perdite ")
        .figure(cell<"##.##">, c.iron_loss_w)
        .label(" W sezione ")
        .figure(cell<"##.##">, c.net_section_cm2)
        .label(" cmq");
}

const FieldFormat& ohm_format(float ohm) {
    return ohm < 10     ? cell<" #.###">
           : ohm < 100  ? cell<" ##.##">
           : ohm < 1000 ? cell<" ###.#">
                        : cell<" #####">;
}

// One row of the table. The turns are counted from the winding's start: a section's up to its
// tap, a half of AT 4+5 up to its end; the resistances too, for a section, at 20 degrees C,
// what an ohmmeter reads on the bench, and at 70. The metres are the row's own; the grams are on
// the sheet and in the wire to buy.
struct RowFigures {
    std::string_view name;
    float turns, metres, ohm_cold, ohm, full_load_v, percent;
    bool layers_shown;
};

void draw_row(Pen pen, int row, const Winding& w, const RowFigures& r) {
    RowWriter line(pen, row);
    line.label(" ");
    // A section is named by the voltage of its tap.
    if (w.role == Role::primary_section) {
        line.figure(cell<"P ### ">, w.voltage, look_of(w.role).colour);
    } else {
        line.figure(cell<"\\    \\">, r.name, look_of(w.role).colour);
    }
    line.figure(cell<" ###.#">, w.voltage).figure(cell<" #####">, r.turns);
    if (!w.has_wire) {
        line.label("  nessuna corrente: non si avvolge");
        return;
    }
    const bool laid = w.layers > 0;
    line.figure(cell<" #.###">, w.bare);
    if (r.layers_shown) {
        line.figure(cell<" ###">, laid ? static_cast<float>(w.layers) : NAN)
            .figure(cell<" ##.##">, laid ? static_cast<float>(w.build_um) / 1000.0f : NAN);
    } else {
        line.label("          ");  // the winding's layers stand on its first row
    }
    line.figure(cell<" #####">, r.metres)
        .label(" ")
        .figure(ohm_format(r.ohm_cold), r.ohm_cold)
        .figure(ohm_format(r.ohm), r.ohm);
    if (!std::isnan(r.full_load_v)) {
        // Beyond what the cells hold the figures stand on the sheet.
        const bool shown = std::abs(r.percent) < 100 && r.full_load_v < 1000;
        line.figure(r.full_load_v < 100 ? cell<" ##.##"> : cell<" ###.#">,
                    shown ? r.full_load_v : NAN)
            .figure(std::abs(r.percent) < 10 ? cell<" ##.#"> : cell<" ###">,
                    shown ? r.percent : NAN)
            .label("%");
    }
}

// The rows of a winding: one, or two for AT 4+5.
int draw_winding(Pen pen, int row, const Winding& w) {
    const std::string_view name = look_of(w.role).short_name;
    if (w.role == Role::joined_ht) {
        const Half& inner = w.halves[0];
        const Half& outer = w.halves[1];
        draw_row(pen, row, w,
                 {name, inner.turns, inner.length_m, inner.resistance_cold, inner.resistance_warm,
                  inner.full_load_v, inner.regulation_percent, true});
        if (row + 1 <= last_winding_row) {
            draw_row(pen, row + 1, w,
                     {screen_template().outer_half, w.turns, outer.length_m, outer.resistance_cold,
                      outer.resistance_warm, outer.full_load_v, outer.regulation_percent, false});
        }
        return 2;
    }
    const bool section = w.role == Role::primary_section;
    const bool primary = is_primary(w.role);
    draw_row(pen, row, w,
             {name, section ? w.tap_turns : w.turns, w.length_m,
              section ? w.tap_resistance_cold : w.resistance_cold,
              section ? w.tap_resistance_warm : w.resistance_warm, primary ? NAN : w.full_load_v,
              w.regulation_percent, true});
    return 1;
}

// What a blank row is drawn from.
constexpr std::uint32_t blank_row = 0;

int rows_of(const Winding& w) {
    return w.role == Role::joined_ht ? 2 : 1;
}

void draw_windings(Pen pen, const Figures& f) {
    int rows = 0;
    for (const Winding& w : f.listed()) {
        rows += rows_of(w);
    }
    const int room = last_winding_row - first_winding_row + 1;
    int row = first_winding_row;
    for (const Winding& w : f.listed()) {
        if (rows > room && row + rows_of(w) > last_winding_row) {
            RowWriter(pen, row++).label(screen_template().more_rows);
            break;
        }
        row += draw_winding(pen, row, w);
    }
    // The rows left are blank, from nothing at all.
    for (; row <= last_winding_row; ++row) {
        if (!pen.pieces.same_inputs(row, blank_row)) {
            RowWriter{pen, row};
        }
    }
}

const FieldFormat& amount_format(float amount) {
    return amount < 10000 ? cell<"####.#"> : cell<"######">;
}

void draw_wire_to_buy(Pen pen, const Figures& f) {
    constexpr int slots = 6, per_row = 3;
    const int shown = f.wire_count > slots ? slots - 1 : f.wire_count;
    for (int first = 0; first < slots; first += per_row) {
        RowWriter row(pen, totals_first_row + 2 + first / per_row);
        for (int i = first; i < first + per_row && i < shown; ++i) {
            const WireToBuy& wire = f.wire[static_cast<std::size_t>(i)];
            row.label(" ")
                .figure(cell<"#.###">, wire.bare, bright_white)
                .label(" ")
                .figure(amount_format(wire.metres), wire.metres)
                .label("m ")
                .figure(amount_format(wire.grams), wire.grams)
                .label("g");
        }
        if (shown < f.wire_count && first + per_row == slots) {
            row.label(" altre misure: foglio");
        }
    }
}

int band_colour(FitBand band) {
    switch (band) {
        case FitBand::fits:
            return light_green;
        case FitBand::at_the_limit:
            return yellow;
        case FitBand::does_not_fit:
        case FitBand::unknown:
            break;
    }
    return light_red;
}

// Each secondary's voltage at no load, drawn from the secondaries' roles and voltages alone.
void draw_no_load_voltages(Pen pen, const Figures& f) {
    constexpr int row = totals_first_row + 4;
    struct Secondary {
        std::uint32_t role;
        std::uint32_t volts;  // the float's bits, which are compared as they are
    };
    std::array<Secondary, 5> inputs{};  // AT 4, AT 5 or AT 4+5, BT 1, 2 and 3 at most
    std::size_t count = 0;
    for (const Winding& w : f.listed()) {
        if (!is_primary(w.role) && count < inputs.size()) {
            inputs[count++] = {static_cast<std::uint32_t>(w.role),
                               std::bit_cast<std::uint32_t>(w.no_load_v)};
        }
    }
    if (pen.pieces.same_inputs(row, inputs)) {
        return;
    }
    RowWriter voltages(pen, row);
    voltages.label(" A vuoto:");
    for (const Secondary& secondary : std::span(inputs).first(count)) {
        const RoleLook& look = look_of(static_cast<Role>(secondary.role));
        const auto volts = std::bit_cast<float>(secondary.volts);
        voltages.label(" ")
            .text(look.short_name, look.colour)
            .figure(volts < 100 ? cell<" ##.##"> : cell<" ###.#">, volts);
    }
}

// The verdict's row, drawn from the fit's reading alone.
void draw_fit(Pen pen, const FitReading& fit) {
    if (pen.pieces.same_inputs(totals_first_row, fit)) {
        return;
    }
    const bool known = fit.band != FitBand::unknown;
    const auto hundredths = [&](int value) {
        return known ? static_cast<float>(value) / 100.0f : NAN;
    };
    RowWriter(pen, totals_first_row)
        .label(" Spessore ")
        .figure(cell<"##.##">, hundredths(fit.build_hundredths))
        .label(" su ")
        .figure(cell<"##.##">, hundredths(fit.allowed_hundredths))
        .label(" mm (")
        .figure(cell<"##.##">, hundredths(fit.usable_hundredths))
        .label("/")
        .figure(cell<"#.##">, allowance_factor, green)
        .label(") ")
        .figure(cell<"###.#">, known ? static_cast<float>(fit.fill_tenths) / 10.0f : NAN)
        .label("% ")
        .figure(cell<"\\               \\">, band_text(fit.band), band_colour(fit.band));
}

void draw_totals(Pen pen, const Figures& f) {
    draw_fit(pen, f.fit);
    RowWriter(pen, totals_first_row + 1)
        .label(" Perdite: rame ")
        .figure(cell<"##.##">, f.copper_loss_w)
        .label(" W  ferro ")
        .figure(cell<"##.##">, f.iron_loss_w)
        .label(" W a ")
        .figure(cell<"#####">, f.core.in_hand_gauss, f.core.core_smaller ? warning_colour : cyan)
        .label(" gauss nel nucleo");
    draw_wire_to_buy(pen, f);
    draw_no_load_voltages(pen, f);
}

// What P, C, R, E and T have made of the windings, on the frame's bottom edge: the tap set in
// use (0 for none), whether AT 4 and AT 5 are joined, the heater's winding, the screen and the
// turns for the load.
void draw_winding_state(Pen pen, const Design& design, const Settings& settings,
                        const Figures& figures) {
    const auto any = [&](Role role) {
        return std::any_of(figures.listed().begin(), figures.listed().end(),
                           [role](const Winding& w) { return w.role == role; });
    };
    const int tap_set = any(Role::primary_section) ? settings.windings.tap_set : 0;
    const bool joined = any(Role::joined_ht);
    const int heater = heater_winding(design, settings.windings);
    const std::array<int, 5> inputs = {tap_set, joined, heater, settings.windings.screen,
                                       settings.windings.turns_for_load};
    if (pen.pieces.same_inputs(bottom_row_number, inputs)) {
        return;
    }
    constexpr std::string_view between = " \xCD ";
    const std::string_view frame_row =
        screen_template().frame[static_cast<std::size_t>(bottom_row_number - frame_first_row)];
    RowWriter state(
        pen, bottom_row_number, 2,
        {console::screen_columns - 1, frame_row.substr(1, console::screen_columns - 2)});
    state.text(" P ", yellow);
    if (tap_set != 0) {
        const TapSet& set = tap_sets()[static_cast<std::size_t>(tap_set - 1)];
        for (std::size_t i = 0; i < set.taps().size(); ++i) {
            state.text(i == 0 ? "" : "-", yellow)
                .figure(cell<"###">, static_cast<float>(set.taps()[i]), yellow);
        }
    } else {
        state.text("no", yellow);
    }
    state.text(between, yellow).text("C ", yellow).text(joined ? "AT 4+5" : "no", yellow);
    state.text(between, yellow).text("R ", yellow);
    if (heater == no_heater) {
        state.text("no", yellow);
    } else {
        state.text("BT ", yellow).figure(cell<"#">, static_cast<float>(heater), yellow);
    }
    state.text(between, yellow)
        .text("E ", yellow)
        .text(settings.windings.screen ? "schermo" : "no", yellow)
        .text(between, yellow)
        .text("T ", yellow)
        .text(settings.windings.turns_for_load ? "carico " : "calcolo ", yellow);
}

// The outcome row: what the last key did, or a warning about the core. Its texts stand in the
// light cyan of the outcome, a warning's in the warning colour.
void draw_message(Pen pen, const Message& message, const Figures& figures, float form_gauss,
                  bool failed_pick) {
    const Template& t = screen_template();
    RowWriter line(pen, message_row, 3, {message_last_column, blanks});
    const auto outcome = [&line](std::string_view text) -> RowWriter& {
        return line.text(text, light_cyan);
    };
    switch (message.kind) {
        case Message::none:
            if (failed_pick) {
                line.text(t.no_lamination, warning_colour);
            } else if (figures.core.core_smaller) {
                line.text(t.core_smaller, warning_colour)
                    .text(": ", warning_colour)
                    .figure(cell<"#####">, figures.core.in_hand_gauss, warning_colour)
                    .text(" gauss invece di ", warning_colour)
                    .figure(cell<"#####">, form_gauss, warning_colour);
            }
            break;
        case Message::watts_back:
        case Message::watts_set:
            outcome(message.kind == Message::watts_back ? t.watts_back : t.more_watts)
                .figure(cell<"##.#">, message.watts, light_cyan)
                .text(" W", light_cyan);
            break;
        case Message::core_too_small:
            outcome(t.too_small);
            break;
        case Message::no_section:
            outcome(t.no_section);
            break;
        case Message::given_up:
            outcome("annullato");
            break;
        case Message::no_tap_set:
        case Message::taps_dropped:
            outcome(message.kind == Message::no_tap_set ? t.no_tap_set : t.taps_dropped)
                .figure(cell<"###">, message.volts, light_cyan)
                .text(t.primary_volts, light_cyan);
            break;
        case Message::join_refused:
            for (std::size_t i = 0; i < refusal_texts.size(); ++i) {
                if (refusal_texts[i].refusal == message.refusal) {
                    outcome(t.refusals[i]);
                }
            }
            break;
        case Message::join_dropped:
            outcome(t.join_dropped);
            break;
        case Message::heater_dropped:
            outcome(t.heater_dropped);
            break;
        case Message::sheet_written: {
            // The end of a long name; the name can change where its text stays.
            const std::string_view name = message.file_name;
            const std::size_t shown = message_room - t.sheet_written.size();
            outcome(t.sheet_written)
                .fresh_text(name.substr(name.size() > shown ? name.size() - shown : 0), light_cyan);
            break;
        }
    }
}

}  // namespace

void show_refusal(console::Console& console, std::string_view text) {
    std::string line(text.substr(0, message_room));
    line.resize(message_room, ' ');
    console.set_colours(warning_colour, black);
    console.move_cursor(message_row, 3);
    console.screen().put_characters(line);
}

void draw_workshop(console::Console& console, ScreenMemory& shown, const Design& design,
                   const Settings& settings, const Figures& figures, const Message& message) {
    console::Screen& screen = console.screen();
    const bool as_left = shown.shown_on(screen);
    const bool whole = !as_left && !(shown.drawn && shown.kept.put_back(console));
    if (whole) {
        draw_frame(console, design.name);
        shown.picture.valid = false;
    } else if (!as_left) {
        draw_title(console, design.name);  // the design may have another name now
    }
    shown.pieces.begin(!whole);
    const Pen pen{console, shown.pieces};
    draw_core(pen, figures, settings);
    draw_windings(pen, figures);
    draw_totals(pen, figures);
    draw_winding_state(pen, design, settings, figures);
    // The automatic pick fell back on the largest size: none takes the stack within twice its
    // tongue.
    const bool failed_pick = !settings.chosen_by_hand && figures.core.stack_over_twice_tongue;
    draw_message(pen, message, figures, design.value(design::flux_density_field), failed_pick);
    draw_window_picture(console, figures, picture_top, picture_left, picture_rows, picture_columns,
                        &shown.picture);
    // Where the drawing leaves the cursor and the colours does not depend on what it skipped.
    console.set_colours(light_cyan, black);
    console.move_cursor(message_row, 3);
    shown.changes_at_end = screen.cell_changes();
    shown.drawn = true;
}

void KeptScreen::keep(const ScreenMemory& shown, const console::Screen& screen) {
    valid = shown.shown_on(screen);
    if (valid) {
        screen.copy_cells(cells);
    }
}

bool KeptScreen::put_back(console::Console& console) {
    if (!valid) {
        return false;
    }
    valid = false;  // what the screen shows from here on is drawn again where it changes
    console.screen().put_all_cells(cells);
    return true;
}

void draw_workshop(console::Console& console, const Design& design, const Settings& settings,
                   const Figures& figures, const Message& message) {
    ScreenMemory fresh;
    draw_workshop(console, fresh, design, settings, figures, message);
}

}  // namespace trasfo::workshop
