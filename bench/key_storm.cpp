#include "bench/key_storm.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <random>
#include <string_view>

#include "app/app.h"
#include "edit/edit.h"

namespace trasfo::bench {
namespace {

namespace key = console::key;
using console::Keystroke;

constexpr std::string_view usual_parameters = " 80 \r\n 1.35 \r\n 4.5 \r\n 1.3 \r\n";

// The keys of the main loop's table that act at once, without a dialogue.
constexpr std::array<std::uint8_t, 12> editing_keys = {
    key::up,    key::down,    key::left,      key::right,   key::keypad_minus, key::keypad_plus,
    key::enter, key::page_up, key::page_down, key::ctrl_up, key::ctrl_down,    key::f1,
};

// Every scan code the main loop acts on; a random key outside the table avoids them all.
// N is the workshop's entry of a measured core: it is typed with its answers, never at random.
constexpr std::array<std::uint8_t, 19> table_keys = {
    key::l,         key::s,     key::f,           key::page_up, key::ctrl_up, key::page_down,
    key::ctrl_down, key::f1,    key::m,           key::esc,     key::enter,   key::keypad_minus,
    key::left,      key::right, key::keypad_plus, key::down,    key::up,      key::f2,
    key::n,
};

constexpr std::array<std::uint8_t, 4> setup_keys = {key::up, key::down, key::keypad_plus,
                                                    key::keypad_minus};
// The workshop's keys that act at once (the program runs with --officina).
constexpr std::array<std::uint8_t, 17> workshop_keys = {
    key::up,      key::down,      key::left,        key::right,
    key::page_up, key::page_down, key::keypad_plus, key::keypad_minus,
    key::home,    key::enter,     key::p,           key::c,
    key::r,       key::e,         key::t,           key::g,
    key::del,
};

// Answers to the name prompts: the design name as it is, files of the directory, a file that is
// not there and a directory that is not there.
constexpr std::array<std::string_view, 3> save_answers = {"", "prova", "manca/prova"};
constexpr std::array<std::string_view, 4> load_answers = {"", "prova", "ultimo", "assente"};
constexpr std::array<std::string_view, 2> report_answers = {"", "prova"};
constexpr std::array<std::string_view, 2> sheet_answers = {"", "prova"};
// Typed values on the bench, from the key that opens the entry to its Enter; one is refused and
// typed again, one is given up with Esc.
constexpr std::array<std::string_view, 5> typed_values = {"0,06\r", "=\r", "12000\r", "1.2.3\r 2\r",
                                                          "7\x1b\x1b"};

// Measured cores after N, answer by answer: one whole, one kept from the core shown, one with a
// refused value and a comma, one given up after the first answer, one erased and given up.
constexpr std::array<std::string_view, 5> measured_cores = {
    "28\r14\r42\r35\r", "\r\r\r\r", "4\r28,5\r14\r201\r42\r35,5\r", "30\r\x1b", "x\x1b\x1b"};

constexpr int command_one_in = 200;  // keys per dialogue command, on average
constexpr int outside_key_percent = 20;
constexpr int longest_setup_visit = 8;      // keys on the setup screen before Enter or Esc
constexpr int longest_workshop_visit = 30;  // keys in the workshop before F2 or Esc

bool in_table(std::uint8_t scan_code) {
    for (std::uint8_t code : table_keys) {
        if (code == scan_code) {
            return true;
        }
    }
    return false;
}

Keystroke character_key(char character) {
    const auto byte = static_cast<std::uint8_t>(character);
    return {byte, console::scan_code_of_character(byte)};
}

// Keys from a seeded random source; a dialogue command comes with its scripted answer.
class KeySource {
  public:
    explicit KeySource(std::uint64_t seed) : random_(seed) {}

    Keystroke next() {
        if (pending_.empty()) {
            draw();
        }
        const Keystroke keystroke = pending_.front();
        pending_.pop_front();
        return keystroke;
    }

  private:
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    template <class Table>
    auto pick(const Table& table) {
        return table[static_cast<std::size_t>(below(static_cast<int>(table.size())))];
    }

    // A key the main loop has no binding for. Its character opens no typed value either: the
    // values are typed by a command of their own, with an answer that ends the entry.
    Keystroke outside_key() {
        Keystroke keystroke;
        do {
            keystroke = {static_cast<std::uint8_t>(below(256)),
                         static_cast<std::uint8_t>(below(256))};
        } while (in_table(keystroke.scan_code) || edit::opens_typed_value(keystroke));
        return keystroke;
    }

    void draw() {
        if (below(command_one_in) == 0) {
            draw_command();
        } else if (below(100) < outside_key_percent) {
            pending_.push_back(outside_key());
        } else {
            pending_.push_back({0, pick(editing_keys)});
        }
    }

    void draw_command() {
        switch (below(7)) {
            case 0:
            case 1:
                visit_setup_screen();
                break;
            case 5:
            case 6:
                visit_workshop();
                break;
            case 2:
                if (below(2) == 0) {
                    type_value(pick(typed_values));
                } else {
                    answer('m', key::m, pick(save_answers));
                }
                break;
            case 3:
                answer('l', key::l, pick(load_answers));
                break;
            default:
                answer('f', key::f, pick(report_answers));
                break;
        }
    }

    void visit_setup_screen() {
        pending_.push_back({'s', key::s});
        for (int visit = below(longest_setup_visit + 1); visit > 0; --visit) {
            pending_.push_back(below(5) == 0 ? outside_key() : Keystroke{0, pick(setup_keys)});
        }
        pending_.push_back(below(3) == 0 ? Keystroke{27, key::esc} : Keystroke{13, key::enter});
    }

