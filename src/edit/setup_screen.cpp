// The setup screen: the four setup parameters edited over the main form, kept in param.dat when
// the screen is closed with Enter.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/parameter_file.h"
#include "edit/edit.h"
#include "form/form.h"

namespace trasfo::edit {
namespace {

namespace key = console::key;
namespace colour = console::colour;
using design::SetupParameters;

// The frame: a title, then a box with a row per parameter (label and shown default, range,
// default) and a blank row after each but the last.
constexpr int frame_top_row = 5;
constexpr int frame_column = 10;
constexpr int first_parameter_line = 6;  // of the frame
constexpr std::size_t label_width = 35;
constexpr std::size_t label_value_offset = 29;  // where the format places the value
constexpr std::size_t column_width = 7;

constexpr std::array<std::string_view, 6> frame_head = {
    "              SETUP PARAMETRI ARBITRARI              ",
    "        ( usare i tasti freccia, più e meno )        ",
    "             (  confermare con INVIO  )              ",
    "┌───────────────────────────────────┬───────┬───────┐",
    "│Parametri arbitrari variabili      │ range │default│",
    "├───────────────────────────────────┼───────┤───────┤",
};
constexpr std::string_view frame_blank_row =
    "│                                   │       │       │";
constexpr std::string_view frame_bottom = "└───────────────────────────────────┴───────┴───────┘";
constexpr std::string_view frame_bar = "│";

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// "80", "1.35": the shown default as plain number text, without its sign position.
std::string default_text(float value) {
    return console::plain_number_text(value).substr(1);
}

// The label column: the label, then the shown default where the format puts the value's first
// digit, then the unit.
std::string label_column(const design::SetupParameter& parameter) {
    const std::size_t digits = label_value_offset + parameter.format.find('#');
    std::string text =
        padded(std::string(parameter.label), digits) + default_text(parameter.shown_default);
    if (!parameter.unit.empty()) {
        text += ' ';
        text += parameter.unit;
    }
    return padded(std::move(text), label_width);
}

std::string parameter_line(const design::SetupParameter& parameter) {
    const std::string bar(frame_bar);
    return bar + label_column(parameter) + bar + std::string(parameter.range) + bar +
           padded("  " + default_text(parameter.shown_default), column_width) + bar;
}

// The frame's lines in code page 437, built and converted once.
const std::vector<std::string>& frame_lines() {
    static const std::vector<std::string> converted = [] {
        std::vector<std::string> lines;
        for (std::string_view line : frame_head) {
            lines.push_back(console::utf8_to_cp437(line));
        }
        for (const design::SetupParameter& parameter : design::setup_parameters) {
            if (&parameter != &design::setup_parameters.front()) {
                lines.push_back(console::utf8_to_cp437(frame_blank_row));
            }
            lines.push_back(console::utf8_to_cp437(parameter_line(parameter)));
        }
        lines.push_back(console::utf8_to_cp437(frame_bottom));
        return lines;
    }();
    return converted;
}

constexpr int screen_row_of(int row) {
    return frame_top_row + first_parameter_line + 2 * row;
}
constexpr int value_column = 40;
constexpr int last_row = static_cast<int>(design::setup_parameters.size()) - 1;

const design::SetupParameter& parameter_of(int row) {
    return design::setup_parameters[static_cast<std::size_t>(row)];
}

void draw_frame(console::Console& console) {
    console.set_colours(colour::light_grey, colour::blue);
    int row = frame_top_row;
    for (const std::string& line : frame_lines()) {
        console.move_cursor(row++, frame_column);
        console.print_text(line, console::LineEnd::no);
    }
}

void draw_value(console::Console& console, const SetupParameters& setup, int row) {
    const design::SetupParameter& parameter = parameter_of(row);
    console.move_cursor(screen_row_of(row), value_column);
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
    const design::SetupParameter& parameter = parameter_of(current_row);
    float& value = setup.*parameter.value;
    if (key_code == key::keypad_plus && value < parameter.step_up_below) {
        value = value + parameter.step;
    } else if (key_code == key::keypad_minus && value > parameter.step_down_above) {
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
