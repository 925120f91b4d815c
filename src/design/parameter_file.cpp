// The parameter file: the four setup parameters as plain number lines, read at start-up and
// written by the setup screen, both through the one table of their order.
#include <array>

#include "design/design.h"

namespace trasfo::design {
namespace {

// The order of the lines.
constexpr std::array<float SetupParameters::*, 4> parameter_lines = {
    &SetupParameters::efficiency,
    &SetupParameters::section_index,
    &SetupParameters::transfer_index,
    &SetupParameters::fill_index,
};

}  // namespace

bool read_parameter_file(console::Console& console, SetupParameters& setup_copy,
                         SetupParameters& active_copy) {
    console::FileReader file = console.open_text_file(parameter_file_name);
    bool complete = file.ok();
    for (std::size_t i = 0; complete && i < parameter_lines.size(); ++i) {
        const console::NumberRead read = file.read_number();
        complete = read.ok();
        if (complete) {
            active_copy.*parameter_lines[i] = read.value;
            setup_copy.*parameter_lines[i] = read.value;
        }
    }
    return complete;
}

console::FileStatus write_parameter_file(console::Console& console, const SetupParameters& setup) {
    console::FileLines lines(console.create_text_file(parameter_file_name));
    for (float SetupParameters::*parameter : parameter_lines) {
        lines.number(setup.*parameter);
    }
    return lines.finish();
}

}  // namespace trasfo::design