    void visit_workshop() {
        pending_.push_back({0, key::f2});
        for (int visit = below(longest_workshop_visit + 1); visit > 0; --visit) {
            const int kind = below(20);
            if (kind == 0) {
                answer('f', key::f, pick(sheet_answers));
            } else if (kind == 1) {
                pending_.push_back({'n', key::n});
                type_value(pick(measured_cores));
            } else {
                pending_.push_back(kind < 4 ? outside_key() : Keystroke{0, pick(workshop_keys)});
            }
        }
        pending_.push_back(below(2) == 0 ? Keystroke{27, key::esc} : Keystroke{0, key::f2});
    }
    void type_value(std::string_view keys) {
        for (char character : keys) {
            pending_.push_back(character == '\x1b' ? Keystroke{27, key::esc}
                                                   : character_key(character));
        }
    }

    void answer(char letter, std::uint8_t scan_code, std::string_view name) {
        pending_.push_back({static_cast<std::uint8_t>(letter), scan_code});
        for (char character : name) {
            pending_.push_back(character_key(character));
        }
        pending_.push_back({13, key::enter});
    }

    std::mt19937_64 random_;
    std::deque<Keystroke> pending_;
};

// Whether the bottom row holds a failure's message, which waits for a key.
bool shows_failure(const console::Screen& screen) {
    constexpr std::string_view failure = "Errore:";
    for (std::size_t column = 0; column < failure.size(); ++column) {
        if (screen.cell(console::screen_rows, static_cast<int>(column) + 1).character !=
            static_cast<std::uint8_t>(failure[column])) {
            return false;
        }
    }
    return true;
}

// A terminal that shows nothing and keeps nothing: it hands out the storm's keys and takes the
// measurements as the count of keys passes the windows.
class StormTerminal : public console::Terminal {
  public:
    StormTerminal(long key_count, std::uint64_t seed, StormReport& report)
        : key_count_(key_count), keys_(seed), report_(report) {}

    void present(const console::Screen& screen) override {
        shown_ += screen.cell(1, 1).character;
        const bool failure_shown = shows_failure(screen);
        failure_to_answer_ = failure_shown && !failure_was_shown_;
        failure_was_shown_ = failure_shown;
    }

    std::optional<Keystroke> next_keystroke() override {
        const long given = report_.keys;
        const long tenth = report_.first.keys / 10;
        const long last_from = key_count_ - report_.last.keys;
        if (given <= report_.first.keys && given % tenth == 0) {
            report_.first.marks.push_back(current_usage());
        }
        if (given >= last_from && (given - last_from) % tenth == 0) {
            report_.last.marks.push_back(current_usage());
        }
        if (given == key_count_) {
            return std::nullopt;
        }
        ++report_.keys;
        // A failure's message (a save into a directory that is not there) takes the next key:
        // it gets one of its own, so that the script goes on in step.
        if (failure_to_answer_) {
            failure_to_answer_ = false;
            // A space: outside the table, it would do nothing should the message be gone.
            return character_key(' ');
        }
        return keys_.next();
    }

    void bell() override {}
    void play_notes(std::span<const console::Note>) override { ++report_.tones_played; }
    console::CommandOutcome run_command(const std::string&) override {
        ++report_.commands_run;
        return {};
    }

  private:
    long key_count_;
    KeySource keys_;
    StormReport& report_;
    unsigned shown_ = 0;  // something of every frame, so that showing one is never skipped
    bool failure_was_shown_ = false;
    bool failure_to_answer_ = false;  // a failure's message came up and waits for a key
};

double per_key_microseconds(double seconds, long keys) {
    return keys > 0 ? seconds * 1e6 / static_cast<double>(keys) : 0;
}

}  // namespace

Usage current_usage() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return {usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime),
            std::chrono::duration<double>(now).count()};
}

// A window the program never reached (it ended before) has no marks, and no figures.
double Window::microseconds_per_key() const {
    if (marks.size() < 2) {
        return 0;
    }
    return per_key_microseconds(marks.back().wall_seconds - marks.front().wall_seconds, keys);
}

double Window::cpu_microseconds_per_key() const {
    if (marks.size() < 2) {
        return 0;
    }
    return per_key_microseconds(marks.back().cpu_seconds - marks.front().cpu_seconds, keys);
}

double Window::typical_cpu_microseconds_per_key() const {
    std::vector<double> tenths;
    for (std::size_t i = 1; i < marks.size(); ++i) {
        tenths.push_back(
            per_key_microseconds(marks[i].cpu_seconds - marks[i - 1].cpu_seconds, keys / 10));
    }
    std::sort(tenths.begin(), tenths.end());
    return tenths.empty() ? 0 : tenths[tenths.size() / 2];
}

StormReport run_key_storm(const std::filesystem::path& directory, long key_count,
                          std::uint64_t seed, long window) {
    if (!std::filesystem::exists(directory / "param.dat")) {
        std::ofstream(directory / "param.dat", std::ios::binary) << usual_parameters;
    }
    StormReport report;
    report.first.keys = report.last.keys = window;
    console::Console console(std::make_unique<StormTerminal>(key_count, seed, report), directory);
    app::Application app(console);
    app.workshop_enabled = true;
    app::start_up(app);
    report.final_design = app.design;
    return report;
}

}  // namespace trasfo::bench
