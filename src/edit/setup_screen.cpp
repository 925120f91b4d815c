// The setup screen: the four setup parameters edited over the main form, kept in param.dat when
// the screen is closed with Enter.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "edit/edit.h"
#include "form/form.h"

namespace trasfo::edit {
namespace {

namespace key = console::key;
namespace colour = console::colour;
using design::SetupParameters;

// The frame, in code page 437 (single-line box drawing, 0x97 for the u with grave accent).
constexpr int frame_top_row = 5;
constexpr int frame_column = 10;
constexpr std::array<std::string_view, 14> frame_lines = {
    "              SETUP PARAMETRI ARBITRARI              ",
    "        ( usare i tasti freccia, pi\x97 e meno )        ",
    "             (  confermare con INVIO  )              ",
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3Parametri arbitrari variabili      \xB3 range \xB3"
    "default\xB3",
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3Rendimento trasfo             80 % \xB3"
    "65 / 95\xB3  80   \xB3",
    "\xB3                                   \xB3       \xB3       \xB3",
    "\xB3Indice per calcolo sezione   1.35  \xB3"
    "1.0/1.6\xB3  1.35 \xB3",
    "\xB3                                   \xB3       \xB3       \xB3",
    "\xB3Indice di trasferimento      4.5 % \xB3 2 / 9 \xB3  4.5  \xB3",
    "\xB3                                   \xB3       \xB3       \xB3",
    "\xB3Indice di ingombro           1.3 % \xB3"
    "1.1/1.5\xB3  1.3  \xB3",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
};
constexpr bool all_frame_lines_have_width(std::size_t width) {
    for (std::string_view line : frame_lines) {
        if (line.size() != width) {
            return false;
        }
    }
    return true;
}
static_assert(all_frame_lines_have_width(53));

// One parameter's row: where its value is shown, and how keypad plus and minus step it. Both
// bound tests are strict.
struct ParameterRow {
    float SetupParameters::*value;
    int screen_row;
    std::string_view format;
    float step;
    float upper_bound;  // keypad plus steps while the value is below it
    float lower_bound;  // keypad minus steps while the value is above it
};

// In the order of the screen.
constexpr std::array<ParameterRow, 4> parameter_rows = {{
    {&SetupParameters::efficiency, 11, " ##", 1.0f, 95.0f, 65.0f},
    {&SetupParameters::section_index, 13, "#.##", 0.05f, 1.59f, 1.05f},
    {&SetupParameters::transfer_index, 15, "#.#", 0.5f, 9.0f, 2.0f},
    {&SetupParameters::fill_index, 17, "#.##", 0.1f, 1.5f, 1.1f},
}};
constexpr int value_column = 40;
constexpr int last_row = static_cast<int>(parameter_rows.size()) - 1;

void draw_frame(console::Console& console) {
    console.set_colours(colour::light_grey, colour::blue);
    int row = frame_top_row;
    for (std::string_view line : frame_lines) {
        console.move_cursor(row++, frame_column);
        console.print_text(line, console::LineEnd::no);
    }
}

void draw_value(console::Console& console, const SetupParameters& setup, int row) {
    const ParameterRow& parameter = parameter_rows[static_cast<std::size_t>(row)];
    console.move_cursor(parameter.screen_row, value_column);
    console.print_formatted(parameter.format, {setup.*parameter.value}, console::LineEnd::no);
}

void draw_values(console::Console& console, const SetupParameters& setup, int current_row) {
    console.set_colours(colour::light_cyan, colour::black);
    for (int row = 0; row <= last_row; ++row) {
        draw_value(console, setup, row);
    }
    console.set_colours(colour::blue, colour::light_grey);
    draw_value(console, setup, current_row);
    console.set_colours(colour::light_grey, colour::black);
}

void step_parameter(SetupParameters& setup, int current_row, std::uint8_t key_code) {
    const ParameterRow& parameter = parameter_rows[static_cast<std::size_t>(current_row)];
    float& value = setup.*parameter.value;
    if (key_code == key::keypad_plus && value < parameter.upper_bound) {
        value = value + parameter.step;
    } else if (key_code == key::keypad_minus && value > parameter.lower_bound) {
        value = value - parameter.step;
    }
}

void move_row(int& current_row, std::uint8_t key_code) {
    if (key_code == key::down && current_row < last_row) {
        ++current_row;
    } else if (key_code == key::up && current_row > 0) {
        --current_row;
    }
}

void save_parameters(console::Console& console, const SetupParameters& setup) {
    const console::FileStatus status = design::write_parameter_file(console, setup);
    if (status.ok()) {
        return;
    }
    form::show_file_failure(console, "scrivere", design::parameter_file_name, status.error);
}

// Edits the setup copy in place until Enter (which writes param.dat) or Esc.
void run_setup_screen(console::Console& console, SetupParameters& setup) {
    draw_frame(console);
    int current_row = 0;
    for (;;) {
        draw_values(console, setup, current_row);
        // An input that has ended gives Esc, which closes the screen.
        const std::uint8_t key_code = console.read_key_code();
        if (key_code == key::enter) {
            save_parameters(console, setup);
            return;
        }
        if (key_code == key::esc) {
            return;
        }
        step_parameter(setup, current_row, key_code);
        move_row(current_row, key_code);
    }
}

}  // namespace

void setup_command(console::Console& console, SetupParameters& setup_copy,
                   SetupParameters& active_copy, std::string_view design_name) {
    run_setup_screen(console, setup_copy);
    active_copy = setup_copy;
    form::redraw_form(console, design_name);
}

}  // namespace trasfo::edit
