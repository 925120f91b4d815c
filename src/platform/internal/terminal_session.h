// The terminal while the program holds it: put in the program's modes, lent to a command or to
// the shell and taken back, given back for good at the end, and ready to be put back by a crash
// or a signal. What each mode takes comes from the terminal's profile. Made once curses is set
// up, for the program's lifetime.
#pragma once

#include <termios.h>

#include <optional>
#include <string_view>

#include "console/unique_fd.h"
#include "platform/internal/terminal_profile.h"
#include "platform/internal/terminal_signals.h"

namespace trasfo::platform {

class TerminalSession {
  public:
    // Sets curses' terminal modes: raw, no echo; the user's are kept to be given back.
    TerminalSession(const TerminalSignals& signals, const termios& user_modes);

    // Curses' own output first: its first refresh after a start or a return puts the terminal
    // in the program's screen (the alternate screen, cleared).
    void write(std::string_view text);

    // The program's modes on, standard error hidden, the crash restore armed.
    void enter(TerminalProfile profile);
    const TerminalProfile& profile() const { return *profile_; }

    // The terminal is the user's again, for good: the attributes normal with the bytes given,
    // the modes off, the user's terminal modes, standard error back.
    void give_back(std::string_view attributes_normal);
    bool closed() const { return closed_; }

    // Lent to a command or to the shell, and taken back afterwards.
    void lend(std::string_view attributes_normal);
    void take_back();
    // Where the terminal has no screen of its own for the program, a command would start on
    // top of the program's screen, in its last colours: the screen is cleared for it.
    void clear_without_alternate_screen() const;
    // The program ends while the terminal is lent: it stays the user's, in the user's modes,
    // with whatever an ended command left undone (colours, a hidden cursor, its own screen)
    // undone.
    void keep_lent();

    // After a stop the program did not see, once it has the terminal again: curses' terminal
    // modes and the profile's modes set again, nothing pushed or saved a second time.
    void set_modes_again();

    // The user's standard error, while the program hides it; -1 otherwise.
    int user_stderr() const { return user_stderr_.valid() ? user_stderr_.get() : -1; }

  private:
    void arm_crash_restore();
    void hide_stderr();
    void show_stderr();

    const TerminalSignals& signals_;
    termios user_modes_;
    std::optional<TerminalProfile> profile_;
    bool closed_ = false;             // the terminal is the user's again, for good
    bool curses_refresh_due_ = true;  // curses has output of its own to send
    console::UniqueFd user_stderr_;
};

}  // namespace trasfo::platform
