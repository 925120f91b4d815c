// Editing: the keys that step the design values, and the setup screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "design/design.h"

namespace trasfo::edit {

// Up and Down: the previous or next field, no wrap-around.
void move_field(int& current_field, std::uint8_t key_code);
// Left, Right, keypad minus and plus: steps the current field's value by its group's rule.
void step_value(design::Design& design, int current_field, std::uint8_t key_code);
// Enter: clears voltage and current of the secondary holding the current field.
void clear_secondary(design::Design& design, int current_field);
// PgUp, PgDn, Ctrl+Up, Ctrl+Down: the extra watts by 0.5, never below 0 when stepping down.
void step_extra_watts(design::Design& design, std::uint8_t key_code);

// Typed values on the bench. A digit, a decimal point, a comma or '=' opens the entry.
bool opens_typed_value(console::Keystroke keystroke);
// The number of a typed text: digits with at most one decimal point or comma, blanks around;
// nothing for any other text.
std::optional<double> number_typed(std::string_view text);
// The value a field takes for a typed number: the nearest on the field's stepping grid, within
// its range.
float value_on_grid(int field, double value);
// "Valore: " on row 25 holding the key typed (for '=', the value as the form shows it); Enter
// sets the field, a text that is no number is refused and asked again, Esc on an empty entry
// gives up. Row 25 shows the legend again afterwards.
void type_value(console::Console& console, design::Design& design, int field,
                console::Keystroke first);

// The S key: the setup screen over the form, the setup copy into the active copy, the form and
// the design name drawn anew.
void setup_command(console::Console& console, design::SetupParameters& setup_copy,
                   design::SetupParameters& active_copy, std::string_view design_name);

}  // namespace trasfo::edit
