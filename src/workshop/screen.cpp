// The workshop screen: the core on top, the windings in winding order, the totals, and the
// window's cross-section on the right, in the form's colours. Every key draws it anew.
#include <array>
#include <cmath>
#include <string>

#include "form/form.h"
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
    "╟▀▀▀ TOTALI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│           ║";
constexpr std::string_view bottom_row =
    "╚══════════════════════════════════════════════════════════════════╧═══════════╝";
constexpr std::string_view heading =
    " Avv.  Volt Spire  Filo Str Spess  Metri Grammi  Ohm70 V car  Diff";
constexpr std::string_view legend =
    "F2=modulo│Su/Giù lamier.│Sin/Des pacco│Pag spess.│+- fattore│Home│Invio│F=foglio";

constexpr std::string_view wall_legend = "█ rocchetto";
constexpr std::string_view allowance_legend = "▒ scorta";

constexpr std::string_view more_watts_text = "Watt in più impostati a ";
constexpr std::string_view too_small_text =
    "Nucleo più piccolo di quanto chiede il progetto: watt in più a 0";
constexpr std::string_view no_section_text =
    "Sezione non calcolabile (----): watt in più lasciati come sono";
constexpr std::string_view sheet_written_text = "Foglio scritto: ";

constexpr int frame_first_row = 2;
constexpr int core_row = 3;
constexpr int heading_row = 7;
constexpr int first_winding_row = 8;
constexpr int totals_first_row = 15;
constexpr int message_row = 23;
constexpr int legend_row = 25;
constexpr int picture_top = 3, picture_left = 69, picture_rows = 18, picture_columns = 11;

// The template in code page 437, converted once.
struct Template {
    std::string title;
    std::array<std::string, 23> frame;
    std::string legend, heading, wall, allowance;
    std::string more_watts, too_small, no_section, sheet_written;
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
                               : row == 24                   ? bottom_row
                                                             : plain_row);
        }
        t.legend = cp437(legend);
        t.heading = cp437(heading);
        t.wall = cp437(wall_legend);
        t.allowance = cp437(allowance_legend);
        t.more_watts = cp437(more_watts_text);
        t.too_small = cp437(too_small_text);
        t.no_section = cp437(no_section_text);
        t.sheet_written = cp437(sheet_written_text);
        return t;
    }();
    return converted;
}

constexpr int wall_colour = light_grey;
constexpr int allowance_colour = dark_grey;

constexpr std::array<std::string_view, 6> winding_names = {"Prim", "BT 1", "BT 2",
                                                           "BT 3", "AT 4", "AT 5"};

// Labels in the frame's green, figures in the calculation's cyan, written left to right.
class RowWriter {
  public:
    RowWriter(console::Console& console, int row, int column = 2) : console_(console) {
        console_.move_cursor(row, column);
    }
    RowWriter& label(std::string_view text) {
        console_.set_colours(green, black);
        console_.screen().put_characters(text);
        return *this;
    }
    RowWriter& figure(std::string_view format, console::FormatItem item, int foreground = cyan) {
        console_.set_colours(foreground, black);
        console_.print_formatted(format, {item}, console::LineEnd::no);
        return *this;
    }

  private:
    console::Console& console_;
};

void draw_frame(console::Console& console, std::string_view design_name) {
    const Template& t = screen_template();
    console.set_colours(black, blue);
    console.clear_screen();
    console.set_colours(black, light_grey);
    console.move_cursor(1, 10);
    console.screen().put_characters(t.title);
    console.set_colours(blue, light_grey);
    form::draw_design_name(console, design_name);
    console.set_colours(green, black);
    for (std::size_t i = 0; i < t.frame.size(); ++i) {
        console.move_cursor(frame_first_row + static_cast<int>(i), 1);
        console.screen().put_characters(t.frame[i]);
    }
    console.set_colours(black, cyan);
    console.move_cursor(legend_row, 1);
    console.screen().put_characters(t.legend);
}

void draw_core(console::Console& console, const Figures& f, const Settings& settings) {
    const CoreFigures& c = f.core;
    RowWriter(console, core_row)
        .label(" Lamierino ")
        .figure("\\      \\", c.lamination->name, bright_white)
        .label(" colonna ")
        .figure("##.##", c.tongue_mm)
        .label(" mm  finestra ")
        .figure("##.##", c.window_width_mm)
        .label(" x ")
        .figure("##.##", c.window_height_mm)
        .label(" mm");
    const float stack = c.stack_mm > 0 ? static_cast<float>(c.stack_mm) : NAN;
    RowWriter(console, core_row + 1)
        .label(" Pacco ")
        .figure("###", stack, bright_white)
        .label(" mm ")
        .figure("\\          \\", settings.chosen_by_hand ? "a mano" : "automatico")
        .label(" spessore ")
        .figure("#.##", static_cast<float>(c.thickness_um) / 1000.0f, bright_white)
        .label(" mm  fattore ")
        .figure("#.##", c.stacking_factor, bright_white);
    const float count = c.stack_mm > 0 ? static_cast<float>(c.lamination_count) : NAN;
    RowWriter(console, core_row + 2)
        .label(" Lamierini ")
        .figure("####", count)
        .label(" ferro ")
        .figure("#####", c.iron_g)
        .label(" g perdite ")
        .figure("##.##", c.iron_loss_w)
        .label(" W sezione ")
        .figure("##.##", c.net_section_cm2)
        .label(" cmq");
}

