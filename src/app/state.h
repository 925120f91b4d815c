// The design state that every command works on, and the drawing of the main form.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"

namespace trasfo::app {

inline constexpr int field_count = 17;
inline constexpr int secondary_count = 5;

// The seventeen values V(1) ... V(17): primary voltage, flux density in gauss, then voltage,
// current and current density of secondaries 1 to 5; the extra watts; the design name (code
// page 437, as typed).
struct Design {
    std::array<float, field_count> values{};
    float extra_watts = 0;
    std::string name;

    float& value(int field) { return values[static_cast<std::size_t>(field - 1)]; }
    float value(int field) const { return values[static_cast<std::size_t>(field - 1)]; }
    // Fields of secondary k = 1 ... 5.
    static constexpr int voltage_field(int k) { return 3 * k; }
    static constexpr int current_field(int k) { return 3 * k + 1; }
    static constexpr int density_field(int k) { return 3 * k + 2; }
};

// Sets V(1) ... V(17) to the built-in design; the extra watts and the name stay.
void set_default_design(Design& design);

// Where and how a field is shown on the main form.
struct FieldPlace {
    int row;
    int column;
    std::string_view format;
};
using FieldTable = std::array<FieldPlace, field_count>;
const FieldTable& field_table();

// Efficiency (per cent), section index, transfer index (per cent), fill index: the order of
// the parameter file and of the setup screen.
struct SetupParameters {
    float efficiency = 0;
    float section_index = 0;
    float transfer_index = 0;
    float fill_index = 0;
    friend bool operator==(const SetupParameters&, const SetupParameters&) = default;
};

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
    std::array<float, secondary_count> winding_power{};
    float delivered_power = 0;
    float efficiency_factor = 0;
    float consumed_power = 0;
    float consumption_margin = 0;
    float core_section = 0;
    float turns_per_volt = 0;
    float primary_turns = 0;
    float transfer_factor = 0;
    float secondary_turns_per_volt = 0;
    std::array<float, secondary_count> secondary_turns{};
    float primary_current = 0;
    Wire primary_wire;
    std::array<Wire, secondary_count> secondary_wires{};
    float wire_only_fill = 0;
    float expected_fill = 0;
    float indicator_value = 0;
};

// The one application object: the design, the form's field table, the current field, both
// copies of the setup parameters and the last results, with the console they are shown on.
struct Application {
    explicit Application(console::Console& console_) : console(console_) {}

    console::Console& console;
    Design design;
    const FieldTable& fields = field_table();
    int current_field = 3;
    SetupParameters setup_copy;   // edited on the setup screen, kept in param.dat
    SetupParameters active_copy;  // used by the calculation and the report
    Results results;
};

// The main form: clears the screen and draws the template; leaves black on cyan.
void draw_main_form(console::Console& console);
// The name, upper-cased, at row 1 from column 58 in the current colours, then a line end.
void draw_design_name(console::Console& console, std::string_view name);
// The seventeen values, then the current one highlighted; leaves blue on light grey.
void draw_field_values(console::Console& console, const Design& design, const FieldTable& fields,
                       int current_field);

// "Errore: impossibile <doing> <file> (<reason>) - premere un tasto" on row 25 in bright white on
// red, then waits for a key; a file name too long for the row loses its start. The caller draws
// the form again afterwards.
void show_file_failure(console::Console& console, std::string_view doing,
                       std::string_view file_name, console::FileError error);

}  // namespace trasfo::app
