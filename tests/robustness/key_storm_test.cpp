// Fifty thousand random keys on the whole program: it takes them all, ends when they run out,
// leaves a consistent design and only its own files, and neither its memory nor its time per
// key grows from the first ten thousand keys to the last.
#include "bench/key_storm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "app/app.h"
#include "session.h"

namespace trasfo::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's quarantine holds freed memory back by design: the peak says nothing there.
constexpr bool peak_memory_tells = false;
#else
constexpr bool peak_memory_tells = true;
#endif

constexpr long storm_keys = 50'000;
constexpr long window = 10'000;

TEST(KeyStorm, FiftyThousandKeysKeepMemoryAndTimePerKeyFlat) {
    TemporaryDirectory directory;
    const bench::StormReport report = bench::run_key_storm(directory.path(), storm_keys, 7, window);

    EXPECT_EQ(report.keys, storm_keys);
    EXPECT_GT(report.commands_run, 0);  // the help, among the keys
    EXPECT_GT(report.tones_played, 0);  // a report was written
    const design::Design& design = report.final_design;
    EXPECT_TRUE(std::all_of(design.values.begin(), design.values.end(),
                            [](float value) { return std::isfinite(value); }));
    EXPECT_GE(design.extra_watts, 0);

    // Processor time of the median tenth of each window: other tests run beside this one.
    const double first = report.first.typical_cpu_microseconds_per_key();
    const double last = report.last.typical_cpu_microseconds_per_key();
    RecordProperty("first_window_us_per_key", std::to_string(first));
    RecordProperty("last_window_us_per_key", std::to_string(last));
    EXPECT_LT(last, 3 * first);
    if (peak_memory_tells) {
        EXPECT_LE(report.last.peak_rss_kib() - report.first.peak_rss_kib(), 512);
    }

    // Only the files the scripted answers name; no temporary was left behind.
    const std::set<std::string> allowed = {"param.dat",
                                           "ULTIMO.dat",
                                           "prova.dat",
                                           "ultimo.dat",
                                           "ULTIMO.txt",
                                           "prova.txt",
                                           "ultimo.txt",
                                           "ULTIMO-avvolgimenti.txt",
                                           "prova-avvolgimenti.txt",
                                           "ultimo-avvolgimenti.txt"};
    bool sheet_written = false;  // the workshop was visited, and F pressed there
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(allowed.count(name)) << name;
        sheet_written = sheet_written || name.ends_with("-avvolgimenti.txt");
    }
    EXPECT_TRUE(sheet_written);
}

// A failed save (into a directory that is not there) shows a message that waits for a key. The
// storm answers it, so that the scripted keys after it go where they were meant: these seeds
// once had the message take a workshop visit's F2, and the visit's Esc then ended the program
// halfway.
TEST(KeyStorm, AFailuresMessageIsAnsweredAndTheScriptKeepsStep) {
    for (const std::uint64_t seed : {20U, 53U}) {
        SCOPED_TRACE(seed);
        TemporaryDirectory directory;
        const bench::StormReport report =
            bench::run_key_storm(directory.path(), 40'000, seed, window);
        EXPECT_EQ(report.keys, 40'000);
        EXPECT_GT(report.last.cpu_microseconds_per_key(), 0);
    }
}

// A window the program never reached, or only began, has no figures, rather than figures read
// from marks that are not there.
TEST(KeyStorm, AWindowWithoutItsMarksHasNoFigures) {
    const bench::Window windows[] = {{window, {}}, {window, {bench::Usage{1024, 1.5, 2.5}}}};
    for (const bench::Window& unreached : windows) {
        SCOPED_TRACE(unreached.marks.size());
        EXPECT_EQ(unreached.microseconds_per_key(), 0);
        EXPECT_EQ(unreached.cpu_microseconds_per_key(), 0);
        EXPECT_EQ(unreached.typical_cpu_microseconds_per_key(), 0);
    }
}

}  // namespace
}  // namespace trasfo::testing
