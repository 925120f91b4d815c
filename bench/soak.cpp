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
// Allowances from the first window to the last: the peak may rise by a little (the allocator's
// own bookkeeping, which under AddressSanitizer takes a few MiB over a million keys), the
// processor time per key of the median tenth not twofold (other work on the machine moves it
// by half at times).
#if defined(__SANITIZE_ADDRESS__)
constexpr long rss_allowance_kib = 8 * 1024;
#else
constexpr long rss_allowance_kib = 1024;
#endif
constexpr double time_allowance = 2;

void print_window(const char* which, const trasfo::bench::Window& figures) {
    std::printf(
        "%s %ld keys: %6.2f us per key, %6.2f us of processor (%6.2f in the median tenth), "
        "peak RSS %.1f MiB\n",
        which, figures.keys, figures.microseconds_per_key(), figures.cpu_microseconds_per_key(),
        figures.typical_cpu_microseconds_per_key(),
        static_cast<double>(figures.peak_rss_kib()) / 1024);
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

    std::printf("%ld random keys (seed %lu): help shown %ld times, %ld reports written\n",
                report.keys, seed, report.commands_run, report.tones_played);
    print_window("first", report.first);
    print_window("last ", report.last);

    const long rss_growth = report.last.peak_rss_kib() - report.first.peak_rss_kib();
    const bool memory_flat = rss_growth <= rss_allowance_kib;
    const bool time_flat = report.last.typical_cpu_microseconds_per_key() <=
                           time_allowance * report.first.typical_cpu_microseconds_per_key();
    std::printf("peak RSS %s (%+ld KiB), time per key %s\n", memory_flat ? "flat" : "GREW",
                rss_growth, time_flat ? "flat" : "GREW");
    return memory_flat && time_flat && report.keys == keys ? 0 : 1;
}
