// The state that every command works on, and the drawing of the main form.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "design/design.h"

namespace trasfo::app {

// Where and how a field is shown on the main form.
struct FieldPlace {
    int row;
    int column;
    std::string_view format;
};
using FieldTable = std::array<FieldPlace, design::field_count>;
const FieldTable& field_table();

// The wire of one winding.
struct Wire {
    float section = 0;    // mm2 of copper
    float bare = 0;       // mm, a standard size
    float enamelled = 0;  // mm
    float fill_term = 0;  // enamelled diameter squared times the turns, mm2
};

// Every figure of the last calculation. A figure that cannot be computed (a zero divisor, an
// overflow) is NaN or an infinity; it is shown as dashes.
struct Results {
    std::array<float, design::secondary_count> winding_power{};
    float delivered_power = 0;
    float efficiency_factor = 0;
    float consumed_power = 0;
    float consumption_margin = 0;
    float core_section = 0;
    float turns_per_volt = 0;
    float primary_turns = 0;
    float transfer_factor = 0;
    float secondary_turns_per_volt = 0;
    std::array<float, design::secondary_count> secondary_turns{};
    float primary_current = 0;
    Wire primary_wire;
    std::array<Wire, design::secondary_count> secondary_wires{};
    float wire_only_fill = 0;
    float expected_fill = 0;
    float indicator_value = 0;
};

// The one application object: the design, the form's field table, the current field, both
// copies of the setup parameters and the last results, with the console they are shown on.
struct Application {
    explicit Application(console::Console& console_) : console(console_) {}

    console::Console& console;
    design::Design design;
    const FieldTable& fields = field_table();
    int current_field = design::first_secondary_field;
    design::SetupParameters setup_copy;   // edited on the setup screen, kept in param.dat
    design::SetupParameters active_copy;  // used by the calculation and the report
    Results results;
};

// The main form: clears the screen and draws the template; leaves black on cyan.
void draw_main_form(console::Console& console);
// The name, upper-cased, at row 1 from column 58 in the current colours, then a line end.
void draw_design_name(console::Console& console, std::string_view name);
// The seventeen values, then the current one highlighted; leaves blue on light grey.
void draw_field_values(console::Console& console, const design::Design& design,
                       const FieldTable& fields, int current_field);

// "Errore: impossibile <doing> <file> (<reason>) - premere un tasto" on row 25 in bright white on
// red, then waits for a key; a file name too long for the row loses its start. The caller draws
// the form again afterwards.
void show_file_failure(console::Console& console, std::string_view doing,
                       std::string_view file_name, console::FileError error);

}  // namespace trasfo::app
