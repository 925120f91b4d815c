// Signals while the program holds the terminal (private to the platform).
#pragma once

#include <signal.h>
#include <termios.h>

#include <memory>
#include <string_view>

namespace trasfo::platform {

// Sets a signal's action. sigaction() fails only for a signal that does not exist or cannot be
// caught, and the program's signals are neither, so its result is left aside here, once.
inline void set_signal_action(int signal, const struct sigaction& action,
                              struct sigaction* previous = nullptr) {
    [[maybe_unused]] const int set = sigaction(signal, &action, previous);
}

// The ending signals (every signal whose default action ends the program: SIGHUP, SIGTERM,
// SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT,
// SIGIO and the real-time signals), SIGWINCH, SIGCONT and SIGTSTP only note themselves and wake
// whoever polls wake_fd(); for an ending signal the program restores the terminal and then dies
// of the signal with die_of(), for SIGTSTP it gives the terminal back and stops with stop_now().
// An ending signal is caught only where the program started with it at its default action: one
// inherited as ignored stays ignored. An ending signal still unheeded after a few seconds (the
// program held in a call that does not return), or a second one, ends the program from the
// handler itself, the terminal put back as after a crash; SIGALRM is taken for that grace.
// The crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP)
// restore the terminal on the spot, on a stack of their own, before the previous handler or the
// default action. One instance at a time; the destructor puts the previous handlers back.
class TerminalSignals {
  public:
    static std::unique_ptr<TerminalSignals> install();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable while a signal or wake() waits to be looked at.
    int wake_fd() const;
    // Safe from any thread.
    void wake() const;
    void clear_wake() const;

    // The first ending signal that arrived, or 0.
    int ending_signal() const;
    // Whether the terminal was resized, or the program went on after a stop, since the last
    // call: either way the terminal shows what the program does not know.
    bool take_resize() const;

    // Whether the program went on after a stop (SIGCONT) since the last call, whoever stopped it.
    bool take_continued() const;

    // Whether a stop (SIGTSTP) was asked for since the last call.
    bool take_stop_request() const;
    // Stops the program as SIGTSTP would have; returns when it goes on.
    void stop_now() const;

    // What a crash writes to the terminal (prepared beforehand: a crash may not allocate) and
    // the terminal modes it puts back; the reset text is cut to what fits.
    void arm_crash_restore(std::string_view reset_text, const termios& modes) const;
    // The terminal is the user's again: a crash leaves it alone.
    void disarm_crash_restore() const;

    // Dies of the signal as if the program had never caught it.
    [[noreturn]] static void die_of(int signal);

  private:
    TerminalSignals() = default;
    std::unique_ptr<char[]> crash_stack_;
};

}  // namespace trasfo::platform
