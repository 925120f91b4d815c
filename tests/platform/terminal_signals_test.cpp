// Ending signals while the program is held in a call that does not return: the program still
// ends, of that signal.
#include "platform/internal/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <thread>

namespace trasfo::platform {
namespace {

// A child that installs the handlers, gets the signal and then reads a pipe that never brings
// anything (a read that the handlers restart).
pid_t child_held_in_a_read(int signal) {
    const pid_t child = ::fork();
    if (child == 0) {
        auto signals = TerminalSignals::install();
        int never[2];
        if (signals == nullptr || ::pipe(never) != 0) {
            ::_exit(100);
        }
        ::kill(::getpid(), signal);
        char byte = 0;
        for (;;) {
            [[maybe_unused]] const auto got = ::read(never[0], &byte, 1);
        }
    }
    return child;
}

// The child's wait status; -1 when it outlived the guard and had to be killed.
int status_of(pid_t child) {
    using namespace std::chrono_literals;
    int status = 0;
    for (auto waited = 0ms; waited < 30s; waited += 10ms) {  // a guard, not a measure
        if (::waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

TEST(TerminalSignals, AnEndingSignalEndsTheProgramEvenInACallThatDoesNotReturn) {
    const int signals[] = {SIGTERM, SIGHUP};
    pid_t children[std::size(signals)];
    for (std::size_t i = 0; i < std::size(signals); ++i) {
        children[i] = child_held_in_a_read(signals[i]);
    }
    for (std::size_t i = 0; i < std::size(signals); ++i) {
        const int signal = signals[i];
        SCOPED_TRACE(signal);
        const int status = status_of(children[i]);
        EXPECT_NE(status, -1) << "the program was still held after the guard";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
}

}  // namespace
}  // namespace trasfo::platform
