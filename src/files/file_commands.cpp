#include "files/file_commands.h"

namespace trasfo::files {

std::optional<std::string> ask_for_name(console::Console& console, const NamePrompt& prompt,
                                        std::string_view design_name) {
    console.set_colours(prompt.foreground, console::colour::light_grey);
    console.move_cursor(prompt.row, prompt.column);
    console.print_text(prompt.text, false);
    console.print_text(design_name, true);
    console.move_cursor(prompt.row, prompt.column);
    std::optional<std::string> answer = console.read_line(prompt.text);
    if (answer && answer->empty()) {
        answer = std::string(design_name);
    }
    return answer;
}

void draw_form_and_name(console::Console& console, std::string_view design_name) {
    app::draw_main_form(console);
    app::draw_design_name(console, design_name);
}

void FileLines::text(std::string_view text) {
    if (status_.ok()) {
        status_ = console_.print_text(console::to_file, text, true);
    }
}

void FileLines::number(float value) {
    if (status_.ok()) {
        status_ = console_.print_number(console::to_file, value, true);
    }
}

void FileLines::formatted(std::string_view format,
                          std::initializer_list<console::FormatItem> items) {
    if (status_.ok()) {
        status_ = console_.print_formatted(console::to_file, format, items, true);
    }
}

void FileLines::blank(int count) {
    for (int line = 0; line < count; ++line) {
        text("");
    }
}

}  // namespace trasfo::files
