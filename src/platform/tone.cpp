#include "platform/internal/tone.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace trasfo::platform {

namespace {

constexpr double amplitude = 0.3 * 32767;
constexpr int fade_samples = 48;  // 1 ms at 48 kHz

long sample_index_at(double milliseconds, int sample_rate) {
    return std::lround(milliseconds * sample_rate / 1000.0);
}

// Without a handler of its own ALSA prints its complaints (no card, no server) on stderr,
// which is the screen.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

template <typename Function>
bool find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

// The few functions of libasound that tones use. The library is loaded when the first tone
// plays, not at every start: most runs never sound, and linking it costs each of them.
struct TonePlayer::Alsa {
    void* library = nullptr;
    decltype(snd_pcm_open)* pcm_open = nullptr;
    decltype(snd_pcm_nonblock)* pcm_nonblock = nullptr;
    decltype(snd_pcm_set_params)* pcm_set_params = nullptr;
    decltype(snd_pcm_writei)* pcm_writei = nullptr;
    decltype(snd_pcm_recover)* pcm_recover = nullptr;
    decltype(snd_pcm_drain)* pcm_drain = nullptr;
    decltype(snd_pcm_close)* pcm_close = nullptr;
    // The library's global configuration, read at the first open and kept until freed; a
    // library without the function keeps it to the end.
    decltype(snd_config_update_free_global)* config_free_global = nullptr;

    // Nothing when the library or one of its functions is missing.
    static std::unique_ptr<Alsa> load() {
        auto alsa = std::make_unique<Alsa>();
        alsa->library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa->library == nullptr) {
            return nullptr;
        }
        decltype(snd_lib_error_set_handler)* set_error_handler = nullptr;
        if (!find(alsa->library, "snd_pcm_open", alsa->pcm_open) ||
            !find(alsa->library, "snd_pcm_nonblock", alsa->pcm_nonblock) ||
            !find(alsa->library, "snd_pcm_set_params", alsa->pcm_set_params) ||
            !find(alsa->library, "snd_pcm_writei", alsa->pcm_writei) ||
            !find(alsa->library, "snd_pcm_recover", alsa->pcm_recover) ||
            !find(alsa->library, "snd_pcm_drain", alsa->pcm_drain) ||
            !find(alsa->library, "snd_pcm_close", alsa->pcm_close) ||
            !find(alsa->library, "snd_lib_error_set_handler", set_error_handler)) {
            return nullptr;
        }
        set_error_handler(ignore_alsa_error);
        find(alsa->library, "snd_config_update_free_global", alsa->config_free_global);
        return alsa;
    }

    // After the last tone: its thread has ended and its device is closed.
    ~Alsa() {
        if (config_free_global != nullptr) {
            config_free_global();
        }
        if (library != nullptr) {
            dlclose(library);
        }
    }

    // Plays the samples to the end; false when the device cannot be opened or fails.
    bool play_samples(const std::string& device, std::span<const std::int16_t> samples) const {
        snd_pcm_t* pcm = nullptr;
        // Opened without blocking, so a missing or busy device fails at once.
        if (pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
            return false;
        }
        bool ok = pcm_nonblock(pcm, 0) == 0 &&
                  pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                 tone_sample_rate, 1, 100000) == 0;
        std::size_t written = 0;
        while (ok && written < samples.size()) {
            snd_pcm_sframes_t frames =
                pcm_writei(pcm, samples.data() + written, samples.size() - written);
            if (frames < 0) {
                frames = pcm_recover(pcm, static_cast<int>(frames), 1);
            }
            if (frames < 0) {
                ok = false;
            } else {
                written += static_cast<std::size_t>(frames);
            }
        }
        if (ok) {
            pcm_drain(pcm);
        }
        pcm_close(pcm);
        return ok;
    }
};

std::vector<std::int16_t> synthesise_notes(std::span<const Note> notes, int sample_rate) {
    std::vector<std::int16_t> samples;
    double start_ms = 0;
    for (const Note& note : notes) {
        const long first = sample_index_at(start_ms, sample_rate);
        start_ms += note.duration_ms;
        const long length = sample_index_at(start_ms, sample_rate) - first;
        const long fade = std::min<long>(fade_samples, length / 4);
        const double step = 2 * std::numbers::pi * note.frequency_hz / sample_rate;
        for (long i = 0; i < length; ++i) {
            const long from_edge = std::min(i, length - 1 - i);
            const double envelope =
                from_edge < fade ? static_cast<double>(from_edge) / static_cast<double>(fade) : 1.0;
            samples.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * envelope * std::sin(step * static_cast<double>(i)))));
        }
    }
    return samples;
}

std::string tone_device_name(const std::optional<std::string>& setting) {
    return setting && !setting->empty() ? *setting : "default";
}

TonePlayer::TonePlayer(std::string device, std::function<void()> on_no_device)
    : device_(std::move(device)), on_no_device_(std::move(on_no_device)) {}

TonePlayer::~TonePlayer() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TonePlayer::play(std::span<const Note> notes) {
    if (thread_.joinable()) {
        thread_.join();  // only one tone at a time; the program never starts a second one
    }
    // The thread inherits the mask, so no signal handler ever runs on it. pthread_sigmask fails
    // only for a wrong "how", and SIG_SETMASK is right.
    sigset_t all_signals, previous;
    sigfillset(&all_signals);
    [[maybe_unused]] const int masked = pthread_sigmask(SIG_SETMASK, &all_signals, &previous);
    thread_ = std::thread([this, samples = synthesise_notes(notes, tone_sample_rate)] {
        // Only this thread touches the library, and one thread plays at a time.
        if (!alsa_tried_) {
            alsa_tried_ = true;
            alsa_ = Alsa::load();
        }
        if (alsa_ == nullptr || !alsa_->play_samples(device_, samples)) {
            on_no_device_();
        }
    });
    [[maybe_unused]] const int unmasked = pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace trasfo::platform
