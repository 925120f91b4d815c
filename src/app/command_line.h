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
    // --officina: the bench, with the workshop screen on F2; --classico: the classic program,
    // whatever the environment and the other options say.
    bool workshop = false;
    bool classic = false;
    // The operand NOME: the design to start with, as the shell gave it (a trailing ".dat"
    // dropped).
    std::optional<std::string> design;
    // For a refusal, the one line that says why, without its line end.
    std::string refusal;
};

// Reads the arguments after the program's name, by the GNU conventions: long options, also
// abbreviated while unambiguous, short options, also grouped, and "--" ending the options, before
// or after the one operand, the design's name. The first help, version or bad option decides; a
// second operand is refused when nothing else was asked.
CommandLine read_command_line(std::span<const char* const> arguments);

// Whether the program runs as the bench: --officina, or TRASFO_OFFICINA (its value, nothing when
// unset) set to anything but an empty text or 0; never with --classico.
bool runs_as_bench(const CommandLine& command_line, const std::optional<std::string>& officina);

// The texts of --help and --version, in UTF-8.
std::string usage_text();
std::string version_text();

// Prints what the command line asks for, in CHARSET, and gives the exit status: 0 for the help
// and the version, 2 for a refusal, 1 when the text could not be written. Nothing when the
// program is to run.
std::optional<int> answer_command_line(const CommandLine& command_line, std::FILE* out,
                                       std::FILE* err, const std::string& charset);

}  // namespace trasfo::app
