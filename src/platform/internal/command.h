// External commands (private to the platform): a command line through /bin/sh -c.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace trasfo::platform {

// The directory of the program's own helpers (the viewer "lis"): libexec/trasfo beside the
// directory of the executable in an installed tree, or below it in the build tree. Nothing when
// neither exists.
std::optional<std::filesystem::path> helper_directory();

// The environment a command gets: the process's own as read at start-up (NAME=value entries),
// with the helper directory appended at the end of PATH, so that a user's own commands of the
// same name win.
std::vector<std::string> command_environment(const std::vector<std::string>& environment);

// PATH with a directory appended; an unset PATH stands for the system's default one.
std::string path_with(const char* path, const std::filesystem::path& directory);

// What may cut the wait for a command short: whenever wake_fd turns readable, take_ending()
// empties it and gives the ending signal that arrived (SIGTERM, SIGHUP), or 0.
struct CommandWatch {
    int wake_fd = -1;
    std::function<int()> take_ending;
};

// Runs the command line through /bin/sh -c with the given environment and waits for it to end.
// The command's standard error is error_fd. SIGINT and SIGQUIT, which the terminal sends to the
// command too, are ignored while it runs, as the shell's system() does; the command itself gets
// every signal with its default action. An ending signal that the watch reports while it runs
// goes on to the command and every process it started (SIGKILL follows for those that outlive
// a grace of a second), and the wait ends: the program is not held by a command that does not
// end. Returns how the command ended, or the reason no shell started (no descriptors left).
console::CommandOutcome run_shell_command(const std::string& command_line,
                                          const std::vector<std::string>& environment, int error_fd,
                                          const CommandWatch& watch = {});

}  // namespace trasfo::platform
