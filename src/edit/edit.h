// Editing: the keys that step the design values, and the setup screen.
#pragma once

#include <cstdint>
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

// The S key: the setup screen over the form, the setup copy into the active copy, the form and
// the design name drawn anew.
void setup_command(console::Console& console, design::SetupParameters& setup_copy,
                   design::SetupParameters& active_copy, std::string_view design_name);

}  // namespace trasfo::edit
