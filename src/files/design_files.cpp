// M and L: a design file of nineteen lines (the seventeen values, the extra watts, the name it
// was saved under) and its copy "ultimo.dat", written on every save.
#include <algorithm>
#include <array>
#include <string>

#include "files/file_commands.h"
#include "files/files.h"
#include "form/form.h"

namespace trasfo::files {
namespace {

constexpr form::NamePrompt save_prompt{"Salva dati su file: ", console::colour::blue, 6, 2};
constexpr form::NamePrompt load_prompt{"Load file dati: ", console::colour::black, 6, 3};
constexpr std::string_view design_ending = ".dat";
constexpr std::string_view last_design_file = "ultimo.dat";
constexpr std::size_t numbers_in_design_file = design::field_count + 1;  // the values, extra watts

using DesignNumbers = std::array<float, numbers_in_design_file>;

console::FileStatus write_design_file(console::Console& console, std::string_view file_name,
                                      const design::Design& design, std::string_view saved_as) {
    if (auto created = console.create_text_file(file_name); !created.ok()) {
        return created;
    }
    FileLines lines(console);
    for (float value : design.values) {
        lines.number(value);
    }
    lines.number(design.extra_watts);
    lines.text(saved_as);
    const console::FileStatus closed = console.close_files();
    return lines.status().ok() ? closed : lines.status();
}

// The first eighteen numbers of the file; the name line and anything after them are not read.
console::FileStatus read_design_file(console::Console& console, std::string_view file_name,
                                     DesignNumbers& numbers) {
    if (auto opened = console.open_text_file(file_name); !opened.ok()) {
        return opened;
    }
    for (float& number : numbers) {
        const console::NumberRead read = console.read_number();
        if (!read.ok()) {
            (void)console.close_files();
            return {read.error};
        }
        number = read.value;
    }
    return console.close_files();
}

}  // namespace

Outcome save_design(console::Console& console, design::Design& design, form::PromptRules rules) {
    const form::NameAnswer name = form::ask_for_name(console, save_prompt, design.name, rules);
    if (!name.name) {
        form::redraw_form(console, design.name);
        return Outcome::given_up;
    }
    const std::string file_name = *name.name + std::string(design_ending);

    std::string_view failed_file = file_name;
    console::FileStatus status = write_design_file(console, file_name, design, file_name);
    if (status.ok()) {
        failed_file = last_design_file;
        status = write_design_file(console, last_design_file, design, file_name);
    }
    // The name changes only with a design that was saved completely.
    if (status.ok()) {
        design.name = *name.name;
    }
    form::redraw_form(console, design.name);
    if (!status.ok()) {
        form::show_file_failure(console, "scrivere", failed_file, status.error);
        form::redraw_form(console, design.name);
        return Outcome::failed;
    }
    return Outcome::done;
}

Outcome load_design(console::Console& console, design::Design& design, form::PromptRules rules) {
    const form::NameAnswer name = form::ask_for_name(console, load_prompt, design.name, rules);
    if (!name.name) {
        return Outcome::given_up;
    }
    return load_named_design(console, design, *name.name);
}

Outcome load_named_design(console::Console& console, design::Design& design,
                          std::string_view name) {
    const std::string file_name = std::string(name) + std::string(design_ending);

    // All eighteen numbers first, so that a file that fails halfway changes nothing.
    DesignNumbers numbers{};
    if (const auto status = read_design_file(console, file_name, numbers); !status.ok()) {
        form::show_file_failure(console, "leggere", file_name, status.error);
        return Outcome::failed;
    }
    std::copy_n(numbers.begin(), design::field_count, design.values.begin());
    design.extra_watts = numbers.back();
    design.name = name;
    return Outcome::done;
}

}  // namespace trasfo::files
