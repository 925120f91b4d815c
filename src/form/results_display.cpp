// The figures of a calculation written over the placeholders of the main form.
#include <algorithm>
#include <array>
#include <string_view>

#include "form/form.h"

namespace trasfo::form {
namespace {

namespace colour = console::colour;

constexpr std::string_view watts_format = "###.#";
constexpr std::string_view margin_format = "##";
constexpr std::string_view turns_format = "#####";
constexpr std::string_view turns_per_volt_format = "##.###";
constexpr std::string_view small_turns_format = "###.#";
constexpr std::string_view current_format = "#.###";
constexpr std::string_view diameter_format = "#.###";
constexpr std::string_view fill_format = "###.#";

constexpr int result_column = 59;
constexpr int totals_row = 22;  // delivered and consumed power
constexpr int core_row = 23;    // turns per volt and core section
constexpr int fill_row = 24;
constexpr int primary_turns_row = 3;
constexpr int primary_current_row = 4;  // also the primary's bare diameter
constexpr int primary_enamelled_row = 5;
// The expected fill stands this far right of where the wire-only fill ends.
constexpr int expected_fill_offset = 27;

// Secondary j's figures on the rows of its voltage, current and current-density fields.
struct SecondaryPlaces {
    int turns_row;
    std::string_view turns_format;
    int bare_row;
    int enamelled_row;
};
constexpr std::array<SecondaryPlaces, design::secondary_count> secondary_places{{
    {7, small_turns_format, 8, 9},
    {10, small_turns_format, 11, 12},
    {13, small_turns_format, 14, 15},
    {16, turns_format, 17, 18},
    {19, turns_format, 20, 21},
}};

void print_at(console::Console& console, int row, int column, std::string_view format,
              float value) {
    console.print_number_item(row, column, format, value);
}

void show_powers(console::Console& console, const design::Design& design,
                 const calc::Results& results) {
    console.set_colours(colour::cyan, colour::black);
    print_at(console, totals_row, 26, watts_format, results.delivered_power);
    print_at(console, totals_row, 55, margin_format, results.consumption_margin);
    print_at(console, totals_row, result_column, watts_format, results.consumed_power);

    console.set_colours(colour::light_green);
    console.print_number_line_item(1, 70, results.indicator_value);

    // "WC" marks a design with extra watts; otherwise the "(  )" of the form is wiped.
    if (design.extra_watts > 0) {
        console.set_colours(colour::light_red, colour::black);
        console.print_text_item(totals_row, 65, "WC");
        console.set_colours(colour::light_cyan, colour::black);
    } else {
        console.print_text_item(totals_row, 64, "    ");
    }
    print_at(console, core_row, result_column, watts_format, results.core_section);
}

void show_turns_and_wires(console::Console& console, const calc::Results& results) {
    console.set_colours(colour::cyan, colour::black);
    print_at(console, primary_turns_row, result_column, turns_format, results.primary_turns);
    print_at(console, core_row, 26, turns_per_volt_format, results.turns_per_volt);
    for (std::size_t j = 0; j < secondary_places.size(); ++j) {
        print_at(console, secondary_places[j].turns_row, result_column,
                 secondary_places[j].turns_format, results.secondary_turns[j]);
    }
    print_at(console, primary_current_row, 26, current_format, results.primary_current);

    print_at(console, primary_current_row, result_column, diameter_format,
             results.primary_wire.bare);
    print_at(console, primary_enamelled_row, result_column, diameter_format,
             results.primary_wire.enamelled);
    for (std::size_t j = 0; j < secondary_places.size(); ++j) {
        print_at(console, secondary_places[j].bare_row, result_column, diameter_format,
                 results.secondary_wires[j].bare);
        print_at(console, secondary_places[j].enamelled_row, result_column, diameter_format,
                 results.secondary_wires[j].enamelled);
    }
}

void show_fills(console::Console& console, const calc::Results& results) {
    console.set_colours(colour::bright_white, colour::blue);
    print_at(console, fill_row, 27, fill_format, results.wire_only_fill);
    // An overflowing wire-only fill pushes the expected fill right by as much.
    const int column =
        std::min(console.screen().cursor_column() + expected_fill_offset, console::screen_columns);
    print_at(console, fill_row, column, fill_format, results.expected_fill);
}

}  // namespace

void show_results(console::Console& console, const design::Design& design,
                  const calc::Results& results) {
    show_powers(console, design, results);
    show_turns_and_wires(console, results);
    show_fills(console, results);
}

}  // namespace trasfo::form
