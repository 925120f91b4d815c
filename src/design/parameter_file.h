// The parameter file: the four setup parameters as plain number lines, read at start-up and
// written by the setup screen.
#pragma once

#include <string_view>

#include "console/console.h"
#include "design/design.h"

namespace trasfo::design {

// The parameter file, in the current directory.
inline constexpr std::string_view parameter_file_name = "param.dat";

// Reads the four parameters into both copies, each value as soon as it is read; false when the
// file cannot be opened or ends before the fourth value.
bool read_parameter_file(console::Console& console, SetupParameters& setup_copy,
                         SetupParameters& active_copy);

// Writes the four parameters; the file takes the place of the old one only when complete. The
// first failure is the one returned.
console::FileStatus write_parameter_file(console::Console& console, const SetupParameters& setup);

}  // namespace trasfo::design
