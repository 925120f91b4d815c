// A storm of random keys on the whole program: start-up, then the main loop on a headless
// console fed by a seeded random source, with the resources the process used measured at the
// start, after the first window of keys, before the last window and at the end.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/state.h"

namespace trasfo::bench {

// What this process has used so far.
struct Usage {
    long peak_rss_kib = 0;  // the largest resident set so far
    double cpu_seconds = 0;
    double wall_seconds = 0;  // from a fixed point of this process
};

Usage current_usage();

struct StormReport {
    long keys = 0;    // keys handed to the program
    long window = 0;  // keys in each measured window
    Usage at_start;   // when the program asked for its first key
    Usage after_first_window;
    Usage before_last_window;
    Usage at_end;  // when the program asked for a key after the last one
    long commands_run = 0;
    long tones_played = 0;
    app::Design final_design;  // as the program left it

    double first_window_microseconds_per_key() const;
    double last_window_microseconds_per_key() const;
    double first_window_cpu_microseconds_per_key() const;
    double last_window_cpu_microseconds_per_key() const;
};

// Runs the program from start-up in `directory` (which gets the usual param.dat when it has
// none) over `key_count` random keys: the editing keys of the main loop, keys it does not act
// on, and now and then the setup screen, a save, a load or a report with a scripted answer
// naming a file in that directory. Esc is never drawn, so the program ends only when the keys
// run out and the input ends. `window` is at most half of `key_count`.
StormReport run_key_storm(const std::filesystem::path& directory, long key_count,
                          std::uint64_t seed, long window);

}  // namespace trasfo::bench
