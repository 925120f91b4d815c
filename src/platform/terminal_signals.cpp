#include "platform/internal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace trasfo::platform {
namespace {

// The signals whose default action ends the program, besides SIGALRM (taken for the grace
// below) and the real-time signals (SIGRTMIN to SIGRTMAX, numbered only at run time).
constexpr int ending_signals[] = {SIGHUP,    SIGTERM, SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR,  SIGSTKFLT, SIGIO};
// SIGSYS and SIGTRAP come back at once if their handler returns, as a fault does.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::size_t crash_stack_size = 64 * 1024;
constexpr std::size_t reset_capacity = 512;
// An ending signal that the program has not acted upon this long after it came ends the program
// from the signal handler: whatever call it was held in, it ends.
constexpr unsigned ending_grace_seconds = 3;

// A signal handler reaches nothing but what it is given here, so this one record lives at file
// scope; only TerminalSignals fills it, and only while one instance exists.
struct SignalRecord {
    std::atomic<bool> installed{false};
    int wake_read = -1, wake_write = -1;
    volatile sig_atomic_t ending = 0;
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t continued = 0;
    volatile sig_atomic_t stop_asked = 0;
    volatile sig_atomic_t crash_armed = 0;
    char reset_text[reset_capacity] = {};
    std::size_t reset_length = 0;
    termios modes{};
    // Indexed by the signal's number; only the ending signals found at their default action
    // are caught, and only they are put back.
    bool ending_caught[NSIG] = {};
    struct sigaction previous_ending[NSIG] = {};
    struct sigaction previous_resize {};
    struct sigaction previous_continue {};
    struct sigaction previous_stop {};
    struct sigaction previous_alarm {};
    struct sigaction previous_crash[std::size(crash_signals)] = {};
    stack_t previous_stack{};
};
SignalRecord record;

void write_wake_byte() {
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(record.wake_write, &byte, 1);
    errno = saved_errno;
}

void raise_with_default_action(int signal);

// From a signal handler: the terminal put back as a crash puts it back, without waiting for
// output that may never drain, then the death by the ending signal.
void end_from_handler() {
    if (record.crash_armed != 0) {
        record.crash_armed = 0;
        // In a handler on the way out nothing more can be done about a failure of either.
        [[maybe_unused]] const auto written =
            write(STDOUT_FILENO, record.reset_text, record.reset_length);
        [[maybe_unused]] const int modes_back = tcsetattr(STDIN_FILENO, TCSANOW, &record.modes);
    }
    // Without an ending signal noted the alarm came from outside, and ends the program itself.
    const int signal = record.ending != 0 ? record.ending : SIGALRM;
    raise_with_default_action(signal);
    _exit(128 + signal);
}

// The first ending signal is noted for the program to act on; should it stay unheeded (the
// program held in a call) the alarm ends the program, and so does a second ending signal.
void note_ending(int signal) {
    if (record.ending == 0) {
        record.ending = signal;
        alarm(ending_grace_seconds);
    } else {
        end_from_handler();
    }
    write_wake_byte();
}

void end_unheeded(int) {
    end_from_handler();
}

void note_resize(int) {
    record.resized = 1;
    write_wake_byte();
}

void note_continue(int) {
    record.continued = 1;
    note_resize(SIGCONT);
}

void note_stop(int) {
    record.stop_asked = 1;
    write_wake_byte();
}

void restore_after_crash(int signal, siginfo_t* info, void* context) {
    if (record.crash_armed != 0) {
        record.crash_armed = 0;
        // In a handler on the way out nothing more can be done about a failure of either.
        [[maybe_unused]] const auto written =
            write(STDOUT_FILENO, record.reset_text, record.reset_length);
        [[maybe_unused]] const int modes_back = tcsetattr(STDIN_FILENO, TCSADRAIN, &record.modes);
    }
    const auto index = static_cast<std::size_t>(
        std::find(std::begin(crash_signals), std::end(crash_signals), signal) -
        std::begin(crash_signals));
    const struct sigaction& previous = record.previous_crash[index];
    // A handler that was there first (a sanitizer's report) still runs.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
    } else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
               previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    set_signal_action(signal, default_action);
    // Delivered when this handler returns (or at once for a fault); raise() fails only for a
    // signal that does not exist.
    [[maybe_unused]] const int raised = raise(signal);
}

void catch_signal(int signal, void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    set_signal_action(signal, action, previous);
}

// The signal as if the program had never caught it.
void raise_with_default_action(int signal) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    set_signal_action(signal, default_action);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    // Neither fails for a signal that exists, so their results say nothing.
    [[maybe_unused]] const int unblocked = pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    [[maybe_unused]] const int raised = raise(signal);
}

