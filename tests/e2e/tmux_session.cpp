/*
 * Drives tmux as a child process and turns its replies into values a test can check. start puts a
 * tmux server on a socket name of its own, and the methods that act on the session or read it go
 * through tmux(), which names that socket again and runs one short-lived client to its end. Screen
 * reads ask for a fresh capture instead of keeping one, so the wait functions can poll them;
 * coloured captures pass through parse_styled_capture. The socket name is the only state a session
 * holds, and the destructor uses it to end the server.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace trasfo::e2e {
namespace {

// This process's environment without what would make tmux think it is nested in another.
std::vector<std::string> tmux_environment() {
    // Copies of the entries, so the caller must keep this vector alive while it passes pointers
    // into it.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (!text.starts_with("TMUX=") && !text.starts_with("TMUX_PANE=")) {
            environment.emplace_back(text);
        }
    }
    return environment;
}

struct Run {
    // The raw status from waitpid, not an exit code: 0 only for a normal exit with code 0. It
    // stays -1 when the program was never run, so a test for nonzero covers every failure.
    int status = -1;
    std::string output;
};

// Runs a program found on PATH, with its standard output collected and its standard error in
// `errors` (when given).
Run run_program(const std::vector<std::string>& arguments, std::string* errors) {
    int output_pipe[2], error_pipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies dup2 makes at 1 and
    // 2 lose that flag and stay open. A stray write end in a surviving descendant would keep the
    // reads below from reaching end of file.
    if (pipe2(output_pipe, O_CLOEXEC) != 0) {
        return {};
    }
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        close(output_pipe[0]);
        close(output_pipe[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error_pipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // posix_spawnp wants char* but does not write through it. The pointers borrow from
        // `arguments`, which outlives the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const std::vector<std::string> environment = tmux_environment();
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    // Returns an error number instead of setting errno; on failure there is no child to read from
    // or wait for.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write ends before draining, or read would wait for an end of
    // file that never comes.
    close(output_pipe[1]);
    close(error_pipe[1]);
    Run run;
    // tmux writes little; the error pipe is read after the output, which ends first.
    const auto drain = [](int fd, std::string& into) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0) {
                into.append(buffer, static_cast<std::size_t>(got));
            }
        }
    };
    std::string error_text;
    if (spawned == 0) {
        drain(output_pipe[0], run.output);
        drain(error_pipe[0], error_text);
        // Waiting again after an interrupting signal collects the status and leaves no zombie.
        while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
        }
    }
    close(output_pipe[0]);
    close(error_pipe[0]);
    if (errors != nullptr) {
        *errors = spawned == 0 ? error_text : std::string("cannot run ") + arguments[0];
    }
    return run;
}

// The process id separates test processes running at once, the counter the sessions within one:
// process 4321 gets trasfo-e2e-4321-1, then trasfo-e2e-4321-2.
std::string unique_socket_name() {
    static std::atomic<int> sessions{0};
    return "trasfo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
}

// The attributes in force while a capture is read. Colours are 0-255, -1 for the terminal's
// default and -2 for a direct RGB colour, whose components are not kept.
struct Style {
    int foreground = -1, background = -1;
    bool bold = false, line_drawing = false;
};

// Splits the text between "ESC[" and "m". A missing number counts as 0, as terminals take it:
// "1;31" gives {1, 31}, "1;" gives {1, 0} and "" gives {0}, so the result is never empty.
std::vector<int> sgr_parameters(std::string_view text) {
    std::vector<int> numbers;
    while (true) {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        numbers.push_back(error == std::errc{} ? value : 0);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) {
            return numbers;
        }
        text.remove_prefix(1);  // ';' or ':'
    }
}

// Applies the numbers from left to right, changing only what they name; unknown ones are ignored.
// "0;1;94" resets, sets bold and makes the foreground 94 - 90 + 8 = 12.
void apply_sgr(Style& style, std::string_view parameters) {
    const std::vector<int> numbers = sgr_parameters(parameters);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
            // Line drawing survives a reset because shift bytes in the text switch it, not SGR
            // numbers.
            style = Style{.line_drawing = style.line_drawing};
        } else if (n == 1) {
            style.bold = true;
        } else if (n == 22) {
            style.bold = false;
        } else if (n >= 30 && n <= 37) {
            style.foreground = n - 30;
        } else if (n >= 40 && n <= 47) {
            style.background = n - 40;
        } else if (n >= 90 && n <= 97) {
            style.foreground = n - 90 + 8;
        } else if (n >= 100 && n <= 107) {
            style.background = n - 100 + 8;
        } else if (n == 39) {
            style.foreground = -1;
        } else if (n == 49) {
            style.background = -1;
        } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
            (n == 38 ? style.foreground : style.background) = numbers[i + 2];
            // Steps over the operands so they are not read as attributes: in "38;5;1" the 1 is a
            // colour, not bold.
            i += 2;
        } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
            (n == 38 ? style.foreground : style.background) = -2;  // direct colour
            i += 4;
        }
    }
}

// The length comes from the lead byte alone. ASCII and stray continuation bytes give 1, so the
// parser always moves forward; 0xe2, which starts "═", gives 3.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xf0) {
        return 4;
    }
    if (lead >= 0xe0) {
        return 3;
    }
    if (lead >= 0xc0) {
        return 2;
    }
    return 1;
}

}  // namespace

// Walks the capture once: newlines open rows, escape sequences and shift bytes alter the style or
// are skipped, and anything else becomes a cell stamped with the current style.
std::vector<std::vector<PaneCell>> parse_styled_capture(std::string_view capture, int columns) {
    std::vector<std::vector<PaneCell>> rows(1);
    Style style;  // tmux carries the style over from one line to the next
    for (std::size_t at = 0; at < capture.size();) {
        const auto byte = static_cast<unsigned char>(capture[at]);
        if (byte == '\n') {
            rows.emplace_back();
            ++at;
        } else if (byte == 0x1b && at + 1 < capture.size() && capture[at + 1] == '[') {
            // Looks for the letter that ends the sequence. Without one the sequence is cut short,
            // and the rest of the capture is dropped.
            const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", at + 2);
            if (end == std::string_view::npos) {
                break;
            }
            if (capture[end] == 'm') {
                apply_sgr(style, capture.substr(at + 2, end - at - 2));
            }
            at = end + 1;
        } else if (byte == 0x1b) {
            at += 2;  // a charset designation and the like
        } else if (byte == 0x0e || byte == 0x0f) {
            // Shift-out (0x0e) selects the line-drawing set and shift-in (0x0f) leaves it; neither
            // takes a cell.
            style.line_drawing = byte == 0x0e;
            ++at;
        } else {
            // The limit keeps a character cut off at the end of the capture within bounds.
            const std::size_t length = std::min(utf8_length(byte), capture.size() - at);
            rows.back().push_back({std::string(capture.substr(at, length)), style.foreground,
                                   style.background, style.bold, style.line_drawing});
            at += length;
        }
    }
    // A final newline has opened one row too many: "a\nb\n" makes three, the last empty. An empty
    // capture ends with no rows at all.
    if (rows.back().empty()) {
        rows.pop_back();
    }
    for (auto& row : rows) {
        // Short rows are filled with default cells, a space in default colours, and longer ones
        // cut, so each row can be indexed up to `columns`.
        row.resize(static_cast<std::size_t>(columns));
    }
    return rows;
}

std::unique_ptr<TmuxSession> TmuxSession::start(const SessionOptions& options, std::string* error) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<TmuxSession> session(new TmuxSession(unique_socket_name()));
    std::string terminal_type = "tmux-256color";
    std::vector<std::string> environment = {"LANG=C.UTF-8"};
    for (const auto& [name, value] : options.environment) {
        if (name == "TERM") {
            // TERM goes through the default-terminal option, from which tmux sets it in new panes.
            terminal_type = value;
        } else {
            environment.push_back(name + "=" + value);
        }
    }
    // One client call carries several tmux commands, each ";" an argument of its own. The options
    // come before new-session so that they already hold for its pane: with remain-on-exit, even a
    // program that ends at once leaves its screen and status to be read.
    std::vector<std::string> arguments = {"start-server",
                                          ";",
                                          "set-option",
                                          "-g",
                                          "default-terminal",
                                          terminal_type,
                                          ";",
                                          "set-option",
                                          "-g",
                                          "remain-on-exit",
                                          "on",
                                          ";",
                                          "set-option",
                                          "-sg",
                                          "escape-time",
                                          "10",
                                          ";",
                                          "new-session",
                                          "-d",
                                          "-x",
                                          std::to_string(options.columns),
                                          "-y",
                                          std::to_string(options.rows),
                                          "-c",
                                          options.directory.string()};
    for (const std::string& entry : environment) {
        arguments.push_back("-e");
        arguments.push_back(entry);
    }
    // Ends new-session's options, so a dash in the program's own arguments is not taken for one of
    // them.
    arguments.push_back("--");
    arguments.insert(arguments.end(), options.command.begin(), options.command.end());
    std::vector<std::string> full = {"tmux", "-L", session->socket_, "-f", "/dev/null"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    std::string errors;
    // Called directly and not through tmux(), which discards the error text wanted here.
    const Run run = run_program(full, &errors);
    if (run.status != 0) {
        if (error != nullptr) {
            *error = "tmux did not start: " + errors;
        }
        session->socket_.clear();  // nothing to end
        return nullptr;
    }
    return session;
}

TmuxSession::~TmuxSession() {
    if (!socket_.empty()) {
        tmux({"kill-server"});
    }
}

// An empty string means the command worked and printed nothing; only nullopt means failure. That
// is why the senders test has_value() and not the text.
std::optional<std::string> TmuxSession::tmux(std::vector<std::string> arguments) {
    std::vector<std::string> full = {"tmux", "-L", socket_, "-f", "/dev/null"};
    full.insert(full.end(), arguments.begin(), arguments.end());
    Run run = run_program(full, nullptr);
    if (run.status != 0) {
        return std::nullopt;
    }
    return std::move(run.output);
}

// True says that tmux took the keys, not that the program has acted on them; the effect has to be
// awaited.
bool TmuxSession::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"send-keys"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return tmux(arguments).has_value();
}

bool TmuxSession::send_text(std::string_view text) {
    // With -l tmux does not look up key names, so "Enter" is typed as five letters.
    return tmux({"send-keys", "-l", std::string(text)}).has_value();
}

bool TmuxSession::resize(int columns, int rows) {
    return tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)})
        .has_value();
}

std::vector<std::string> TmuxSession::screen_lines() {
    const std::string capture = tmux({"capture-pane", "-p", "-N"}).value_or("");
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < capture.size()) {
        const std::size_t end = capture.find('\n', start);
        // In a last line without a newline `end` is npos, and substr stops at the end of the text.
        // "a\n\nb" gives "a", "" and "b".
        lines.push_back(capture.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

std::string TmuxSession::screen_text() {
    std::string text;
    for (const std::string& line : screen_lines()) {
        text += line;
        text += '\n';
    }
    return text;
}

std::vector<std::vector<PaneCell>> TmuxSession::screen_cells() {
    const std::string width = display("#{pane_width}");
    // Stays 0 when the width cannot be read, which leaves every row without cells.
    int columns = 0;
    std::from_chars(width.data(), width.data() + width.size(), columns);
    return parse_styled_capture(tmux({"capture-pane", "-p", "-e", "-N"}).value_or(""), columns);
}

// Trailing newlines are removed so that callers can compare the value directly. A failed query and
// an empty value both give "".
std::string TmuxSession::display(std::string_view format) {
    std::string output = tmux({"display-message", "-p", std::string(format)}).value_or("");
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

bool TmuxSession::wait_until(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it runs at least once, even with a zero
    // timeout, and once more after the last sleep. The timeout does not interrupt a condition that
    // is itself slow.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

bool TmuxSession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
    // The rows are searched joined by '\n', so a phrase that wraps onto the next row is not found.
    return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::wait_until_text_gone(std::string_view text, std::chrono::milliseconds timeout) {
    return wait_until([&] { return screen_text().find(text) == std::string::npos; }, timeout);
}

int TmuxSession::pane_pid() {
    const std::string text = display("#{pane_pid}");
    // Stays 0 when tmux gives no number.
    int pid = 0;
    std::from_chars(text.data(), text.data() + text.size(), pid);
    return pid;
}

bool TmuxSession::pane_dead() {
    // Can be asked after the program has ended because start sets remain-on-exit. A failed query
    // reads as false.
    return display("#{pane_dead}") == "1";
}

}  // namespace trasfo::e2e
