// Editing: the keys that step the design values, and the setup screen.
#pragma once

#include <cstdint>

#include "app/state.h"

namespace trasfo::edit {

// Up and Down: the previous or next field, no wrap-around.
void move_field(app::Application& app, std::uint8_t key_code);
// Left, Right, keypad minus and plus: steps the current field's value by its group's rule.
void step_value(app::Application& app, std::uint8_t key_code);
// Enter: clears voltage and current of the secondary holding the current field.
void clear_secondary(app::Application& app);
// PgUp, PgDn, Ctrl+Up, Ctrl+Down: the extra watts by 0.5, never below 0 when stepping down.
void step_extra_watts(app::Application& app, std::uint8_t key_code);

// The S key: the setup screen over the form, the setup copy into the active copy, the form and
// the design name drawn anew.
void setup_command(app::Application& app);

}  // namespace trasfo::edit
