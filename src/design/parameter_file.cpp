// The parameter file: the four setup parameters as plain number lines, read at start-up and
// written by the setup screen, both through the one table of their order.
#include "design/parameter_file.h"

#include <array>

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
    bool complete = console.close_files().ok() && console.open_text_file(parameter_file_name).ok();
    for (std::size_t i = 0; complete && i < parameter_lines.size(); ++i) {
        const console::NumberRead read = console.read_number();
        complete = read.ok();
        if (complete) {
            active_copy.*parameter_lines[i] = read.value;
            setup_copy.*parameter_lines[i] = read.value;
        }
    }
    (void)console.close_files();
    return complete;
}

console::FileStatus write_parameter_file(console::Console& console, const SetupParameters& setup) {
    if (const console::FileStatus closed = console.close_files(); !closed.ok()) {
        return closed;
    }
    if (const console::FileStatus created = console.create_text_file(parameter_file_name);
        !created.ok()) {
        return created;
    }
    for (float SetupParameters::*parameter : parameter_lines) {
        const console::FileStatus written =
            console.print_number(console::to_file, setup.*parameter, console::LineEnd::yes);
        if (!written.ok()) {
            // The first failure is the one to report; closing only gives the file up.
            (void)console.close_files();
            return written;
        }
    }
    return console.close_files();
}

}  // namespace trasfo::design
