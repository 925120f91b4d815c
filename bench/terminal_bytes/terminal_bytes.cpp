// How many bytes the real terminal sends per key, against the least that the changed cells
// need. The whole program runs on a pseudo-terminal with TERM=xterm-256color and is typed a
// fixed script of keys as xterm sends them; the same script on the headless console gives the
// frames whose differences make the floor. A model of the terminal follows the bytes, to check
// that the terminal shows every frame exactly and to see which cells each key's bytes wrote.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_count.h"
#include "app/app.h"
#include "frame_floor.h"
#include "platform/platform.h"
#include "pty_run.h"
#include "support/recording_terminal.h"
#include "support/temporary_directory.h"
#include "support/terminal_model.h"

namespace trasfo::bench {
namespace {

namespace fs = std::filesystem;
using testing::printable;
using testing::TemporaryDirectory;
using testing::TerminalModel;
namespace key = console::key;
using console::screen_columns;
using console::screen_rows;

constexpr int script_length = 1000;
constexpr double target_ratio = 1.5;
// A frame that writes half the screen or more counts as a full repaint.
constexpr int full_repaint_cells = screen_rows * screen_columns / 2;
constexpr auto patience = std::chrono::seconds(10);

enum class KeyKind { value_step, field_move, extra_watts, clear_secondary };
constexpr std::array<const char*, 4> kind_names = {"value steps", "field moves", "extra watts",
                                                   "Enter"};

struct ScriptKey {
    KeyKind kind;
    std::uint8_t scan_code;
    std::string_view xterm_bytes;  // with cursor keys and keypad in application mode
    int weight;                    // how often it comes, out of the sum of the weights
};

constexpr std::array<ScriptKey, 9> script_keys = {{
    {KeyKind::value_step, key::right, "\x1bOC", 20},
    {KeyKind::value_step, key::left, "\x1bOD", 20},
    {KeyKind::value_step, key::keypad_plus, "\x1bOk", 8},
    {KeyKind::value_step, key::keypad_minus, "\x1bOm", 8},
    {KeyKind::field_move, key::down, "\x1bOB", 16},
    {KeyKind::field_move, key::up, "\x1bOA", 16},
    {KeyKind::extra_watts, key::page_up, "\x1b[5~", 5},
    {KeyKind::extra_watts, key::page_down, "\x1b[6~", 5},
    {KeyKind::clear_secondary, key::enter, "\r", 2},
}};
constexpr std::string_view xterm_escape = "\x1b";

// The same keys on every machine: a xorshift generator from a fixed seed.
std::vector<ScriptKey> make_script() {
    int total_weight = 0;
    for (const ScriptKey& key : script_keys) {
        total_weight += key.weight;
    }
    std::uint32_t state = 2463534242u;
    std::vector<ScriptKey> script;
    while (script.size() < script_length) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int pick = static_cast<int>(state % static_cast<std::uint32_t>(total_weight));
        for (const ScriptKey& key : script_keys) {
            if (pick < key.weight) {
                script.push_back(key);
                break;
            }
            pick -= key.weight;
        }
    }
    return script;
}

// The frames the program presents for the script and the closing Esc, on the headless console.
std::vector<console::Screen> headless_frames(const fs::path& directory,
                                             const std::vector<ScriptKey>& script) {
    auto owned = std::make_unique<testing::RecordingTerminal>();
    testing::RecordingTerminal& terminal = *owned;
    for (const ScriptKey& key : script) {
        terminal.press(key.scan_code);
    }
    terminal.press(key::esc);
    console::Console console(std::move(owned), directory);
    app::Application app(console);
    app::start_up(app);
    return std::move(terminal.screens);
}

// Written before the frame marker: the heap allocations of the program so far, a number.
constexpr std::string_view allocations_mark = "\x1b_allocations ";
constexpr std::string_view allocations_end = "\x1b\\";

// The real terminal, with a marker after each frame it presented, the count of allocations
// before it where the count is kept. Both go out in one write, built without the heap.
class FrameMarkingTerminal : public console::Terminal {
  public:
    explicit FrameMarkingTerminal(std::unique_ptr<console::Terminal> real)
        : real_(std::move(real)) {}
    void present(const console::Screen& screen) override {
        real_->present(screen);
        mark_frame();
    }
    void present_last_clear(const console::Screen& screen) override {
        real_->present_last_clear(screen);
        mark_frame();
    }
    std::optional<console::Keystroke> next_keystroke() override { return real_->next_keystroke(); }
    void bell() override { real_->bell(); }
    void play_notes(std::span<const console::Note> notes) override { real_->play_notes(notes); }
    console::CommandOutcome run_command(const std::string& command_line) override {
        return real_->run_command(command_line);
    }

