#define NCURSES_WIDECHAR 1

#include "platform/internal/terminal_session.h"

#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/internal/terminal_output.h"
#include "platform/internal/terminfo.h"

namespace trasfo::platform {

TerminalSession::TerminalSession(const TerminalSignals& signals, const termios& user_modes)
    : signals_(signals), user_modes_(user_modes) {
    raw();  // no flow control, no signal keys: Ctrl+S, Ctrl+C, Ctrl+Z are keys
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    meta(stdscr, TRUE);
    typeahead(-1);  // every refresh completes, also with keys waiting
    // Curses reads no key here, so it learns none of the terminal's key sequences (keypad): the
    // input decoder knows them, and the keypad mode is one of the profile's modes.
}

void TerminalSession::write(std::string_view text) {
    // Otherwise curses has nothing to send, and a refresh would compare its whole screen for
    // nothing.
    if (curses_refresh_due_) {
        doupdate();
        curses_refresh_due_ = false;
    }
    write_all(STDOUT_FILENO, text);
}

// The keyboard protocol is pushed once the alternate screen is on, which curses' own output,
// written first, sees to.
void TerminalSession::enter(TerminalProfile profile) {
    profile_ = std::move(profile);
    write(profile_->enter_modes());
    hide_stderr();
    arm_crash_restore();
}

// A crash must not leave the user in the program's modes: what it takes to get out of them is
// prepared now, for a signal handler that can do no more than write it.
void TerminalSession::arm_crash_restore() {
    signals_.arm_crash_restore(profile_->crash_restore(), user_modes_);
}

// Whatever a library prints on stderr would land on the form.
void TerminalSession::hide_stderr() {
    if (!isatty(STDERR_FILENO)) {
        return;
    }
    const console::UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    user_stderr_ = console::UniqueFd(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3));
    if (null.valid() && user_stderr_.valid()) {
        // Standard error that cannot be hidden stays on the terminal: a library's message may
        // then show over the form until the next frame, and nothing more is lost.
        [[maybe_unused]] const int hidden = dup2(null.get(), STDERR_FILENO);
    }
}

void TerminalSession::show_stderr() {
    if (user_stderr_.valid()) {
        // Where it cannot be given back, standard error stays /dev/null: the program's own
        // messages after that are lost, the terminal is not.
        [[maybe_unused]] const int shown = dup2(user_stderr_.get(), STDERR_FILENO);
        user_stderr_.reset();
    }
}

void TerminalSession::give_back(std::string_view attributes_normal) {
    if (closed_) {
        return;
    }
    closed_ = true;
    signals_.disarm_crash_restore();
    write_all(STDOUT_FILENO, attributes_normal);
    write(profile_->leave_modes());
    endwin();
    // The user's modes, as well as the terminal takes them: there is nothing else to give back.
    [[maybe_unused]] const int modes_back = tcsetattr(STDIN_FILENO, TCSADRAIN, &user_modes_);
    show_stderr();
}

void TerminalSession::lend(std::string_view attributes_normal) {
    signals_.disarm_crash_restore();
    write_all(STDOUT_FILENO, attributes_normal);
    write(profile_->leave_modes());
    def_prog_mode();
    endwin();
}

void TerminalSession::clear_without_alternate_screen() const {
    if (!profile_->quirks().own_screen) {
        write_all(STDOUT_FILENO, terminal_capability("sgr0") + terminal_capability("op") +
                                     terminal_capability("clear"));
    }
}

void TerminalSession::take_back() {
    reset_prog_mode();
    curses_refresh_due_ = true;
    write(profile_->enter_modes());
    arm_crash_restore();
}

void TerminalSession::keep_lent() {
    closed_ = true;
    write_all(STDOUT_FILENO, terminal_capability("sgr0") + terminal_capability("op") +
                                 terminal_capability("cnorm") + terminal_capability("rmcup"));
    // The user's modes, as well as the terminal takes them: there is nothing else to give back.
    [[maybe_unused]] const int modes_back = tcsetattr(STDIN_FILENO, TCSADRAIN, &user_modes_);
    show_stderr();
}

void TerminalSession::set_modes_again() {
    reset_prog_mode();
    write(profile_->modes_again());
}

}  // namespace trasfo::platform
