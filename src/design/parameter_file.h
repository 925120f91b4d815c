// The parameter file: the four setup parameters as plain number lines, read at start-up and
// written by the setup screen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "design/design.h"

namespace trasfo::design {

// The parameter file, in the current directory.
inline constexpr std::string_view parameter_file_name = "param.dat";

// What says where the parameter file is looked for when the working directory has none: the
// environment's XDG_CONFIG_HOME and HOME (nothing when unset), and the directory of the data
// installed with the program (share/trasfo beside its bin/), when it was found.
struct ParameterFileHomes {
    std::optional<std::string> config_home;
    std::optional<std::string> home;
    std::optional<std::filesystem::path> installed;
};

// The places after the working directory, in order: the user's configuration
// (XDG_CONFIG_HOME/trasfo, or HOME/.config/trasfo when that is unset, empty or not absolute;
// none without a HOME), then the installed copy.
std::vector<std::filesystem::path> parameter_file_fallbacks(const ParameterFileHomes& homes);

// Reads the four parameters into both copies, each value as soon as it is read; false when the
// file cannot be opened or ends before the fourth value. The file is the working directory's;
// only where no such name exists, the first of the fallbacks that exists.
bool read_parameter_file(console::Console& console,
                         const std::vector<std::filesystem::path>& fallbacks,
                         SetupParameters& setup_copy, SetupParameters& active_copy);

// Writes the four parameters into the working directory's file; it takes the place of the old
// one only when complete. The first failure is the one returned.
console::FileStatus write_parameter_file(console::Console& console, const SetupParameters& setup);

}  // namespace trasfo::design