  private:
    void mark_frame() {
        char marks[96];
        int length = 0;
        if (const auto allocations = allocations_so_far()) {
            length = std::snprintf(
                marks, sizeof marks, "%.*s%zu%.*s", static_cast<int>(allocations_mark.size()),
                allocations_mark.data(), *allocations, static_cast<int>(allocations_end.size()),
                allocations_end.data());
        }
        length += std::snprintf(marks + length, sizeof marks - static_cast<std::size_t>(length),
                                "%.*s", static_cast<int>(frame_marker.size()), frame_marker.data());
        std::string_view rest(marks, static_cast<std::size_t>(length));
        while (!rest.empty()) {
            const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
            if (written <= 0) {
                return;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    std::unique_ptr<console::Terminal> real_;
};

// The program as main() runs it, in the child on the pseudo-terminal.
int run_program(const fs::path& directory, ColourSending sending = ColourSending::palette,
                const char* terminal_type = "xterm-256color") {
    setenv("TERM", terminal_type, 1);
    setenv("TRASFO_COLORI", sending == ColourSending::rgb ? "pc" : "terminale", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const char* name :
         {"LINES", "COLUMNS", "ESCDELAY", "TRASFO_PIU_MENO", "TMUX", "COLORTERM"}) {
        unsetenv(name);
    }
    if (chdir(directory.c_str()) != 0) {
        return 125;
    }
    console::Console console(std::make_unique<FrameMarkingTerminal>(
        platform::open_real_terminal(platform::read_settings())));
    app::Application app(console);
    app::start_up(app);
    return 0;
}

// Where the terminal shows a frame differently from the program's screen, if anywhere.
std::optional<std::string> difference(const TerminalModel& terminal, const console::Screen& frame) {
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Appearance expected = appearance_of(frame.cell(row, column));
            const Appearance shown = terminal.cell(row, column);
            if (!looks_alike(expected, shown)) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "row %d column %d: U+%04X colours %d/%d where the program has "
                              "U+%04X colours %d/%d",
                              row, column, static_cast<unsigned>(shown.character), shown.foreground,
                              shown.background, static_cast<unsigned>(expected.character),
                              expected.foreground, expected.background);
                return text;
            }
        }
    }
    if (terminal.cursor_visible() != frame.cursor_visible()) {
        return std::string("the cursor is ") + (terminal.cursor_visible() ? "shown" : "hidden");
    }
    return std::nullopt;
}

// Where the terminal shows something other than a blank, if anywhere.
std::optional<std::string> not_blank(const TerminalModel& terminal) {
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            if (terminal.cell(row, column).character != U' ') {
                return "row " + std::to_string(row) + " column " + std::to_string(column);
            }
        }
    }
    return std::nullopt;
}

// The bytes of Esc on the first frame and of the terminal given back, under a terminal type;
// nothing when the program could not be run through.
std::optional<std::size_t> ending_bytes(const fs::path& directory, const char* terminal_type) {
    std::string error;
    auto terminal = PtyRun::start(
        PtySize{screen_rows, screen_columns},
        [&] { return run_program(directory, ColourSending::palette, terminal_type); }, &error);
    if (terminal == nullptr || !terminal->next_frame(patience)) {
        return std::nullopt;
    }
    const auto last_frame =
        terminal->type(xterm_escape) ? terminal->next_frame(patience) : std::nullopt;
    bool ended_well = false;
    const std::string rest = terminal->rest_until_exit(patience, &ended_well);
    if (!last_frame || !ended_well) {
        return std::nullopt;
    }
    return last_frame->size() + rest.size();
}

// The terminals that show the cost of leaving: xterm erases in colour, tmux cannot, and the
// Linux console has no screen for the program, so that the last clear stays in sight.
constexpr const char* leaving_terminals[] = {"xterm-256color", "tmux-256color", "linux"};

