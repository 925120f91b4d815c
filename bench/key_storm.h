// A storm of random keys on the whole program: start-up, then the main loop on a headless
// console fed by a seeded random source, with the resources the process used measured over the
// first window of keys and over the last.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/app.h"

namespace trasfo::bench {

// What this process has used so far.
struct Usage {
    long peak_rss_kib = 0;  // the largest resident set so far
    double cpu_seconds = 0;
    double wall_seconds = 0;  // from a fixed point of this process
};

Usage current_usage();

// A window of keys as it was measured: the usage at its start and after each tenth of it.
struct Window {
    long keys = 0;
    std::vector<Usage> marks;

    double microseconds_per_key() const;
    double cpu_microseconds_per_key() const;
    // The processor time per key of the median tenth, which a burst of other work on the
    // machine does not move.
    double typical_cpu_microseconds_per_key() const;
    long peak_rss_kib() const { return marks.empty() ? 0 : marks.back().peak_rss_kib; }
};

struct StormReport {
    long keys = 0;  // keys handed to the program
    Window first;   // from the program's first wait for a key
    Window last;    // up to its wait after the last key
    long commands_run = 0;
    long tones_played = 0;
    design::Design final_design;  // as the program left it
};

// Runs the program from start-up in `directory` (which gets the usual param.dat when it has
// none) over `key_count` random keys: the editing keys of the main loop, keys it does not act
// on, and now and then the setup screen, a save, a load, a report, a typed value or a visit to
// the workshop (the program runs with --officina) with a scripted answer naming a file in that
// directory or ending the value's entry. Esc is never drawn on the form, so the program ends only
// when the keys run out and the input ends. `window` is a multiple of ten, at most half of
// `key_count`.
StormReport run_key_storm(const std::filesystem::path& directory, long key_count,
                          std::uint64_t seed, long window);

}  // namespace trasfo::bench
