// How long the program takes for what a user waits on: one key press from its key code to the
// finished later pass, the calculation alone, a first pass over the whole form, start-up to
// the first full frame, and the bytes of a frame for the real terminal. Everything runs on the
// headless console, through the program's own main loop where a key is involved.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "calc/calc.h"
#include "platform/internal/frame_writer.h"

namespace trasfo::bench {
namespace {

namespace key = console::key;
using console::Keystroke;

// A key the main loop does not act on: the later pass redraws the values and recalculates.
constexpr Keystroke unbound_key{'x', 45};

// Key mixes that leave the design where it was after each round, so that every round does the
// same work: steps up and down, field moves, the extra watts, and all of them together.
const std::vector<Keystroke> value_steps = {
    {0, key::right}, {0, key::left}, {0, key::keypad_plus}, {0, key::keypad_minus}};
const std::vector<Keystroke> field_moves = {
    {0, key::down}, {0, key::down}, {0, key::up}, {0, key::up}};
const std::vector<Keystroke> extra_watts = {
    {0, key::page_up}, {0, key::ctrl_up}, {0, key::page_down}, {0, key::ctrl_down}};
const std::vector<Keystroke> unbound = {unbound_key};
const std::vector<Keystroke> mixed = {
    {0, key::right},     {0, key::down},    {0, key::keypad_plus}, {0, key::page_up},
    unbound_key,         {0, key::up},      {0, key::left},        {0, key::keypad_minus},
    {0, key::page_down}, {0, key::down},    {0, key::right},       {0, key::left},
    {0, key::up},        {0, key::ctrl_up}, {0, key::ctrl_down},   unbound_key,
};

class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trasfo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        path_ = pattern;
        std::ofstream(path_ / "param.dat", std::ios::binary)
            << " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n";
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A terminal that reads every frame it is shown, so that no drawing can be left out.
class FrameReadingTerminal : public console::Terminal {
  public:
    void present(const console::Screen& screen) override {
        benchmark::DoNotOptimize(screen.cell(console::screen_rows, console::screen_columns));
        benchmark::ClobberMemory();
    }
    void bell() override {}
    void play_notes(std::span<const console::Note>) override {}
    console::CommandOutcome run_command(const std::string&) override { return {}; }
};

// Hands the keys out in turn for as long as the benchmark runs, then ends the input: each
// iteration is the time from one key to the program's wait for the next.
class BenchmarkKeys : public FrameReadingTerminal {
  public:
    BenchmarkKeys(benchmark::State& state, const std::vector<Keystroke>& keys)
        : state_(state), keys_(keys) {}
    std::optional<Keystroke> next_keystroke() override {
        if (!state_.KeepRunning()) {
            return std::nullopt;
        }
        return keys_[next_++ % keys_.size()];
    }