void print_ending_bytes(const fs::path& directory) {
    std::printf("Esc on the first frame and the terminal given back, by terminal:");
    for (const char* terminal_type : leaving_terminals) {
        if (const auto bytes = ending_bytes(directory, terminal_type)) {
            std::printf(" %s %zu bytes;", terminal_type, *bytes);
        } else {
            std::printf(" %s did not end cleanly;", terminal_type);
        }
    }
    std::printf("\n");
}

struct Totals {
    int keys = 0;
    long bytes = 0;
    long cell_floor = 0;
    long colour_floor = 0;
    long changed_cells = 0;
    long written_cells = 0;
    long rewritten_unchanged = 0;
    long largest_frame_bytes = 0;
    int largest_frame_cells = 0;
    int full_repaints = 0;
    long allocations = 0;

    void add(long frame_bytes, const FrameFloor& floor, int written, int unchanged,
             long allocated) {
        ++keys;
        allocations += allocated;
        bytes += frame_bytes;
        cell_floor += floor.bytes();
        colour_floor += floor.bytes_with_colours();
        changed_cells += floor.changed_cells;
        written_cells += written;
        rewritten_unchanged += unchanged;
        largest_frame_bytes = std::max(largest_frame_bytes, frame_bytes);
        largest_frame_cells = std::max(largest_frame_cells, written);
        full_repaints += written >= full_repaint_cells ? 1 : 0;
    }
};

double share(long amount, long whole) {
    return whole > 0 ? static_cast<double>(amount) / static_cast<double>(whole) : 0;
}

void print_row(const char* name, const Totals& totals) {
    std::printf("%-12s %5d %9.1f %9.1f %6.2f %9.1f %6.2f %8.1f %8.1f %7.2f\n", name, totals.keys,
                share(totals.bytes, totals.keys), share(totals.cell_floor, totals.keys),
                share(totals.bytes, totals.cell_floor), share(totals.colour_floor, totals.keys),
                share(totals.bytes, totals.colour_floor), share(totals.changed_cells, totals.keys),
                share(totals.written_cells, totals.keys), share(totals.allocations, totals.keys));
}

int count_true(const std::vector<bool>& flags) {
    return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

// The written cells that look as they did in the frame before.
int rewritten_unchanged(const std::vector<bool>& touched, const console::Screen& before,
                        const console::Screen& after) {
    int count = 0;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            if (touched[static_cast<std::size_t>((row - 1) * screen_columns + column - 1)] &&
                looks_alike(appearance_of(before.cell(row, column)),
                            appearance_of(after.cell(row, column)))) {
                ++count;
            }
        }
    }
    return count;
}

