// The main form: its template, the values and the results upon it, the name prompt and the
// file-failure message on its rows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calc/calc.h"
#include "console/console.h"
#include "design/design.h"

namespace trasfo::form {

// Where and how a field is shown on the main form.
struct FieldPlace {
    int row;
    int column;
    std::string_view format;
};
using FieldTable = std::array<FieldPlace, design::field_count>;
const FieldTable& field_table();

// The main form: clears the screen and draws the template; leaves black on cyan.
void draw_main_form(console::Console& console);
// The same drawn item by item, as draw_main_form shows it: the clear, the title, the frame,
// the legend. draw_main_form puts back a picture of it where the text area is the whole screen.
void draw_form_template(console::Screen& screen);
// The name, upper-cased, at row 1 from column 58 in the current colours, then a line end.
void draw_design_name(console::Console& console, std::string_view name);
// The main form and the design name upon it, in the colours the form leaves: what a command
// that took over the screen puts back.
void redraw_form(console::Console& console, std::string_view design_name);
// The seventeen values, then the current one highlighted; leaves blue on light grey.
void draw_field_values(console::Console& console, const design::Design& design,
                       const FieldTable& fields, int current_field);

// Writes the results onto the main form, in the order, places, formats and colours of the
// form, the indicator included; leaves bright white on blue.
void show_results(console::Console& console, const design::Design& design,
                  const calc::Results& results);

// What went wrong with a file, in the few Italian words (code page 437) that the message below
// gives as its reason: "file inesistente", "disco pieno".
std::string_view describe(console::FileError error);

// "Errore: impossibile <doing> <file> (<reason>) - premere un tasto" on row 25 in bright white on
// red, then waits for a key; a file name too long for the row loses its start. The caller draws
// the form again afterwards.
void show_file_failure(console::Console& console, std::string_view doing,
                       std::string_view file_name, console::FileError error);
// The same for any failure: "Errore: impossibile <doing> <what> (<reason>) - premere un tasto".
void show_failure(console::Console& console, std::string_view doing, std::string_view what,
                  std::string_view reason);

// Where a command asks for its name and in which colours.
struct NamePrompt {
    std::string_view text;
    int foreground;
    int row;
    int column;
};

// Shows the prompt with the design name after it, then asks again over it: the entry starts
// where the name is shown. The name to use: the answer, or the design name for an empty one;
// nothing when the input has ended.
std::optional<std::string> ask_for_name(console::Console& console, const NamePrompt& prompt,
                                        std::string_view design_name);

// How the commands ask for a name: as the classic program does, or as the bench does, where
// the rest of the prompt's row is cleared first (the screen shows only what is typed) and Esc on
// an empty entry gives the command up.
enum class PromptRules { classic, bench };

// A name asked under the rules: the name to use, or nothing when the input ended or the user
// gave up (given_up tells which).
struct NameAnswer {
    std::optional<std::string> name;
    bool given_up = false;
};
NameAnswer ask_for_name(console::Console& console, const NamePrompt& prompt,
                        std::string_view design_name, PromptRules rules);

// A line asked under the bench's rules and taken whole as typed, commas and spaces included,
// with no line end after it, so that the last row does not scroll: the text, empty for Enter
// alone, or nothing when the input ended or the user gave up (given_up tells which).
NameAnswer ask_for_text(console::Console& console, const NamePrompt& prompt);

// The legend on row 25, as the form shows it.
void draw_legend(console::Console& console);
void draw_legend(console::Screen& screen);
// "annullato" on row 25, where the legend is, until the form is drawn again.
void show_given_up(console::Console& console);

}  // namespace trasfo::form
