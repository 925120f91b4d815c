// Tones through ALSA (private to the platform): notes become samples, and a background thread
// plays them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"

namespace trasfo::platform {

using console::Note;

inline constexpr int tone_sample_rate = 48000;

// The notes one after the other as mono 16-bit samples at the rate: each a sine wave whose
// first and last few samples fade, so that nothing clicks. A note lasts its duration rounded to
// whole samples, counted from the start of the tone, so that no rounding adds up.
std::vector<std::int16_t> synthesise_notes(std::span<const Note> notes, int sample_rate);

// The ALSA device for tones: the setting (TRASFO_AUDIO_DEVICE) when it is not empty, else
// "default".
std::string tone_device_name(const std::optional<std::string>& setting);

// Plays tones in the background. The thread blocks every signal and touches nothing but ALSA,
// which it loads for the first tone; when the library cannot be loaded or the device opened it
// calls the given function instead (from that thread).
class TonePlayer {
  public:
    TonePlayer(std::string device, std::function<void()> on_no_device);
    ~TonePlayer();  // lets the tone being played finish
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Returns at once.
    void play(std::span<const Note> notes);

  private:
    struct Alsa;

    std::string device_;
    std::function<void()> on_no_device_;
    bool alsa_tried_ = false;
    std::unique_ptr<Alsa> alsa_;
    std::thread thread_;  // last, so that it has ended before the rest goes
};

}  // namespace trasfo::platform
