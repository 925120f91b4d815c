// The parameter file: the four setup parameters as plain number lines, read at start-up and
// written by the setup screen, both in the order of the setup parameters' table.
#include "design/parameter_file.h"

#include <filesystem>
#include <vector>

namespace trasfo::design {

namespace {

namespace fs = std::filesystem;

bool is_missing(console::FileStatus status) {
    return status.error == console::FileError::not_found ||
           status.error == console::FileError::directory_missing;
}

// The working directory's file, else the first fallback that exists. A file that exists but
// cannot be opened ends the search: its failure is the one the reader reports.
console::FileReader open_parameter_file(console::Console& console,
                                        const std::vector<fs::path>& fallbacks) {
    console::FileReader opened = console.open_text_file(parameter_file_name);
    for (auto place = fallbacks.begin(); is_missing(opened.status()) && place != fallbacks.end();
         ++place) {
        opened = console::open_named_file(*place);
    }
    return opened;
}

}  // namespace

std::vector<fs::path> parameter_file_fallbacks(const ParameterFileHomes& homes) {
    std::vector<fs::path> places;
    const fs::path file_name(parameter_file_name);
    if (homes.config_home && fs::path(*homes.config_home).is_absolute()) {
        places.push_back(fs::path(*homes.config_home) / "trasfo" / file_name);
    } else if (homes.home && !homes.home->empty()) {
        places.push_back(fs::path(*homes.home) / ".config" / "trasfo" / file_name);
    }
    if (homes.installed) {
        places.push_back(*homes.installed / file_name);
    }
    return places;
}

bool read_parameter_file(console::Console& console, const std::vector<fs::path>& fallbacks,
                         SetupParameters& setup_copy, SetupParameters& active_copy) {
    console::FileReader file = open_parameter_file(console, fallbacks);
    bool complete = file.ok();
    for (std::size_t i = 0; complete && i < setup_parameters.size(); ++i) {
        const console::NumberRead read = file.read_number();
        complete = read.ok();
        if (complete) {
            active_copy.*setup_parameters[i].value = read.value;
            setup_copy.*setup_parameters[i].value = read.value;
        }
    }
    return complete;
}

console::FileStatus write_parameter_file(console::Console& console, const SetupParameters& setup) {
    console::FileLines lines(console.create_text_file(parameter_file_name));
    for (const SetupParameter& parameter : setup_parameters) {
        lines.number(setup.*parameter.value);
    }
    return lines.finish();
}

}  // namespace trasfo::design
