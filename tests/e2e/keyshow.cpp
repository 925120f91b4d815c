// Shows the keystrokes it reads, on the real terminal through the console: a code page 437
// frame in colour, the last key and the keys before it. Esc ends. F2 runs the command line given
// as the first argument, F3 plays the report's tone, F5 asks for a line, F10 crashes (to test
// the terminal's restore). With KEYSHOW_LOG set, each keystroke is also appended to that file, for
// terminals whose screen cannot be read back.
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

#include "console/console.h"
#include "platform/platform.h"

namespace {

using trasfo::console::Console;
using trasfo::console::Keystroke;
namespace colour = trasfo::console::colour;
namespace key = trasfo::console::key;

// Rows count from 1: the frame fills 1 to 7, the help stands on 8, F5's line on 9 and the older
// keys on 10 to 24.
constexpr int frame_top = 1, frame_bottom = 7, history_top = 10, history_rows = 15;

// Pads with zeros on the left, so 7 gives "007". The min() keeps the unsigned subtraction from
// wrapping: 1000 gets no zeros and stays at four digits.
std::string three_digits(int value) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    return std::string(3 - std::min<std::size_t>(text.size(), 3), '0') + text;
}

// For numbers up to 999 and codes up to 255 the text is 21 characters long, the width that show()
// blanks and the tests cut out.
std::string describe(int number, Keystroke keystroke) {
    return "#" + three_digits(number) + " car=" + three_digits(keystroke.character) +
           " scan=" + three_digits(keystroke.scan_code);
}

// The borders are code page 437 bytes, 1 + 78 + 1 of them to fill 80 columns. The title is printed
// over the finished top border.
void draw_frame(Console& console) {
    console.set_colours(colour::yellow, colour::blue);
    const std::string line(78, '\xcd');  // double horizontal
    console.move_cursor(frame_top, 1);
    console.print_text("\xc9" + line + "\xbb", trasfo::console::LineEnd::no);
    for (int row = frame_top + 1; row < frame_bottom; ++row) {
        console.move_cursor(row, 1);
        console.print_text("\xba" + std::string(78, ' ') + "\xba", trasfo::console::LineEnd::no);
    }
    console.move_cursor(frame_bottom, 1);
    console.print_text("\xc8" + line + "\xbc", trasfo::console::LineEnd::no);
    console.move_cursor(frame_top, 3);
    console.print_text(" keyshow \xb3 tasti ", trasfo::console::LineEnd::no);
    console.set_colours(colour::light_grey, colour::black);
    console.move_cursor(8, 1);
    console.print_text("Esc: fine  F2: comando  F3: suono  F5: riga  F10: guasto",
                       trasfo::console::LineEnd::no);
}

// history[0], the newest, goes inside the frame; history[i] goes on row 10 + i - 1, so older keys
// stand lower. Missing entries are painted as blanks.
void show(Console& console, const std::deque<std::string>& history) {
    console.set_colours(colour::light_cyan, colour::blue);
    console.move_cursor(4, 3);
    console.print_text(history.empty() ? std::string(21, ' ') : history.front(),
                       trasfo::console::LineEnd::no);
    console.set_colours(colour::light_grey, colour::black);
    for (int i = 1; i <= history_rows; ++i) {
        console.move_cursor(history_top + i - 1, 1);
        const std::size_t at = static_cast<std::size_t>(i);
        console.print_text(at < history.size() ? history[at] : std::string(21, ' '),
                           trasfo::console::LineEnd::no);
    }
}

// keyshow_test.cpp expects six notes of 900 samples from this table, so adding or dropping one
// changes the file size it checks.
const trasfo::console::Note report_tone[] = {{3520, 18.75}, {1760, 18.75}, {1976, 18.75},
                                             {1047, 18.75}, {1976, 18.75}, {1760, 18.75}};

}  // namespace

int main(int argc, char** argv) {
    Console console(trasfo::platform::open_real_terminal(trasfo::platform::read_settings()));
    console.set_text_area(1, trasfo::console::screen_rows);
    console.set_colours(colour::light_grey, colour::black);
    console.clear_screen();
    draw_frame(console);
    std::deque<std::string> history;
    std::ofstream log;
    if (const char* log_name = std::getenv("KEYSHOW_LOG")) {
        log.open(log_name, std::ios::app);
    }
    for (int number = 1;; ++number) {
        // Drawing comes before reading, so a keystroke appears once its action is over: F2's line
        // shows up after the command has ended.
        show(console, history);
        const Keystroke keystroke = console.read_keystroke();
        if (keystroke.scan_code == key::esc) {
            break;
        }
        history.push_front(describe(number, keystroke));
        if (log.is_open()) {
            // std::endl flushes, so the line is in the file before the key's action runs, even
            // when that is F10's crash.
            log << history.front() << std::endl;
        }
        // Sixteen entries are kept: one for the frame and fifteen for the rows below it.
        if (history.size() > history_rows + 1) {
            history.pop_back();
        }
        // Function key scan codes run on from F1's 59, so F2 is 60 and F10 is 68. Without an
        // argument F2 is just recorded.
        if (keystroke.scan_code == key::f1 + 1 && argc > 1) {
            console.run_command(argv[1]);
            console.set_colours(colour::light_grey, colour::black);
            console.clear_screen();
            draw_frame(console);
        } else if (keystroke.scan_code == key::f1 + 2) {
            console.play_notes(report_tone);
        } else if (keystroke.scan_code == key::f1 + 4) {
            console.set_colours(colour::bright_white, colour::black);
            console.move_cursor(9, 1);
            const auto line = console.read_line("Nome: ");
            console.move_cursor(9, 1);
            // "riga: " is as long as "Nome: ", so the answer lands on what was typed. An entry
            // without a value prints as empty.
            console.print_text("riga: " + line.value_or("") + std::string(40, ' '),
                               trasfo::console::LineEnd::no);
        } else if (keystroke.scan_code == key::f1 + 9) {
            std::raise(SIGSEGV);
        }
    }
    console.set_colours(colour::light_grey, colour::black);
    console.clear_screen();
    return 0;
}
