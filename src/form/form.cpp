#include "form/form.h"

#include <array>
#include <string>

namespace trasfo::form {
namespace {

struct FailureReason {
    console::FileError error;
    std::string_view text;  // code page 437
};

constexpr FailureReason failure_reasons[] = {
    {console::FileError::none, "nessun errore"},
    {console::FileError::not_found, "file inesistente"},
    {console::FileError::is_directory, "\x8A una cartella"},
    {console::FileError::not_a_file, "non \x8A un file"},
    {console::FileError::permission_denied, "permesso negato"},
    {console::FileError::name_refused, "nome non valido"},
    {console::FileError::link_outside, "link fuori cartella"},
    {console::FileError::directory_missing, "cartella inesistente"},
    {console::FileError::disk_full, "disco pieno"},
    {console::FileError::write_failed, "errore di scrittura"},
    {console::FileError::read_failed, "errore di lettura"},
    {console::FileError::end_of_file, "file incompleto"},
    {console::FileError::number_too_long, "file incompleto"},
};

using namespace console::colour;

// The primary voltage and the flux density, then voltage, current and current density of each
// secondary in turn.
// clang-format off
constexpr FieldTable field_places = {{
    {3, 26, "#####"},  {5, 26, "#####"},
    {7, 26, "###.#"},  {8, 26, "##.###"},  {9, 26, "#.#"},
    {10, 26, "###.#"}, {11, 26, "##.###"}, {12, 26, "#.#"},
    {13, 26, "###.#"}, {14, 26, "##.###"}, {15, 26, "#.#"},
    {16, 26, "#####"}, {17, 26, "##.###"}, {18, 26, "#.#"},
    {19, 26, "#####"}, {20, 26, "##.###"}, {21, 26, "#.#"},
}};
// clang-format on

constexpr std::string_view title =
    "  Trasformatore di alimentazione per Old Radio                 ";

// Rows 2 to 24 of the form, as the user sees them.
constexpr std::array<std::string_view, 23> frame_rows = {
    "╔══════════════════════════ PRIMARIO ══════════════════════════════╤═══════════╗",
    "║ Volt Primario            220    Spire .................. ....    │F1= Aiuto  ║",
    "║ Ampere Primario        0.045 ── Diam. filo nudo ........ ....    │           ║",
    "║ Weber/mq lamierini     10000 ──            smaltato      ....    │usare i    ║",
    "╟▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ SECONDARI ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀│tasti:     ║",
    "║ Volt Secondario  BT 1   .6,3 ── Spire................... ....  --│ +  e  -   ║",
    "║ Ampere Secondario 1     .1,0 ── Diam. filo nudo          ....    │del        ║",
    "║             Assegnati      Amp x mmq        smaltato      ....   │tastierino ║",
    "║ Volt Secondario  BT 2   .6,3 ── Spire................... ....  --│numerico   ║",
    "║ Ampere Secondario 2     .2,0 ── Diam. filo nudo          ....    │per variare║",
    "║             Assegnati      Amp x mmq       smaltato      ....    │i parametri║",
    "║ Volt Secondario  BT 3   .5,0 ── Spire................... ....  --│           ║",
    "║ Ampere Secondario 3     .4,0 ── Diam. filo nudo          ....    │Pag-su     ║",
    "║             Assegnati      Amp x mmq       smaltato      ....    │e          ║",
    "║ Volt Secondario 4  AT    300 ── Spire................... ....  --│Pag-giù    ║",
    "║ Ampere Secondario 4     .0,1 ── Diam. filo nudo          ....    │per variare║",
    "║             Assegnati      Amp x mmq       smaltato      ....    │la sezione ║",
    "║ Volt Secondario 5  AT    300 ── Spire................... ....  --│dei vecchi ║",
    "║ Ampere Secondario 5     .0,1 ── Diam. filo nudo          ....    │trasformat.║",
    "║             Assegnati      Amp x mmq       smaltato      ....    │ S= Setup  ║",
    "║ Watt Erogati.............       WATT Consumati=WSec+25%  ....(  )│ M= Memo   ║",
    "║ Spire/Volt              .....   Sezione netta nucleo cmq ....    │ F= su file║",
    "╚ Ingombro solo filo cmq  ..... ═ Ingombro previsto   cmq  ....  ══╧═══════════╝",
};

constexpr std::string_view legend =
    " Tasti da usare: F1=help │M= Memo │Frecce │Tasto + │Tasto - │Invio  │ESC= fine  ";

// The template in code page 437, converted once.
struct Template {
    std::string title;
    std::array<std::string, 23> frame;
    std::string legend;
};

const Template& form_template() {
    static const Template converted = [] {
        Template t{console::utf8_to_cp437(title), {}, console::utf8_to_cp437(legend)};
        for (std::size_t i = 0; i < frame_rows.size(); ++i) {
            t.frame[i] = console::utf8_to_cp437(frame_rows[i]);
        }
        return t;
    }();
    return converted;
}

// The form as drawing its template on the whole screen leaves it: every cell, the cursor and
// the colours, whatever the screen showed before. Drawn once on a screen of its own, it is put
// back row by row, which compares each row at once and writes only the cells that differ.
struct FormPicture {
    console::ScreenCells cells;
    console::Colours colours;
    int cursor_row = 1;
    int cursor_column = 1;
};

const FormPicture& form_picture() {
    static const FormPicture picture = [] {
        console::Screen screen;
        screen.set_text_area(1, console::screen_rows);
        draw_form_template(screen);
        FormPicture drawn;
        screen.copy_cells(drawn.cells);
        drawn.colours = screen.colours();
        drawn.cursor_row = screen.cursor_row();
        drawn.cursor_column = screen.cursor_column();
        return drawn;
    }();
    return picture;
}

}  // namespace

const FieldTable& field_table() {
    return field_places;
}

void draw_main_form(console::Console& console) {
    console::Screen& screen = console.screen();
    if (screen.text_top() != 1 || screen.text_bottom() != console::screen_rows) {
        draw_form_template(screen);  // the clear leaves rows outside the text area as they are
        return;
    }
    const FormPicture& picture = form_picture();
    screen.put_all_cells(picture.cells);
    screen.set_colours(picture.colours.foreground, picture.colours.background);
    screen.move_cursor(picture.cursor_row, picture.cursor_column);
}

void draw_form_template(console::Screen& screen) {
    const Template& form = form_template();
    screen.set_colours(black, blue);
    screen.clear_screen();
    screen.set_colours(black, light_grey);
    screen.move_cursor(1, 10);
    screen.print_text(form.title, console::LineEnd::no);
    screen.set_colours(green, black);
    for (std::size_t i = 0; i < form.frame.size(); ++i) {
        screen.move_cursor(static_cast<int>(i) + 2, 1);
        screen.print_text(form.frame[i], console::LineEnd::no);
    }
    draw_legend(screen);
}

void draw_legend(console::Console& console) {
    draw_legend(console.screen());
}

void draw_legend(console::Screen& screen) {
    screen.set_colours(black, cyan);
    screen.move_cursor(25, 1);
    screen.print_text(form_template().legend, console::LineEnd::no);
}

void draw_design_name(console::Console& console, std::string_view name) {
    console.move_cursor(1, 58);
    console.print_text(console::upper_case(name), console::LineEnd::yes);
}

void redraw_form(console::Console& console, std::string_view design_name) {
    draw_main_form(console);
    draw_design_name(console, design_name);
}

void draw_field_values(console::Console& console, const design::Design& design,
                       const FieldTable& fields, int current_field) {
    auto draw = [&](int field) {
        const FieldPlace& place = fields[static_cast<std::size_t>(field - 1)];
        console.print_number_item(place.row, place.column, place.format, design.value(field));
    };
    // The current value would be written plain and then highlighted over the same cells: it is
    // written once, highlighted.
    console.set_colours(light_grey, black);
    for (int field = 1; field <= design::field_count; ++field) {
        if (field == current_field) {
            console.skip_item();
        } else {
            draw(field);
        }
    }
    console.set_colours(blue, light_grey);
    draw(current_field);
}

std::string_view describe(console::FileError error) {
    for (const auto& reason : failure_reasons) {
        if (reason.error == error) {
            return reason.text;
        }
    }
    return "errore sconosciuto";
}

void show_file_failure(console::Console& console, std::string_view doing,
                       std::string_view file_name, console::FileError error) {
    show_failure(console, doing, file_name, describe(error));
}

void show_failure(console::Console& console, std::string_view doing, std::string_view what,
                  std::string_view reason) {
    const std::string before = "Errore: impossibile " + std::string(doing) + ' ';
    const std::string after = " (" + std::string(reason) + ") - premere un tasto";
    constexpr std::size_t ellipsis = 3;
    const std::size_t used = before.size() + after.size();
    const std::size_t room =
        used + ellipsis < console::screen_columns ? console::screen_columns - used : ellipsis;
    std::string name(what);
    if (name.size() > room) {
        name = "..." + name.substr(name.size() - (room - ellipsis));
    }
    std::string line = before + name + after;
    line.resize(console::screen_columns, ' ');
    console.set_colours(bright_white, red);
    console.move_cursor(25, 1);
    console.screen().put_characters(line);
    (void)console.read_keystroke();
}

std::optional<std::string> ask_for_name(console::Console& console, const NamePrompt& prompt,
                                        std::string_view design_name) {
    return ask_for_name(console, prompt, design_name, PromptRules::classic).name;
}

namespace {

// The prompt, then the entry over the rest of its row; a line end after it unless the text is
// taken whole.
console::LineAnswer ask_on_row(console::Console& console, const NamePrompt& prompt,
                               std::string_view design_name, PromptRules rules, bool whole) {
    console.set_colours(prompt.foreground, console::colour::light_grey);
    console.move_cursor(prompt.row, prompt.column);
    console.print_text(prompt.text, console::LineEnd::no);
    if (rules == PromptRules::bench) {
        const int used = prompt.column - 1 + static_cast<int>(prompt.text.size());
        console.print_text(
            std::string(static_cast<std::size_t>(console::screen_columns - used), ' '),
            console::LineEnd::no);
    } else {
        console.print_text(design_name, console::LineEnd::yes);
    }
    console.move_cursor(prompt.row, prompt.column);
    return console.read_line(prompt.text, {.initial = {},
                                           .esc_gives_up = rules == PromptRules::bench,
                                           .whole_line = whole,
                                           .line_end = !whole});
}

NameAnswer answer_of(const console::LineAnswer& answer, std::string_view design_name) {
    switch (answer.ending) {
        case console::LineEnding::entered:
            return {answer.text.empty() ? std::string(design_name) : answer.text, false};
        case console::LineEnding::given_up:
            return {std::nullopt, true};
        case console::LineEnding::input_ended:
            break;
    }
    return {};
}

}  // namespace

NameAnswer ask_for_name(console::Console& console, const NamePrompt& prompt,
                        std::string_view design_name, PromptRules rules) {
    return answer_of(ask_on_row(console, prompt, design_name, rules, false), design_name);
}

NameAnswer ask_for_text(console::Console& console, const NamePrompt& prompt) {
    return answer_of(ask_on_row(console, prompt, {}, PromptRules::bench, true), {});
}

void show_given_up(console::Console& console) {
    std::string line = "annullato";
    line.resize(console::screen_columns, ' ');
    console.set_colours(black, cyan);
    console.move_cursor(25, 1);
    console.screen().put_characters(line);
}

}  // namespace trasfo::form
