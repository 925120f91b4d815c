// The parameter file: the four setup parameters as plain number lines, read at start-up and
// written by the setup screen, both in the order of the setup parameters' table.
#include "design/parameter_file.h"

namespace trasfo::design {

bool read_parameter_file(console::Console& console, SetupParameters& setup_copy,
                         SetupParameters& active_copy) {
    bool complete = console.close_files().ok() && console.open_text_file(parameter_file_name).ok();
    for (std::size_t i = 0; complete && i < setup_parameters.size(); ++i) {
        const console::NumberRead read = console.read_number();
        complete = read.ok();
        if (complete) {
            active_copy.*setup_parameters[i].value = read.value;
            setup_copy.*setup_parameters[i].value = read.value;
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
    for (const SetupParameter& parameter : setup_parameters) {
        const console::FileStatus written =
            console.print_number(console::to_file, setup.*parameter.value, console::LineEnd::yes);
        if (!written.ok()) {
            // The first failure is the one to report; closing only gives the file up.
            (void)console.close_files();
            return written;
        }
    }
    return console.close_files();
}

}  // namespace trasfo::design
