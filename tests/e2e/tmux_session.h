// A program running in a real terminal emulator for end-to-end tests: tmux on a private socket,
// one window of a given size. Keys go in with send-keys; the screen comes back as text and as
// cells with their colours. Every wait polls with a timeout.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trasfo::e2e {

using namespace std::chrono_literals;

// Long enough for a slow, busy machine; a wait that succeeds returns as soon as it can.
inline constexpr std::chrono::milliseconds default_timeout = 15s;

struct SessionOptions {
    std::vector<std::string> command;  // program and arguments, run directly (no shell)
    std::filesystem::path directory = std::filesystem::current_path();
    // Added to the program's environment; TERM and LANG default to tmux-256color and C.UTF-8.
    std::vector<std::pair<std::string, std::string>> environment;
    int columns = 80;
    int rows = 25;
};

// One cell of the pane: its character as UTF-8 and its colours as terminal colour numbers
// (0-255, -1 for the terminal's default), as tmux reports them.
struct PaneCell {
    std::string character = " ";
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool line_drawing = false;  // drawn from the terminal's line-drawing set
};

class TmuxSession {
  public:
    // Starts the program in a new tmux server; nothing when tmux cannot start it (why is put in
    // *error when given).
    static std::unique_ptr<TmuxSession> start(const SessionOptions& options,
                                              std::string* error = nullptr);
    ~TmuxSession();  // ends the server and everything in it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Keys by tmux's names ("Enter", "C-Up", "KP+", "s"), one after the other.
    bool send_keys(const std::vector<std::string>& keys);
    // Text as typed, character by character.
    bool send_text(std::string_view text);
    bool resize(int columns, int rows);

    // The pane's rows as text, trailing blanks kept.
    std::vector<std::string> screen_lines();
    std::string screen_text();  // the rows joined with '\n'
    // The pane's cells, row by row.
    std::vector<std::vector<PaneCell>> screen_cells();
    // A tmux format for the pane: "#{alternate_on} #{cursor_flag}".
    std::string display(std::string_view format);

    // Polls until the condition holds; false when the time ran out.
    static bool wait_until(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout = default_timeout);
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = default_timeout);
    bool wait_until_text_gone(std::string_view text,
                              std::chrono::milliseconds timeout = default_timeout);

    // The process running in the pane, and whether it has ended.
    int pane_pid();
    bool pane_dead();
    // Runs a tmux command on this session's server; its output, or nothing when it failed.
    std::optional<std::string> tmux(std::vector<std::string> arguments);

  private:
    explicit TmuxSession(std::string socket) : socket_(std::move(socket)) {}
    std::string socket_;
};

// Cells from the output of capture-pane -e.
std::vector<std::vector<PaneCell>> parse_styled_capture(std::string_view capture, int columns);

}  // namespace trasfo::e2e
