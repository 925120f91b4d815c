// The real terminal: ncursesw sets it up; the session holds it, the input pump reads its bytes
// through the input decoder, the painter shows the virtual screen on it; tones go through ALSA,
// commands through /bin/sh.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/unique_fd.h"
#include "platform/internal/command.h"
#include "platform/internal/terminal_input.h"
#include "platform/internal/terminal_painter.h"
#include "platform/internal/terminal_profile.h"
#include "platform/internal/terminal_session.h"
#include "platform/internal/terminal_signals.h"
#include "platform/internal/terminfo.h"
#include "platform/internal/tone.h"
#include "platform/platform.h"

namespace trasfo::platform {

using console::Terminal;
namespace {

// Asked once at start-up: the keyboard protocol's flags, the terminal's name and version
// (XTVERSION), and the primary device attributes, which every terminal answers, and last.
constexpr std::string_view start_up_queries = "\x1b[?u\x1b[>0q\x1b[c";

// Whether the program's process group has the terminal, rather than the shell.
bool in_foreground() {
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

bool no_descriptor_left() {
    const console::UniqueFd probe(fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (!probe.valid()) {
        return errno == EMFILE || errno == ENFILE;
    }
    return false;
}

bool out_of_descriptors(int number) {
    return number == EMFILE || number == ENFILE;
}

// A failed system call at start-up, in the user's words.
std::string system_failure(int number) {
    if (out_of_descriptors(number)) {
        return "nessun descrittore di file libero";
    }
    return std::strerror(number);
}

// Curses gives no reason of its own: the likely ones are looked at in turn. The descriptors
// are looked at before this, since a terminal description that cannot be opened also seems
// not to exist.
std::string why_curses_failed(const Settings& settings) {
    const char* type = setting_text(settings.terminal_type);
    if (type == nullptr || *type == '\0') {
        return "la variabile TERM manca";
    }
    return terminal_strings_for(type) ? "le librerie del terminale non partono"
                                      : "descrizione del terminale non trovata";
}

class NcursesTerminal final : public Terminal {
  public:
    // The terminal, or why it cannot be had; a start that fails for want of descriptors is
    // no fault of the terminal's, and is not said to be.
    struct Opened {
        std::unique_ptr<Terminal> terminal;
        std::string failure;
        bool terminal_at_fault = true;
    };
    static Opened open(const Settings& settings);
    ~NcursesTerminal() override;

    void present(const Screen& screen) override;
    void present_last_clear(const Screen& screen) override;
    std::optional<Keystroke> next_keystroke() override;
    bool keystroke_waiting() override;
    std::optional<Keystroke> next_answer(const Screen& screen, std::string_view question) override;
    void bell() override;
    void play_notes(std::span<const Note> notes) override { tone_.play(notes); }
    console::CommandOutcome run_command(const std::string& command_line) override;

  private:
    NcursesTerminal(SCREEN* curses, std::unique_ptr<TerminalSignals> signals,
                    const termios& user_modes, const Settings& settings);

    TerminalProfile ask_the_terminal();
    void give_back_terminal();
    void attend_to_events();
    void take_terminal_back();
    void stop_for_the_shell();

    const Settings settings_;
    SCREEN* curses_;
    std::unique_ptr<TerminalSignals> signals_;
    TerminalSession session_;
    TerminalInput input_;
    TerminalPainter painter_;
    bool answering_ = false;   // a question waits for its answer, also in a small window
    bool modes_lost_ = false;  // continued after a stop it did not see, not yet set again
    std::atomic<bool> tone_failed_{false};
    TonePlayer tone_;  // last, so that its thread ends before the rest goes
};

NcursesTerminal::Opened NcursesTerminal::open(const Settings& settings) {
    const auto system_call_failed = [](int number) {
        return Opened{nullptr, system_failure(number), !out_of_descriptors(number)};
    };
    auto signals = TerminalSignals::install();
    if (signals == nullptr) {
        return system_call_failed(errno);
    }
    termios user_modes{};
    if (tcgetattr(STDIN_FILENO, &user_modes) != 0) {
        return system_call_failed(errno);
    }
    // The size the terminal reports wins over LINES and COLUMNS left in the environment.
    use_tioctl(TRUE);
    // Signals first: ncurses then leaves SIGINT, SIGTERM and SIGWINCH to us.
    SCREEN* curses = newterm(nullptr, stdout, stdin);
    if (curses == nullptr) {
        if (no_descriptor_left()) {
            return system_call_failed(EMFILE);
        }
        return {nullptr, why_curses_failed(settings)};
    }
    set_term(curses);
    if (terminal_capability("cup").empty()) {  // the form needs cursor addressing
        endwin();
        delscreen(curses);
        return {nullptr, "il terminale non sa spostare il cursore"};
    }
    return {std::unique_ptr<Terminal>(
                new NcursesTerminal(curses, std::move(signals), user_modes, settings)),
            {}};
}

NcursesTerminal::NcursesTerminal(SCREEN* curses, std::unique_ptr<TerminalSignals> signals,
                                 const termios& user_modes, const Settings& settings)
    : settings_(settings),
      curses_(curses),
      signals_(std::move(signals)),
      session_(*signals_, user_modes),
      input_(settings_),
      painter_(is_utf8_charset(settings_.charset),
               {.asked = setting_text(settings_.colours),
                .colour_term = setting_text(settings_.colour_term),
                .terminal_type = setting_text(settings_.terminal_type),
                .description_has_rgb = false}),
      tone_(tone_device_name(settings_.audio_device), [this] {
          tone_failed_ = true;
          signals_->wake();
      }) {
    session_.enter(ask_the_terminal());
    painter_.hide_cursor();
}

NcursesTerminal::~NcursesTerminal() {
    give_back_terminal();
    delscreen(curses_);
}

// One batch of queries, and a short wait for the replies (longer over SSH): they tell whether
// the keyboard protocol is there and whether this is xterm.
TerminalProfile NcursesTerminal::ask_the_terminal() {
    session_.write(start_up_queries);
    const TerminalReplies& replies = input_.await_replies(
        reply_wait_ms(setting_text(settings_.ssh_tty), setting_text(settings_.ssh_connection)));
    TerminalProfile profile(
        TerminalFindings{replies.keyboard_protocol, replies.version(), input_.keyboard().family,
                         setting_text(settings_.terminal_type),
                         setting_text(settings_.xterm_version), setting_text(settings_.plus_minus)},
        terminal_capability);
    input_.set_kitty_protocol(profile.quirks().kitty_protocol);
    return profile;
}

void NcursesTerminal::give_back_terminal() {
    session_.give_back(painter_.hand_over());
}

// Signals noted since the last look, a resize, a tone that found no device.
void NcursesTerminal::attend_to_events() {
    if (const int signal = signals_->ending_signal(); signal != 0) {
        give_back_terminal();
        TerminalSignals::die_of(signal);
    }
    if (session_.closed()) {
        return;
    }
    const bool stopped = signals_->take_stop_request();
    if (stopped) {
        stop_for_the_shell();
    }
    // Stopped from outside (SIGSTOP) the program had no chance to give the terminal back, and
    // the shell has since had it its own way; after a stop of its own the terminal was taken
    // back already.
    if (signals_->take_continued() && !stopped) {
        modes_lost_ = true;
    }
    // Going on after a stop notes a resize too: the screen is repainted once, and not from
    // the background, where the shell has the terminal.
    bool repaint = signals_->take_resize() || stopped;
    if (modes_lost_ && in_foreground()) {
        modes_lost_ = false;
        session_.set_modes_again();
        repaint = true;
    }
    if (repaint && !modes_lost_) {
        painter_.repaint();
    }
    if (tone_failed_.exchange(false)) {
        beep();
    }
}

void NcursesTerminal::present(const Screen& screen) {
    attend_to_events();
    if (session_.closed()) {
        return;
    }
    painter_.show(screen);
}

// The program's own screen goes when the terminal is given back: clearing it in the default
// colours is enough. Without one (the Linux console) the clear stays, in the program's colours,
// once the program has ended.
void NcursesTerminal::present_last_clear(const Screen& screen) {
    attend_to_events();
    if (session_.closed()) {
        return;
    }
    if (session_.profile().quirks().own_screen) {
        painter_.clear_in_default_colours();
    } else {
        painter_.show(screen);
    }
}

void NcursesTerminal::bell() {
    if (!session_.closed()) {
        beep();
    }
}

// Keys wait while the window is too small to show the screen: they act once it can be seen.
// Esc does not wait: the keys before it are dropped unacted, so that nothing is done unseen.
// The answer to a question does not wait either.
std::optional<Keystroke> NcursesTerminal::next_keystroke() {
    for (;;) {
        attend_to_events();
        if (session_.closed()) {
            return std::nullopt;
        }
        if (painter_.window_fits() || answering_ || input_.skip_to_escape()) {
            if (const auto keystroke = input_.take()) {
                return apply_plus_minus_rule(*keystroke, session_.profile().plus_minus());
            }
        }
        if (input_.ended()) {
            if (!input_.keys_left() || !(painter_.window_fits() || answering_)) {
                give_back_terminal();
                return std::nullopt;
            }
            continue;
        }
        input_.wait(*signals_);
    }
}

// A keystroke the decoder holds from bytes already read. Keys typed together come in one read;
// asking the terminal for more would cost a system call per key. next_keystroke() attends to
// signals and resizes before it takes one.
bool NcursesTerminal::keystroke_waiting() {
    return !session_.closed() && painter_.window_fits() && input_.holds_keystroke();
}

std::optional<Keystroke> NcursesTerminal::next_answer(const Screen& screen,
                                                      std::string_view question) {
    answering_ = true;
    painter_.set_question(question);
    present(screen);
    std::optional<Keystroke> answer = next_keystroke();
    painter_.set_question(std::nullopt);
    answering_ = false;
    return answer;
}

// The terminal goes back to the user's modes for the command and returns to the program's
// afterwards, repainted whole on the next refresh.
// A hang-up or SIGTERM while the command runs ends the command and then the program.
console::CommandOutcome NcursesTerminal::run_command(const std::string& command_line) {
    attend_to_events();
    const bool holding = !session_.closed();
    if (holding) {
        session_.lend(painter_.hand_over());
        session_.clear_without_alternate_screen();
    }
    const CommandWatch watch{signals_->wake_fd(), [this] {
                                 signals_->clear_wake();
                                 return signals_->ending_signal();
                             }};
    const int error_fd = session_.user_stderr() >= 0 ? session_.user_stderr() : STDERR_FILENO;
    const console::CommandOutcome outcome = run_shell_command(
        command_line, command_environment(settings_.environment), error_fd, watch);
    if (const int signal = signals_->ending_signal(); signal != 0 && holding) {
        session_.keep_lent();
        TerminalSignals::die_of(signal);
    }
    if (holding) {
        take_terminal_back();
    }
    attend_to_events();
    return outcome;
}

void NcursesTerminal::take_terminal_back() {
    session_.take_back();
    painter_.forget_terminal();
}

// A stop asked from outside (kill -TSTP; Ctrl+Z is a key here) gives the terminal to the shell
// until the program goes on, and then takes it back.
void NcursesTerminal::stop_for_the_shell() {
    session_.lend(painter_.hand_over());
    signals_->stop_now();
    take_terminal_back();
}

}  // namespace

std::unique_ptr<console::Terminal> open_real_terminal(const Settings& settings) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("Serve un terminale: ingresso e uscita standard non lo sono.\n", stderr);
        return nullptr;
    }
    NcursesTerminal::Opened opened = NcursesTerminal::open(settings);
    if (opened.terminal == nullptr) {
        const char* type = setting_text(settings.terminal_type);
        if (opened.terminal_at_fault) {
            std::fprintf(stderr, "Terminale non utilizzabile (TERM=%s): %s.\n", type ? type : "",
                         opened.failure.c_str());
        } else {
            std::fprintf(stderr, "Impossibile partire: %s.\n", opened.failure.c_str());
        }
    }
    return std::move(opened.terminal);
}

}  // namespace trasfo::platform