  private:
    benchmark::State& state_;
    const std::vector<Keystroke>& keys_;
    std::size_t next_ = 0;
};

// Always the same key.
class OneKey : public FrameReadingTerminal {
  public:
    std::optional<Keystroke> next_keystroke() override { return unbound_key; }
};

// No key at all, and the time of the first frame.
class FirstFrameClock : public FrameReadingTerminal {
  public:
    void present(const console::Screen& screen) override {
        if (!first_frame) {
            first_frame = std::chrono::steady_clock::now();
        }
        FrameReadingTerminal::present(screen);
    }
    std::optional<Keystroke> next_keystroke() override { return std::nullopt; }
    std::optional<std::chrono::steady_clock::time_point> first_frame;
};

// (a) One key press, through the main loop as the program runs it.
void key_press(benchmark::State& state, const std::vector<Keystroke>& keys) {
    TemporaryDirectory directory;
    console::Console console(std::make_unique<BenchmarkKeys>(state, keys), directory.path());
    app::Application app(console);
    app::start_up(app);  // returns when the benchmark has run its iterations
    benchmark::DoNotOptimize(app.results);
}
BENCHMARK_CAPTURE(key_press, mixed, mixed);
BENCHMARK_CAPTURE(key_press, value_steps, value_steps);
BENCHMARK_CAPTURE(key_press, field_moves, field_moves);
BENCHMARK_CAPTURE(key_press, extra_watts, extra_watts);
BENCHMARK_CAPTURE(key_press, unbound_key, unbound);

// (b) The calculation alone, on the default design.
void calculation(benchmark::State& state) {
    design::Design design;
    design::set_default_design(design);
    design::SetupParameters active{80, 1.35f, 4.5f, 1.3f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(design);
        benchmark::DoNotOptimize(active);
        calc::Results results = calc::calculate(design, active, calc::italian_mains_hz);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(calculation);

// (c) A first pass: the whole form, the name, the values and the results, then a key that
// changes nothing.
void first_pass(benchmark::State& state) {
    TemporaryDirectory directory;
    console::Console console(std::make_unique<OneKey>(), directory.path());
    app::Application app(console);
    app.design.name = "ULTIMO";
    design::set_default_design(app.design);
    app.setup_copy = app.active_copy = {80, 1.35f, 4.5f, 1.3f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(app::first_pass(app));
    }
}
BENCHMARK(first_pass);

// (d) Start-up to the first full frame: the console, param.dat read, the form drawn and
// calculated, up to the first wait for a key.
void start_up_to_first_frame(benchmark::State& state) {
    TemporaryDirectory directory;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        auto owned = std::make_unique<FirstFrameClock>();
        FirstFrameClock& clock = *owned;
        console::Console console(std::move(owned), directory.path());
        app::Application app(console);
        app::start_up(app);
        state.SetIterationTime(
            std::chrono::duration<double>(clock.first_frame.value() - started).count());
    }
}
BENCHMARK(start_up_to_first_frame)->UseManualTime();

// Records the frames the program presents while it runs through its keys.
class FrameRecorder : public FrameReadingTerminal {
  public:
    explicit FrameRecorder(std::vector<Keystroke> keys) : keys_(std::move(keys)) {}
    void present(const console::Screen& screen) override { frames.push_back(screen); }
    std::optional<Keystroke> next_keystroke() override {
        if (next_ == keys_.size()) {
            return std::nullopt;
        }
        return keys_[next_++];
    }
    std::vector<console::Screen> frames;

  private:
    std::vector<Keystroke> keys_;
    std::size_t next_ = 0;
};

// The form as it starts and as one value step leaves it.
std::vector<console::Screen> value_step_frames(const std::filesystem::path& directory) {
    auto owned = std::make_unique<FrameRecorder>(std::vector<Keystroke>{{0, key::right}});
    FrameRecorder& recorder = *owned;
    console::Console console(std::move(owned), directory);
    app::Application app(console);
    app::start_up(app);
    return std::move(recorder.frames);
}

// (e) The bytes for the real terminal (xterm-256color): a value step and back, as the frames
// of two key presses, and a whole frame, as after a resize.
void frame_writer(benchmark::State& state, bool whole) {
    TemporaryDirectory directory;
    const std::vector<console::Screen> frames = value_step_frames(directory.path());
    const auto strings = platform::terminal_strings_for("xterm-256color");
    if (!strings || frames.size() < 2) {
        state.SkipWithError("no xterm-256color description or no frames");
        return;
    }
    platform::FrameWriter writer(*strings, platform::utf8_glyphs(), platform::ColourDepth::sixteen);
    writer.write(frames[0]);
    std::size_t next = 1;
    for (auto _ : state) {
        if (whole) {
            writer.forget_contents();
        }
        benchmark::DoNotOptimize(writer.write(frames[next]).size());
        next = 1 - next;
    }
}
BENCHMARK_CAPTURE(frame_writer, value_step, false);
BENCHMARK_CAPTURE(frame_writer, whole_frame, true);

}  // namespace
}  // namespace trasfo::bench

BENCHMARK_MAIN();