// The count of allocations at the end of a frame's bytes, taken out of them; nothing when the
// program does not count.
std::optional<long> take_allocations(std::string& frame) {
    const std::size_t mark = frame.rfind(allocations_mark);
    if (mark == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t end = frame.find(allocations_end, mark);
    const long count = std::strtol(frame.c_str() + mark + allocations_mark.size(), nullptr, 10);
    frame.erase(mark,
                end == std::string::npos ? std::string::npos : end + allocations_end.size() - mark);
    return count;
}

struct Measurement {
    bool allocations_counted = false;
    long start_up_allocations = 0;
    std::size_t start_up_bytes = 0;
    int start_up_cells = 0;
    std::size_t ending_bytes = 0;
    std::array<Totals, kind_names.size()> by_kind;
    Totals all;
    int differing_frames = 0;
    std::vector<std::string> unknown_sequences;
};

// Plays the script on the pseudo-terminal and follows each key's bytes against the frames of
// the headless run; false when the program could not be run through.
bool measure(const fs::path& directory, const std::vector<ScriptKey>& script,
             const std::vector<console::Screen>& frames, std::size_t keys_to_show,
             ColourSending sending, Measurement& result) {
    std::string error;
    auto terminal = PtyRun::start(
        PtySize{screen_rows, screen_columns}, [&] { return run_program(directory, sending); },
        &error);
    if (terminal == nullptr) {
        std::fprintf(stderr, "cannot start the program on a pseudo-terminal: %s\n", error.c_str());
        return false;
    }
    TerminalModel model(screen_rows, screen_columns);
    const auto follow = [&](const std::string& bytes, std::size_t frame) {
        model.feed(bytes);
        if (const auto where = difference(model, frames[frame])) {
            if (result.differing_frames++ == 0) {
                std::printf("Frame %zu differs on the terminal: %s\n", frame, where->c_str());
            }
        }
        return model.take_touched_cells();
    };

    auto start_up = terminal->next_frame(patience);
    if (!start_up) {
        std::fputs("the program presented no first frame\n", stderr);
        return false;
    }
    std::optional<long> allocations = take_allocations(*start_up);
    result.allocations_counted = allocations.has_value();
    result.start_up_allocations = allocations.value_or(0);
    result.start_up_bytes = start_up->size();
    result.start_up_cells = count_true(follow(*start_up, 0));
    // The colours the terminal holds when the first key comes: those the start-up frame left.
    std::optional<Appearance> held;
    frame_floor(console::Screen(), frames[0], sending, held);

    for (std::size_t k = 0; k < script.size(); ++k) {
        const ScriptKey& key = script[k];
        auto bytes =
            terminal->type(key.xterm_bytes) ? terminal->next_frame(patience) : std::nullopt;
        if (!bytes) {
            std::fprintf(stderr, "no frame after key %zu\n", k + 1);
            return false;
        }
        const std::optional<long> allocations_now = take_allocations(*bytes);
        const long allocated = allocations && allocations_now ? *allocations_now - *allocations : 0;
        allocations = allocations_now;
        if (k < keys_to_show) {
            std::printf("key %zu (%s): %s\n", k + 1, kind_names[static_cast<std::size_t>(key.kind)],
                        printable(*bytes).c_str());
        }
        const std::vector<bool> touched = follow(*bytes, k + 1);
        const FrameFloor floor = frame_floor(frames[k], frames[k + 1], sending, held);
        const int written = count_true(touched);
        const int unchanged = rewritten_unchanged(touched, frames[k], frames[k + 1]);
        const auto size = static_cast<long>(bytes->size());
        result.by_kind[static_cast<std::size_t>(key.kind)].add(size, floor, written, unchanged,
                                                               allocated);
        result.all.add(size, floor, written, unchanged, allocated);
    }

    auto last_frame = terminal->type(xterm_escape) ? terminal->next_frame(patience) : std::nullopt;
    if (last_frame) {
        take_allocations(*last_frame);
    }
    bool ended_well = false;
    const std::string rest = terminal->rest_until_exit(patience, &ended_well);
    if (!last_frame || !ended_well) {
        std::fputs("the program did not end cleanly after Esc\n", stderr);
        return false;
    }
    // Where the description has a screen for the program, the last clear is made in the
    // terminal's default colours rather than the program's: blank, whatever the colours.
    model.feed(*last_frame);
    if (const auto where = not_blank(model)) {
        std::printf("The last frame is not blank on the terminal: %s\n", where->c_str());
        ++result.differing_frames;
    }
    result.ending_bytes = last_frame->size() + rest.size();
    result.unknown_sequences = model.unknown_sequences();
    return true;
}

void print(const Measurement& result, std::size_t script_keys_count, ColourSending sending) {
    std::printf(
        "Terminal bytes per key: the program on a pseudo-terminal of %dx%d, "
        "TERM=xterm-256color, LC_ALL=C.UTF-8, %s\n",
        screen_columns, screen_rows,
        sending == ColourSending::rgb ? "TRASFO_COLORI=pc (RGB colours)"
                                      : "TRASFO_COLORI=terminale (palette colours)");
    std::printf("Script: %zu keys from a fixed seed, then Esc\n", script_keys_count);
    std::printf("Start-up frame: %zu bytes, %d cells written\n", result.start_up_bytes,
                result.start_up_cells);
    if (result.allocations_counted) {
        std::printf("Heap allocations up to the first frame, the benchmark's own included: %ld\n",
                    result.start_up_allocations);
    }
    std::printf("Esc and the terminal given back: %zu bytes\n\n", result.ending_bytes);
    std::printf(
        "floor: every cell that looks different, as its character in UTF-8, each run of them\n"
        "  reached with ESC[r;cH at its length, or by rewriting the cells of a shorter gap.\n"
        "+colours: that floor and the colour changes those cells need in the order written\n"
        "  (ESC[3xm, ESC[4xm, or ESC[3x;4xm; with RGB 38;2;r;g;b and 48;2;r;g;b), from the\n"
        "  colours the cells written last in the frame before left.\n"
        "allocs: heap allocations of the whole program per key, from one frame to the next.\n\n");
    std::printf("%-12s %5s %9s %9s %6s %9s %6s %8s %8s %7s\n", "", "keys", "bytes/key", "floor",
                "ratio", "+colours", "ratio", "changed", "written", "allocs");
    for (std::size_t kind = 0; kind < kind_names.size(); ++kind) {
        print_row(kind_names[kind], result.by_kind[kind]);
    }
    print_row("all keys", result.all);

    const Totals& steps = result.by_kind[static_cast<std::size_t>(KeyKind::value_step)];
    std::printf("\nLargest frame of a value step: %ld bytes, %d cells written of %d\n",
                steps.largest_frame_bytes, steps.largest_frame_cells, screen_rows * screen_columns);
    std::printf("Full repaints (%d cells or more) for a value step: %d\n", full_repaint_cells,
                steps.full_repaints);
    std::printf("Cells written that looked as before: %ld of %ld\n", result.all.rewritten_unchanged,
                result.all.written_cells);
    std::printf("Frames the terminal showed differently from the program: %d\n",
                result.differing_frames);
    if (!result.allocations_counted) {
        std::printf("Allocations not counted: the sanitizers keep the allocator to themselves\n");
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(result.unknown_sequences.size(), 10); ++i) {
        std::printf("Sequence the terminal model does not know: %s\n",
                    result.unknown_sequences[i].c_str());
    }
}

// The aim without colours is the palette's: RGB colours are longer than any cell they colour,
// so with them the aim is the floor that counts them.
bool target_met(const Measurement& result, ColourSending sending) {
    const Totals& steps = result.by_kind[static_cast<std::size_t>(KeyKind::value_step)];
    const bool cells_only = share(result.all.bytes, result.all.cell_floor) <= target_ratio;
    const bool with_colours = share(result.all.bytes, result.all.colour_floor) <= target_ratio;
    const bool no_repaint = steps.full_repaints == 0;
    std::printf("At most %.1f times the floor of changed cells: %s\n", target_ratio,
                cells_only ? "met" : "NOT met");
    std::printf("At most %.1f times the floor with colours: %s\n", target_ratio,
                with_colours ? "met" : "NOT met");
    std::printf("No full repaint for a value step: %s\n", no_repaint ? "met" : "NOT met");
    const bool no_allocation = !result.allocations_counted || result.all.allocations == 0;
    if (result.allocations_counted) {
        std::printf("No heap allocation on any key: %s\n", no_allocation ? "met" : "NOT met");
    }
    const bool aim = sending == ColourSending::palette ? cells_only : with_colours;
    return aim && no_repaint && no_allocation;
}

int run(std::size_t keys_to_show) {
    TemporaryDirectory directory;
    directory.write("param.dat", " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n");

    const std::vector<ScriptKey> script = make_script();
    const std::vector<console::Screen> frames = headless_frames(directory.path(), script);
    if (frames.size() < script.size() + 2) {
        std::fprintf(stderr, "the headless run presented %zu frames for %zu keys\n", frames.size(),
                     script.size());
        return 2;
    }
    bool all_met = true;
    for (const ColourSending sending : {ColourSending::palette, ColourSending::rgb}) {
        Measurement result;
        if (!measure(directory.path(), script, frames, keys_to_show, sending, result)) {
            return 2;
        }
        print(result, script.size(), sending);
        const bool faithful = result.differing_frames == 0 && result.unknown_sequences.empty();
        all_met = target_met(result, sending) && faithful && all_met;
        std::printf("\n");
    }
    print_ending_bytes(directory.path());
    return all_met ? 0 : 1;
}

}  // namespace
}  // namespace trasfo::bench

// trasfo_terminal_bytes [--show=N]: N, the keys whose bytes are printed as sent.
int main(int argc, char** argv) {
    std::size_t keys_to_show = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--show=")) {
            keys_to_show = std::strtoul(argv[i] + 7, nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--show=KEYS]\n", argv[0]);
            return 2;
        }
    }
    return trasfo::bench::run(keys_to_show);
}