void draw_winding(console::Console& console, int row, const Winding& w) {
    RowWriter line(console, row);
    line.label(" ")
        .figure("\\  \\", winding_names[static_cast<std::size_t>(w.secondary)],
                winding_colour(w.secondary))
        .figure(" ###.#", w.voltage)
        .figure(" #####", w.turns);
    if (!w.has_wire) {
        line.label("  nessuna corrente: non si avvolge");
        return;
    }
    const float layers = w.layers > 0 ? static_cast<float>(w.layers) : NAN;
    line.figure(" #.###", w.bare)
        .figure(" ###", layers)
        .figure(" ##.##", w.layers > 0 ? static_cast<float>(w.build_um) / 1000.0f : NAN)
        .figure(" ####.#", w.length_m)
        .figure(" ####.#", w.copper_g)
        .figure(w.resistance_warm < 100 ? " ##.###" : " ####.#", w.resistance_warm);
    if (w.secondary != 0) {
        line.figure(w.full_load_v < 100 ? " ##.##" : " ###.#", w.full_load_v)
            .figure(" ##.#", w.regulation_percent)
            .label("%");
    }
}

void draw_totals(console::Console& console, const Design& design, const Results& results,
                 const Figures& f) {
    const float build_mm = static_cast<float>(f.total_build_um) / 1000.0f;
    const bool known = f.verdict != Verdict::unknown;
    RowWriter(console, totals_first_row)
        .label(" Spessore ")
        .figure("##.##", known ? build_mm : NAN)
        .label(" x 1.15 = ")
        .figure("##.##", known ? build_mm * 1.15f : NAN)
        .label(" mm su ")
        .figure("##.##", static_cast<float>(f.usable_width_um) / 1000.0f)
        .label(" utili ")
        .figure("####", f.fill_percent)
        .label("%  ")
        .figure("\\        \\",
                f.verdict == Verdict::fits           ? "ci sta"
                : f.verdict == Verdict::does_not_fit ? "non ci sta"
                                                     : "----",
                f.verdict == Verdict::fits ? light_green : light_red);
    const float window_cm2 = f.core.window_width_mm * f.core.window_height_mm / 100.0f;
    RowWriter(console, totals_first_row + 1)
        .label(" Ingombro previsto ")
        .figure("###.#", results.expected_fill)
        .label(" cmq (solo filo ")
        .figure("###.#", results.wire_only_fill)
        .label(")  finestra ")
        .figure("###.#", window_cm2)
        .label(" cmq");
    RowWriter(console, totals_first_row + 2)
        .label(" Perdite: rame ")
        .figure("##.##", f.copper_loss_w)
        .label(" W  ferro ")
        .figure("##.##", f.iron_loss_w)
        .label(" W a ")
        .figure("#####", design.value(design::flux_density_field))
        .label(" gauss");
    RowWriter(console, totals_first_row + 3).label(" Filo da comprare, metri con i capi e grammi:");
    for (int i = 0; i < f.wire_count; ++i) {
        const WireToBuy& wire = f.wire[static_cast<std::size_t>(i)];
        RowWriter(console, totals_first_row + 4 + i / 2, 2 + 33 * (i % 2))
            .label(" ")
            .figure("#.###", wire.bare, bright_white)
            .label(" mm ")
            .figure("#####.#", wire.metres)
            .label(" m ")
            .figure("####.#", wire.grams)
            .label(" g");
    }
    RowWriter voltages(console, totals_first_row + 7);
    voltages.label(" A vuoto:");
    for (const Winding& w : f.listed()) {
        if (w.secondary != 0) {
            voltages.label(" ")
                .figure("\\  \\", winding_names[static_cast<std::size_t>(w.secondary)],
                        winding_colour(w.secondary))
                .figure(w.no_load_v < 100 ? " ##.##" : " ###.#", w.no_load_v);
        }
    }
}

void draw_message(console::Console& console, const Message& message) {
    const Template& t = screen_template();
    console.set_colours(light_cyan, black);
    console.move_cursor(message_row, 3);
    switch (message.kind) {
        case Message::none:
            break;
        case Message::watts_set:
            console.screen().put_characters(t.more_watts);
            console.print_formatted("##.# W", {message.watts}, console::LineEnd::no);
            break;
        case Message::core_too_small:
            console.screen().put_characters(t.too_small);
            break;
        case Message::no_section:
            console.screen().put_characters(t.no_section);
            break;
        case Message::sheet_written: {
            constexpr std::size_t room = 64;
            std::string_view name = message.file_name;
            const std::size_t shown = room - t.sheet_written.size();
            console.screen().put_characters(t.sheet_written);
            console.screen().put_characters(
                name.substr(name.size() > shown ? name.size() - shown : 0));
            break;
        }
    }
}

}  // namespace

void draw_workshop(console::Console& console, const Design& design, const Results& results,
                   const Settings& settings, const Figures& figures, const Message& message) {
    draw_frame(console, design.name);
    draw_core(console, figures, settings);
    console.set_colours(green, black);
    console.move_cursor(heading_row, 2);
    console.screen().put_characters(screen_template().heading);
    int row = first_winding_row;
    for (const Winding& w : figures.listed()) {
        draw_winding(console, row++, w);
    }
    draw_totals(console, design, results, figures);
    draw_message(console, message);
    draw_window_picture(console, figures, picture_top, picture_left, picture_rows, picture_columns);
    const Template& t = screen_template();
    RowWriter(console, picture_top + picture_rows, picture_left)
        .figure("\\         \\", t.wall, wall_colour);
    RowWriter(console, picture_top + picture_rows + 1, picture_left)
        .figure("\\         \\", t.allowance, allowance_colour);
}

}  // namespace trasfo::workshop