// Every ending signal that is at its default action is caught; one inherited as ignored (as
// under nohup) stays ignored, and a handler someone else set stays theirs.
void catch_ending_signal(int signal) {
    struct sigaction present {};
    if (sigaction(signal, nullptr, &present) != 0 || (present.sa_flags & SA_SIGINFO) != 0 ||
        present.sa_handler != SIG_DFL) {
        return;
    }
    catch_signal(signal, note_ending, &record.previous_ending[signal]);
    record.ending_caught[signal] = true;
}

template <typename Action>
void for_each_ending_signal(Action action) {
    for (const int signal : ending_signals) {
        action(signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        action(signal);
    }
}

}  // namespace

std::unique_ptr<TerminalSignals> TerminalSignals::install() {
    if (record.installed.exchange(true)) {
        return nullptr;
    }
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        record.installed = false;
        return nullptr;
    }
    record.wake_read = pipe_ends[0];
    record.wake_write = pipe_ends[1];
    record.ending = 0;
    record.resized = 0;
    record.continued = 0;
    record.stop_asked = 0;
    record.crash_armed = 0;

    std::unique_ptr<TerminalSignals> signals(new TerminalSignals);
    signals->crash_stack_ = std::make_unique_for_overwrite<char[]>(crash_stack_size);
    stack_t stack{};
    stack.ss_sp = signals->crash_stack_.get();
    stack.ss_size = crash_stack_size;
    // Without a stack of its own the crash handler runs on the thread's: it still puts the
    // terminal back after any crash but an overflow of that stack.
    [[maybe_unused]] const int own_stack = sigaltstack(&stack, &record.previous_stack);

    for_each_ending_signal(catch_ending_signal);
    catch_signal(SIGWINCH, note_resize, &record.previous_resize);
    catch_signal(SIGCONT, note_continue, &record.previous_continue);
    catch_signal(SIGTSTP, note_stop, &record.previous_stop);
    catch_signal(SIGALRM, end_unheeded, &record.previous_alarm);
    for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
        struct sigaction action {};
        action.sa_sigaction = restore_after_crash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        set_signal_action(crash_signals[i], action, &record.previous_crash[i]);
    }
    return signals;
}

TerminalSignals::~TerminalSignals() {
    record.crash_armed = 0;
    for (std::size_t i = 0; i < std::size(crash_signals); ++i) {
        set_signal_action(crash_signals[i], record.previous_crash[i]);
    }
    alarm(0);
    set_signal_action(SIGALRM, record.previous_alarm);
    set_signal_action(SIGTSTP, record.previous_stop);
    set_signal_action(SIGCONT, record.previous_continue);
    set_signal_action(SIGWINCH, record.previous_resize);
    for_each_ending_signal([](int signal) {
        if (record.ending_caught[signal]) {
            set_signal_action(signal, record.previous_ending[signal]);
            record.ending_caught[signal] = false;
        }
    });
    stack_t disabled{};
    disabled.ss_flags = SS_DISABLE;
    // Giving back what was there before, and the wake pipe: the program is leaving them, and a
    // failure would change nothing it still does.
    [[maybe_unused]] const int stack_back = sigaltstack(
        (record.previous_stack.ss_flags & SS_DISABLE) != 0 ? &disabled : &record.previous_stack,
        nullptr);
    [[maybe_unused]] const int read_end_closed = close(record.wake_read);
    [[maybe_unused]] const int write_end_closed = close(record.wake_write);
    record.wake_read = record.wake_write = -1;
    record.installed = false;
}

int TerminalSignals::wake_fd() const {
    return record.wake_read;
}

void TerminalSignals::wake() const {
    write_wake_byte();
}

void TerminalSignals::clear_wake() const {
    char bytes[64];
    while (read(record.wake_read, bytes, sizeof bytes) > 0) {
    }
}

int TerminalSignals::ending_signal() const {
    return record.ending;
}

bool TerminalSignals::take_resize() const {
    const bool resized = record.resized != 0;
    record.resized = 0;
    return resized;
}

bool TerminalSignals::take_continued() const {
    const bool continued = record.continued != 0;
    record.continued = 0;
    return continued;
}

bool TerminalSignals::take_stop_request() const {
    const bool asked = record.stop_asked != 0;
    record.stop_asked = 0;
    return asked;
}

void TerminalSignals::stop_now() const {
    // Returns when continued, or at once where no shell could continue us.
    raise_with_default_action(SIGTSTP);
    catch_signal(SIGTSTP, note_stop, nullptr);
}

void TerminalSignals::arm_crash_restore(std::string_view reset_text, const termios& modes) const {
    record.crash_armed = 0;
    record.reset_length = std::min(reset_text.size(), reset_capacity);
    std::memcpy(record.reset_text, reset_text.data(), record.reset_length);
    record.modes = modes;
    record.crash_armed = 1;
}

void TerminalSignals::disarm_crash_restore() const {
    record.crash_armed = 0;
}

void TerminalSignals::die_of(int signal) {
    raise_with_default_action(signal);
    _exit(128 + signal);
}

}  // namespace trasfo::platform
