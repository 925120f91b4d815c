// Typed values on the bench: a number typed for the current field on row 25, set on the field's
// stepping grid and within its range.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "edit/edit.h"
#include "edit/field_groups.h"
#include "form/form.h"

namespace trasfo::edit {
namespace {

namespace colour = console::colour;

// A group's grid and range: a value is a whole number of steps of multiple / divisions, from
// lowest to highest. The flux density steps by 100 gauss up to grid_change and by 500 above.
struct ValueGrid {
    Group group;
    double multiple;
    double divisions;
    double lowest;
    double highest;
};

constexpr ValueGrid value_grids[] = {
    {Group::primary_voltage, 1, 1, 1, 500},     {Group::flux_density, 100, 1, 8000, 13000},
    {Group::low_voltage, 1, 10, 0, 100},        {Group::high_voltage, 1, 1, 0, 500},
    {Group::secondary_current, 1, 1000, 0, 20}, {Group::current_density, 1, 2, 2, 4},
};
constexpr double flux_grid_change = 10000;
constexpr double coarse_flux_multiple = 500;

const ValueGrid& grid_of(int field) {
    const Group group = group_of_field(field);
    return *std::find_if(std::begin(value_grids), std::end(value_grids),
                         [group](const ValueGrid& grid) { return grid.group == group; });
}

constexpr int message_row = 25;
constexpr std::string_view value_prompt = "Valore: ";
constexpr std::string_view refusal =
    "Non è un numero: cifre e al più un punto o una virgola - premere un tasto";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

void clear_message_row(console::Console& console, int foreground, int background) {
    console.set_colours(foreground, background);
    console.move_cursor(message_row, 1);
    console.screen().put_characters(std::string(console::screen_columns, ' '));
    console.move_cursor(message_row, 1);
}

// The value as the form shows it, without the spaces of its format.
std::string shown_value(const design::Design& design, int field) {
    const std::string_view format = form::field_table()[static_cast<std::size_t>(field - 1)].format;
    const console::FormatItem item = design.value(field);
    std::string text = console::format_items(format, std::span(&item, 1));
    std::erase(text, ' ');
    return text;
}

}  // namespace

bool opens_typed_value(console::Keystroke keystroke) {
    const char c = static_cast<char>(keystroke.character);
    return is_digit(c) || c == '.' || c == ',' || c == '=';
}

std::optional<double> number_typed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    std::string digits(text);
    int points = 0;
    bool any_digit = false;
    for (char& c : digits) {
        if (c == ',' || c == '.') {
            c = '.';
            ++points;
        } else if (is_digit(c)) {
            any_digit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any_digit || points > 1) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        return HUGE_VAL;
    }
    return end == digits.data() + digits.size() ? std::optional(value) : std::nullopt;
}

float value_on_grid(int field, double value) {
    const ValueGrid& grid = grid_of(field);
    const double multiple = grid.group == Group::flux_density && value > flux_grid_change
                                ? coarse_flux_multiple
                                : grid.multiple;
    const double clamped = std::clamp(value, grid.lowest, grid.highest);
    const double steps = std::round(clamped * grid.divisions / multiple);
    return static_cast<float>(
        std::clamp(steps * multiple / grid.divisions, grid.lowest, grid.highest));
}

void type_value(console::Console& console, design::Design& design, int field,
                console::Keystroke first) {
    std::string initial = first.character == '='
                              ? shown_value(design, field)
                              : std::string(1, static_cast<char>(first.character));
    for (;;) {
        clear_message_row(console, colour::black, colour::cyan);
        const console::LineAnswer answer = console.read_line(
            value_prompt,
            {.initial = initial, .esc_gives_up = true, .whole_line = true, .line_end = false});
        if (answer.ending != console::LineEnding::entered) {
            break;
        }
        if (const std::optional<double> number = number_typed(answer.text)) {
            design.value(field) = value_on_grid(field, *number);
            break;
        }
        clear_message_row(console, colour::bright_white, colour::red);
        console.screen().put_characters(console::utf8_to_cp437(refusal));
        (void)console.read_keystroke();
        if (console.input_ended()) {
            break;
        }
        initial.clear();
    }
    form::draw_legend(console);
}

}  // namespace trasfo::edit
