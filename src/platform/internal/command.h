// External commands (private to the console): a command line through /bin/sh -c.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trasfo::platform {

// The directory of the program's own helpers (the viewer "lis"): libexec/trasfo beside the
// directory of the executable in an installed tree, or below it in the build tree. Nothing when
// neither exists.
std::optional<std::filesystem::path> helper_directory();

// The environment a command gets: this process's own, as NAME=value entries, with the helper
// directory appended at the end of PATH, so that a user's own commands of the same name win.
std::vector<std::string> command_environment();

// PATH with a directory appended; an unset PATH stands for the system's default one.
std::string path_with(const char* path, const std::filesystem::path& directory);

// Runs the command line through /bin/sh -c with the given environment and waits for it to end.
// The command's standard error is error_fd. SIGINT and SIGQUIT, which the terminal sends to the
// command too, are ignored while it runs, as the shell's system() does; the command itself gets
// every signal with its default action. Returns the wait status, or -1 when no shell started.
int run_shell_command(const std::string& command_line, const std::vector<std::string>& environment,
                      int error_fd);

}  // namespace trasfo::platform
