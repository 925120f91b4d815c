#include "platform/internal/tone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace trasfo::platform {

namespace {

// The report's completion tone: six sixty-fourth notes at 200 quarter notes a minute.
const Note report_tone[] = {{3520, 18.75}, {1760, 18.75}, {1976, 18.75},
                            {1047, 18.75}, {1976, 18.75}, {1760, 18.75}};

struct MeasuredNote {
    double frequency_hz = 0;
    double duration_ms = 0;
};

bool fits(double measured, double expected, double tolerance) {
    return std::abs(measured - expected) <= tolerance * expected;
}

// Finds the notes in the samples from their rising zero crossings: a crossing belongs to the
// next expected note as soon as the period that follows it is that note's. A note lasts from
// its first crossing to the next note's first crossing (the last one to the end).
std::vector<MeasuredNote> measure_notes(const std::vector<std::int16_t>& samples, int rate,
                                        std::span<const Note> expected) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] <= 0 && samples[i] > 0) {
            const double before = samples[i - 1], after = samples[i];
            crossings.push_back(static_cast<double>(i - 1) + -before / (after - before));
        }
    }
    std::vector<std::vector<double>> groups(1);
    std::size_t note = 0;
    for (std::size_t j = 0; j < crossings.size(); ++j) {
        if (j + 1 < crossings.size() && note + 1 < expected.size()) {
            const double frequency = rate / (crossings[j + 1] - crossings[j]);
            if (!fits(frequency, expected[note].frequency_hz, 0.03) &&
                fits(frequency, expected[note + 1].frequency_hz, 0.03) && !groups[note].empty()) {
                ++note;
                groups.emplace_back();
            }
        }
        groups[note].push_back(crossings[j]);
    }
    std::vector<MeasuredNote> measured;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const auto& group = groups[k];
        const double end =
            k + 1 < groups.size() ? groups[k + 1].front() : static_cast<double>(samples.size());
        MeasuredNote result;
        if (group.size() > 1) {
            result.frequency_hz =
                static_cast<double>(group.size() - 1) * rate / (group.back() - group.front());
        }
        result.duration_ms = (end - group.front()) * 1000.0 / rate;
        measured.push_back(result);
    }
    return measured;
}

void expect_report_tone(const std::vector<std::int16_t>& samples, int rate) {
    EXPECT_NEAR(static_cast<double>(samples.size()) * 1000 / rate, 6 * 18.75, 6 * 18.75 * 0.02);
    const auto notes = measure_notes(samples, rate, report_tone);
    ASSERT_EQ(notes.size(), std::size(report_tone));
    for (std::size_t k = 0; k < notes.size(); ++k) {
        EXPECT_TRUE(fits(notes[k].frequency_hz, report_tone[k].frequency_hz, 0.02))
            << "note " << k + 1 << ": " << notes[k].frequency_hz << " Hz";
        EXPECT_TRUE(fits(notes[k].duration_ms, report_tone[k].duration_ms, 0.02))
            << "note " << k + 1 << ": " << notes[k].duration_ms << " ms";
    }
}

TEST(Tone, NotesFollowEachOtherAtTheirFrequenciesAndLengths) {
    const auto samples = synthesise_notes(report_tone, tone_sample_rate);
    EXPECT_EQ(samples.size(), 6u * 900u) << "18.75 ms is 900 samples at 48 kHz";
    expect_report_tone(samples, tone_sample_rate);
}

TEST(Tone, NotesStartAndEndQuietly) {
    const auto samples = synthesise_notes(report_tone, tone_sample_rate);
    for (std::size_t boundary = 0; boundary <= samples.size(); boundary += 900) {
        if (boundary > 0) {
            EXPECT_LT(std::abs(samples[boundary - 1]), 300) << "before sample " << boundary;
        }
        if (boundary < samples.size()) {
            EXPECT_LT(std::abs(samples[boundary]), 300) << "at sample " << boundary;
        }
    }
    const auto loudest = *std::max_element(samples.begin(), samples.end());
    EXPECT_GT(loudest, 5000);
}

TEST(Tone, NoteLengthsDoNotAddUpRoundingErrors) {
    const Note odd[] = {{1000, 0.015}, {1000, 0.015}, {1000, 0.015}};  // 1.5 samples each
    EXPECT_EQ(synthesise_notes(odd, 100000).size(), 5u) << "4.5 samples in all, not 3 times 2";
    EXPECT_TRUE(synthesise_notes({}, tone_sample_rate).empty());
}

// ALSA's own file plugin records what the library was given.
TEST(Tone, PlaysThroughAlsaIntoAFile) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("trasfo_tone_" + std::to_string(getpid()) + ".raw");
    bool no_device = false;
    {
        TonePlayer player("file:FILE=" + file.string() + ",FORMAT=raw",
                          [&no_device] { no_device = true; });
        player.play(report_tone);
    }  // waits for the tone
    ASSERT_FALSE(no_device);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    expect_report_tone(samples, tone_sample_rate);
}

TEST(Tone, WithoutADeviceItGivesUpQuickly) {
    std::mutex mutex;
    std::condition_variable signalled;
    bool no_device = false;
    const auto start = std::chrono::steady_clock::now();
    TonePlayer player("hw:CARD=trasfo_nessuna", [&] {
        std::lock_guard lock(mutex);
        no_device = true;
        signalled.notify_all();
    });
    player.play(report_tone);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(signalled.wait_for(lock, std::chrono::seconds(10), [&] { return no_device; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A device the library's configuration does not know: the configuration was read all the same,
// and goes with the player. Under the leak checker the process then ends well.
TEST(Tone, AnUnknownDeviceLeavesNothingOfTheLibraryBehind) {
    std::atomic<bool> no_device = false;
    {
        TonePlayer player("trasfo_dispositivo_ignoto", [&] { no_device = true; });
        player.play(report_tone);
    }
    EXPECT_TRUE(no_device);
}

TEST(Tone, DeviceNameComesFromTheSetting) {
    EXPECT_EQ(tone_device_name(std::nullopt), "default");
    EXPECT_EQ(tone_device_name(""), "default");
    EXPECT_EQ(tone_device_name("file:FILE=/dev/null"), "file:FILE=/dev/null");
}

}  // namespace
}  // namespace trasfo::platform
