// A program run in a child process on a pseudo-terminal of its own: the parent types into the
// terminal and reads what the program writes to it, frame by frame.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trasfo::bench {

// Written by the program after each frame it presented: an application program command, which
// terminals ignore. Everything before it in the output belongs to that frame.
inline constexpr std::string_view frame_marker = "\x1b_frame\x1b\\";

struct PtySize {
    int rows = 25;
    int columns = 80;
};

class PtyRun {
  public:
    // Runs program() in a child whose controlling terminal, standard input, output and error are
    // the new terminal's; the child ends with its result. Nothing when it could not start.
    static std::unique_ptr<PtyRun> start(PtySize size, const std::function<int()>& program,
                                         std::string* error);
    // Kills a child that is still running.
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // Types the bytes on the terminal's keyboard.
    bool type(std::string_view bytes);
    // What the program wrote up to its next frame marker, without the marker. Nothing when the
    // program ended first or wrote no marker within the time.
    std::optional<std::string> next_frame(std::chrono::milliseconds patience);
    // What the program wrote until it ended, and whether it ended with status 0 in time.
    std::string rest_until_exit(std::chrono::milliseconds patience, bool* ended_well);

  private:
    PtyRun(int master, pid_t child) : master_(master), child_(child) {}
    // Reads what is there within the time; false at the end of the output or the time.
    bool read_some(std::chrono::steady_clock::time_point deadline);

    int master_;
    pid_t child_;
    std::string pending_;
    bool output_ended_ = false;
};

}  // namespace trasfo::bench
