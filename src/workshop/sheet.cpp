// The winding sheet: the design's figures, the core, the windings in winding order with every
// figure of the workshop, the wire to buy and the window's picture, for today's printers and
// editors (UTF-8, LF, at most 80 columns).
#include <array>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

constexpr std::size_t longest_line = 80;

constexpr std::array<std::string_view, 6> winding_names = {"Prim", "BT 1", "BT 2",
                                                           "BT 3", "AT 4", "AT 5"};
constexpr std::array<std::string_view, 6> long_names = {"primario", "BT 1", "BT 2",
                                                        "BT 3",     "AT 4", "AT 5"};
constexpr std::array<char, 6> picture_marks = {'P', '1', '2', '3', '4', '5'};

std::string_view name_of(const Winding& w) {
    return winding_names[static_cast<std::size_t>(w.secondary)];
}

// Characters as a reader counts them: UTF-8 continuation bytes take no column.
std::size_t columns_of(std::string_view text) {
    std::size_t columns = 0;
    for (char byte : text) {
        columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    return columns;
}

class SheetText {
  public:
    void line(std::string_view text = {}) {
        text_ += text;
        text_ += '\n';
    }
    void formatted(std::string_view format, std::initializer_list<console::FormatItem> items) {
        line(console::format_items(format, std::span(items.begin(), items.size())));
    }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

// A table whose headings stand right-aligned over their figures, the first column left-aligned.
struct Column {
    std::string_view heading;
    std::string_view field;
};

std::string padded(std::string_view text, std::size_t width) {
    return std::string(width - std::min(width, columns_of(text)), ' ') + std::string(text);
}

class Table {
  public:
    explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}

    void heading(SheetText& out) const {
        std::string line = "  " + std::string(columns_[0].heading);
        for (std::size_t i = 1; i < columns_.size(); ++i) {
            line += padded(columns_[i].heading, width(i));
        }
        out.line(line);
    }
    // The winding's name, then its figures; a text in place of the figures when given.
    void row(SheetText& out, const Winding& w, std::initializer_list<console::FormatItem> figures,
             std::string_view instead = {}) const {
        std::string line =
            "  " + console::format_items("\\  \\", std::array<console::FormatItem, 1>{name_of(w)});
        std::size_t i = 1;
        for (const console::FormatItem& figure : figures) {
            line += padded(console::format_items(columns_[i].field,
                                                 std::array<console::FormatItem, 1>{figure}),
                           width(i));
            ++i;
        }
        out.line(line + std::string(instead));
    }

  private:
    std::size_t width(std::size_t i) const {
        return std::max(columns_of(columns_[i].heading), columns_[i].field.size()) + 1;
    }
    std::vector<Column> columns_;
};

std::string date_text(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 16> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%d/%m/%Y", &local);
    return std::string(text.data(), length);
}

void design_part(SheetText& out, const Design& design, const Results& results) {
    out.line("PROGETTO");
    out.formatted(
        "  Primario ##### V a ##### gauss, 50 Hz",
        {design.value(design::primary_voltage_field), design.value(design::flux_density_field)});
    out.formatted("  Watt erogati ###.#, consumati ###.#, watt in più ##.#",
                  {results.delivered_power, results.consumed_power, design.extra_watts});
    out.formatted("  Sezione netta ###.# cmq, spire per volt ##.###, corrente primaria #.### A",
                  {results.core_section, results.turns_per_volt, results.primary_current});
    out.formatted("  Ingombro solo filo ###.# cmq, ingombro previsto ###.# cmq",
                  {results.wire_only_fill, results.expected_fill});
}

void core_part(SheetText& out, const Design& design, const Figures& f) {
    const CoreFigures& c = f.core;
    const float none = std::numeric_limits<float>::quiet_NaN();
    const float stack = c.stack_mm > 0 ? static_cast<float>(c.stack_mm) : none;
    out.line("NUCLEO");
    const std::array<console::FormatItem, 3> window = {c.tongue_mm, c.window_width_mm,
                                                       c.window_height_mm};
    out.line("  Lamierino " + std::string(c.lamination->name) +
             console::format_items(": colonna ##.## mm, finestra ##.## x ##.## mm", window));
    out.formatted("  Pacco ### mm, spessore #.## mm, fattore di pacco #.##: #### lamierini E+I",
                  {stack, static_cast<float>(c.thickness_um) / 1000.0f, c.stacking_factor,
                   c.stack_mm > 0 ? static_cast<float>(c.lamination_count) : none});
    out.formatted(
        "  Sezione lorda richiesta ###.## cmq (pacco di ### mm), del nucleo ###.## cmq",
        {c.gross_section_cm2, c.needed_stack_mm > 0 ? static_cast<float>(c.needed_stack_mm) : none,
         c.net_section_cm2});
    out.formatted(
        "  Ferro ##### g, perdite nel ferro ##.## W (#.## W/kg a ##### gauss)",
        {c.iron_g, c.iron_loss_w, specific_iron_loss(design.value(design::flux_density_field)),
         design.value(design::flux_density_field)});
}

void windings_part(SheetText& out, const Figures& f) {
    const float none = std::numeric_limits<float>::quiet_NaN();
    out.line("AVVOLGIMENTI, DAL NUCLEO IN FUORI");
    const Table layout({{"Avv.", ""},
                        {"Volt", "####.#"},
                        {"Spire", "#####"},
                        {"Nudo mm", "#.###"},
                        {"Smalt. mm", "#.###"},
                        {"Sp/strato", "####"},
                        {"Strati", "###"},
                        {"Spessore mm", "##.##"},
                        {"Spira mm", "####.#"}});
    layout.heading(out);
    for (const Winding& w : f.listed()) {
        if (!w.has_wire) {
            layout.row(out, w, {w.voltage, w.turns}, "   nessuna corrente: non si avvolge");
            continue;
        }
        const bool laid = w.layers > 0;
        layout.row(out, w,
                   {w.voltage, w.turns, w.bare, w.enamelled,
                    laid ? static_cast<float>(w.turns_per_layer) : none,
                    laid ? static_cast<float>(w.layers) : none,
                    laid ? static_cast<float>(w.build_um) / 1000.0f : none, w.mean_turn_mm});
    }
    out.line();
    const Table wire({{"Avv.", ""},
                      {"Metri", "####.#"},
                      {"Da comprare", "####.#"},
                      {"Grammi", "####.#"},
                      {"Ohm 20°C", "####.###"},
                      {"Ohm 70°C", "####.###"},
                      {"Cdt V", "###.##"},
                      {"Perdite W", "##.###"}});
    wire.heading(out);
    for (const Winding& w : f.listed()) {
        if (w.has_wire) {
            wire.row(out, w,
                     {w.length_m, w.length_to_buy_m, w.copper_g, w.resistance_cold,
                      w.resistance_warm, w.drop_v, w.copper_loss_w});
        }
    }
    out.line();
    const Table voltages({{"Avv.", ""},
                          {"Richiesti V", "###.#"},
                          {"A vuoto V", "###.##"},
                          {"A carico V", "###.##"},
                          {"Diff. %", "###.#"}});
    voltages.heading(out);
    for (const Winding& w : f.listed()) {
        if (w.secondary != 0) {
            voltages.row(out, w, {w.voltage, w.no_load_v, w.full_load_v, w.regulation_percent});
        }
    }
}

void totals_part(SheetText& out, const Figures& f) {
    const bool known = f.verdict != Verdict::unknown;
    const float none = std::numeric_limits<float>::quiet_NaN();
    const float build_mm = known ? static_cast<float>(f.total_build_um) / 1000.0f : none;
    out.line("TOTALI");
    out.formatted(
        "  Spessore degli avvolgimenti ##.## mm x 1.15 = ##.## mm su ##.## mm utili: ###%",
        {build_mm, build_mm * 1.15f, static_cast<float>(f.usable_width_um) / 1000.0f,
         f.fill_percent});
    out.line(f.verdict == Verdict::fits           ? "  Verdetto: ci sta"
             : f.verdict == Verdict::does_not_fit ? "  Verdetto: non ci sta"
                                                  : "  Verdetto: ----");
    out.formatted("  Perdite: rame ##.## W, ferro ##.## W, totale ##.## W",
                  {f.copper_loss_w, f.iron_loss_w, f.copper_loss_w + f.iron_loss_w});
    out.line();
    out.line("FILO DA COMPRARE (metri con il 5% in più per i capi, grammi senza)");
    for (const WireToBuy& wire : std::span(f.wire).first(static_cast<std::size_t>(f.wire_count))) {
        out.formatted("  #.### mm  #####.# m  #####.# g", {wire.bare, wire.metres, wire.grams});
    }
}

// The picture of the screen, a character a step: a mark for each winding, # for the bobbin
// wall, . for the allowance; the legend beside it.
void picture_part(SheetText& out, const Figures& f) {
    constexpr int steps = 22, rows = 18;
    out.line("FINESTRA IN SEZIONE, IN SCALA (a sinistra il nucleo)");
    std::string row = "  │";
    for (int step = 0; step < steps; ++step) {
        const Band band = band_at(f, step, steps);
        row += band.kind == Band::wall        ? '#'
               : band.kind == Band::allowance ? '.'
               : band.kind == Band::free      ? ' '
                                         : picture_marks[static_cast<std::size_t>(band.secondary)];
    }
    row += "│";
    std::vector<std::string> legend = {"# rocchetto"};
    for (const Winding& w : f.listed()) {
        if (w.in_fit()) {
            legend.push_back(std::string(1, picture_marks[static_cast<std::size_t>(w.secondary)]) +
                             ' ' + std::string(long_names[static_cast<std::size_t>(w.secondary)]));
        }
    }
    legend.push_back(". scorta per la bombatura");
    std::string rule;
    for (int i = 0; i < steps; ++i) {
        rule += "─";
    }
    out.line("  ┌" + rule + "┐");
    for (int r = 0; r < rows; ++r) {
        const auto index = static_cast<std::size_t>(r);
        out.line(index < legend.size() ? row + "   " + legend[index] : row);
    }
    out.line("  └" + rule + "┘");
}

}  // namespace

std::string sheet_file_name(std::string_view name) {
    return std::string(name) + std::string(sheet_ending);
}

std::string winding_sheet(const Design& design, const Results& results, const Figures& figures,
                          std::string_view name, std::chrono::system_clock::time_point date) {
    constexpr std::string_view heading = "FOGLIO DI AVVOLGIMENTO - ";
    SheetText out;
    const std::size_t room = longest_line - heading.size();
    out.line(std::string(heading) + console::cp437_to_utf8(name.substr(0, room)));
    out.line("Data " + date_text(date));
    out.line();
    design_part(out, design, results);
    out.line();
    core_part(out, design, figures);
    out.line();
    windings_part(out, figures);
    out.line();
    totals_part(out, figures);
    out.line();
    picture_part(out, figures);
    return out.take();
}

}  // namespace trasfo::workshop
