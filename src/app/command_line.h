// The command line. Without arguments the program opens its form; the few options it knows
// print a text and end, before the terminal is touched.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace trasfo::app {

enum class Request { run, help, version, refusal };

struct CommandLine {
    Request request = Request::run;
    // --officina: the workshop screen on F2.
    bool workshop = false;
    // For a refusal, the one line that says why, without its line end.
    std::string refusal;
};

// Reads the arguments after the program's name, by the GNU conventions: long options, also
// abbreviated while unambiguous, short options, also grouped, and "--" ending the options. The
// first help, version or bad option decides; an operand is refused when nothing else was asked.
CommandLine read_command_line(std::span<const char* const> arguments);

// The texts of --help and --version, in UTF-8.
std::string usage_text();
std::string version_text();

// Prints what the command line asks for, in CHARSET, and gives the exit status: 0 for the help
// and the version, 2 for a refusal, 1 when the text could not be written. Nothing when the
// program is to run.
std::optional<int> answer_command_line(const CommandLine& command_line, std::FILE* out,
                                       std::FILE* err, const std::string& charset);

}  // namespace trasfo::app
