// The terminal descriptions of the terminfo database, as the frame writer uses them (private to
// the platform).
#pragma once

#include <optional>
#include <string>

namespace trasfo::platform {

// What the frame writer uses of a terminal's description: strings without their padding, empty
// where the terminal lacks them.
struct TerminalStrings {
    std::string move_to;             // cup
    std::string move_to_row;         // vpa
    std::string move_to_column;      // hpa
    std::string move_right;          // cuf, by a count
    std::string move_left_one;       // cub1
    std::string line_start;          // cr
    std::string foreground;          // setaf, else setf
    std::string background;          // setab, else setb
    bool pc_colour_numbers = false;  // setf and setb number the colours as the PC does
    std::string attributes_off;      // sgr0
    std::string colours_off;         // op
    std::string bold;
    std::string reverse;
    std::string alternate_on;            // smacs
    std::string alternate_off;           // rmacs
    std::string erase_line;              // el, to the end of the line
    std::string clear_all;               // clear: the whole screen, the cursor home
    bool erases_in_colour = false;       // bce: erasing paints the background colour
    std::string insert_characters;       // ich, by a count
    std::string insert_one;              // ich1
    std::string insert_on;               // smir
    std::string insert_off;              // rmir
    std::string margins_off;             // rmam
    std::string margins_on;              // smam
    bool wraps_at_margin = false;        // am: a character in the last column moves the cursor on
    bool wrap_waits = false;             // xenl: ... only with the next character
    bool moves_with_attributes = false;  // msgr
};

// A string capability of the terminal curses was set up for, without its padding ("$<5>"),
// empty when absent.
std::string terminal_capability(const char* name);

// The terminal curses was set up for.
TerminalStrings current_terminal_strings();
// A terminal type of the terminfo database; nullopt if the database lacks it.
std::optional<TerminalStrings> terminal_strings_for(const char* type);

// A parameterised string with its parameters filled in; empty when the string is.
std::string expand_capability(const std::string& capability, int first, int second = 0);

}  // namespace trasfo::platform
