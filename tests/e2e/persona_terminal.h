// A program on a pseudo-terminal whose other end plays a terminal emulator: it answers the
// start-up queries as that terminal does, keeps its kitty keyboard flag stacks, and encodes keys
// as that terminal sends them in the modes the program set. What the program shows is followed
// by a terminal model.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/terminal_model.h"

namespace trasfo::e2e {

using namespace std::chrono_literals;

// kitty under the keyboard protocol's flags 25 (and its legacy keys without them); xterm, which
// sends the keypad's own sequences in application keypad mode; a VTE terminal (GNOME Terminal,
// xfce4-terminal), whose keypad sends plain characters with NumLock on and which answers only
// the device attributes; st, whose keypad always sends plain characters; urxvt, started from
// an xterm so that it inherits XTERM_VERSION.
enum class Persona { kitty, xterm, vte, st, urxvt };

std::string_view persona_name(Persona persona);

using Environment = std::vector<std::pair<std::string, std::string>>;

class PersonaTerminal {
  public:
    // Runs the program (arguments as given, no shell) in the directory, in a session of its own
    // on the terminal, with the persona's TERM and environment and the extra variables (which
    // win over the persona's own); nothing
    // inherited from the test's environment but HOME. The signals given are ignored in the
    // program from its start, as under nohup.
    static std::unique_ptr<PersonaTerminal> start(Persona persona,
                                                  const std::vector<std::string>& command,
                                                  const std::filesystem::path& directory,
                                                  const Environment& extra = {},
                                                  const std::vector<int>& ignored_signals = {});
    ~PersonaTerminal();
    PersonaTerminal(const PersonaTerminal&) = delete;
    PersonaTerminal& operator=(const PersonaTerminal&) = delete;

    // A key as this terminal sends it now: "KP+", "KP-", "+", "-", "Up", "Down", "Right",
    // "Enter", "Esc", "F2", "F10", "LF" (a line feed, as alacritty's keypad Enter), or a
    // lower-case letter.
    void press(std::string_view key);
    void send(std::string_view bytes);

    // What a shell does with the terminal while the program is stopped without knowing it: its
    // own terminal modes (those from before the program), the keypad and cursor keys in their
    // normal modes, and the keyboard protocol's flags cleared.
    void act_as_the_shell();

    // Replies to the program's queries wait until released, as from a slow or distant terminal.
    void hold_replies() { holding_replies_ = true; }
    void release_replies();
    // The replies held, in two pieces: the first `cut` bytes, then the rest after the gap, as
    // they may come over a network.
    void release_replies_in_pieces(std::size_t cut, std::chrono::milliseconds gap);

    // Reads what the program writes, answering it, until the condition holds or time runs out.
    bool wait_until(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = 15s);
    bool shows(int row, int column, std::string_view text);  // waits for it
    // A row as ASCII (other characters as '?').
    std::string row_text(int row) const;
    std::string screen_text() const;

    bool alternate_screen() const { return alternate_; }
    // The kitty keyboard flags pushed on each screen's stack and not popped.
    std::size_t pushed_on_alternate() const { return stacks_[1].size(); }
    std::size_t pushed_on_main() const { return stacks_[0].size(); }
    // The kitty keyboard flags in force on the screen shown now (0 when none are pushed).
    unsigned kitty_flags() const;
    // The pushes still on the alternate screen's stack each time the program left it.
    const std::vector<std::size_t>& pushed_when_leaving() const { return pushed_when_leaving_; }
    // Whether the program ever sent these bytes.
    bool received(std::string_view bytes) const;
    // How many bytes the program has sent so far.
    std::size_t received_count() const { return output_.size(); }
    // A cell as the terminal shows it now.
    const testing::Appearance& cell(int row, int column) const { return model_.cell(row, column); }

    // The program (the session leader's child), 0 once it has ended.
    pid_t program_pid() const;
    // The program's exit status as a shell tells it (128 + the signal it died of), once it has
    // ended; empty before.
    std::string exit_status(std::chrono::milliseconds timeout = 15s);
    // The terminal's modes as the program's side of it has them now.
    termios modes() const;
    const termios& modes_before() const { return modes_before_; }

  private:
    PersonaTerminal(Persona persona, int master, int slave, pid_t shell,
                    std::filesystem::path directory, const termios& modes_before);
    void pump(int timeout_ms);
    void follow(std::string_view bytes);
    void control_sequence(std::string_view sequence);
    void answer(std::string_view reply);
    std::string encode(std::string_view key) const;

    Persona persona_;
    int master_;
    int slave_;
    pid_t shell_;
    std::filesystem::path directory_;
    termios modes_before_{};
    testing::TerminalModel model_{25, 80};
    std::string output_;   // everything the program wrote
    std::string pending_;  // an escape sequence not yet complete
    bool alternate_ = false;
    bool application_keypad_ = false;
    bool application_cursor_ = false;
    std::vector<unsigned> stacks_[2];
    std::vector<std::size_t> pushed_when_leaving_;
    bool holding_replies_ = false;
    std::string held_replies_;
};

}  // namespace trasfo::e2e
