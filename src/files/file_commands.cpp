#include "files/file_commands.h"

namespace trasfo::files {

void FileLines::text(std::string_view text) {
    if (status_.ok()) {
        status_ = console_.print_text(console::to_file, text, console::LineEnd::yes);
    }
}

void FileLines::number(float value) {
    if (status_.ok()) {
        status_ = console_.print_number(console::to_file, value, console::LineEnd::yes);
    }
}

void FileLines::formatted(std::string_view format,
                          std::initializer_list<console::FormatItem> items) {
    if (status_.ok()) {
        status_ = console_.print_formatted(console::to_file, format, items, console::LineEnd::yes);
    }
}

void FileLines::blank(int count) {
    for (int line = 0; line < count; ++line) {
        text("");
    }
}

}  // namespace trasfo::files
