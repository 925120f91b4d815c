// The soak: a million random keys on the whole program in a temporary directory, then the peak
// resident memory and the time per key of the first window of keys and of the last. Exits with
// 1 when either grew beyond its allowance.
//
//     trasfo_soak [keys [seed]]
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/key_storm.h"

namespace {

constexpr long default_keys = 1'000'000;
constexpr long window = 10'000;
// Allowances between the first window and the end: the peak may rise by a little (the
// allocator's own bookkeeping, which under AddressSanitizer takes a few MiB over a million
// keys), the time per key not by half.
#if defined(__SANITIZE_ADDRESS__)
constexpr long rss_allowance_kib = 8 * 1024;
#else
constexpr long rss_allowance_kib = 1024;
#endif
constexpr double time_allowance = 1.5;

void print_window(const char* which, double microseconds, double cpu_microseconds, long rss_kib) {
    std::printf("%s %ld keys: %8.2f us per key (%.2f us of processor), peak RSS %.1f MiB\n", which,
                window, microseconds, cpu_microseconds, static_cast<double>(rss_kib) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    const long keys = argc > 1 ? std::stol(argv[1]) : default_keys;
    const unsigned long seed = argc > 2 ? std::stoul(argv[2]) : 1;
    if (keys < 2 * window) {
        std::fprintf(stderr, "trasfo_soak: at least %ld keys\n", 2 * window);
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "trasfo-soak-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("trasfo_soak: temporary directory");
        return 2;
    }
    const std::filesystem::path directory = pattern;

    const trasfo::bench::StormReport report =
        trasfo::bench::run_key_storm(directory, keys, seed, window);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);

    std::printf(
        "%ld random keys (seed %lu): help shown %ld times, %ld reports written, %.1f s in all\n",
        report.keys, seed, report.commands_run, report.tones_played,
        report.at_end.wall_seconds - report.at_start.wall_seconds);
    print_window("first", report.first_window_microseconds_per_key(),
                 report.first_window_cpu_microseconds_per_key(),
                 report.after_first_window.peak_rss_kib);
    print_window("last ", report.last_window_microseconds_per_key(),
                 report.last_window_cpu_microseconds_per_key(), report.at_end.peak_rss_kib);

    const long rss_growth = report.at_end.peak_rss_kib - report.after_first_window.peak_rss_kib;
    const bool memory_flat = rss_growth <= rss_allowance_kib;
    const bool time_flat = report.last_window_cpu_microseconds_per_key() <=
                           time_allowance * report.first_window_cpu_microseconds_per_key();
    std::printf("peak RSS %s (%+ld KiB), time per key %s\n", memory_flat ? "flat" : "GREW",
                rss_growth, time_flat ? "flat" : "GREW");
    return memory_flat && time_flat && report.keys == keys ? 0 : 1;
}
