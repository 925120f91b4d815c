// External commands (private to the console): a command line through /bin/sh -c.
#pragma once

#include <string>
#include <vector>

namespace trasfo::console {

// The environment a command gets: this process's own, as NAME=value entries.
std::vector<std::string> command_environment();

// Runs the command line through /bin/sh -c with the given environment and waits for it to end.
// The command's standard error is error_fd. SIGINT and SIGQUIT, which the terminal sends to the
// command too, are ignored while it runs, as the shell's system() does; the command itself gets
// every signal with its default action. Returns the wait status, or -1 when no shell started.
int run_shell_command(const std::string& command_line, const std::vector<std::string>& environment,
                      int error_fd);

}  // namespace trasfo::console
