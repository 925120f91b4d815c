// M and L: a design file of nineteen lines (the seventeen values, the extra watts, the name it
// was saved under) and its copy "ultimo.dat", written on every save.
#include <array>
#include <string>

#include "files/files.h"
#include "form/form.h"

namespace trasfo::files {
namespace {

constexpr form::NamePrompt save_prompt{"Salva dati su file: ", console::colour::blue, 6, 2};
constexpr form::NamePrompt load_prompt{"Load file dati: ", console::colour::black, 6, 3};
constexpr std::string_view design_ending = ".dat";
constexpr std::string_view last_design_file = "ultimo.dat";

// The design file, line by line: the seventeen values V(1) ... V(17), the extra watts, then the
// name the file was saved under. A load reads the numbers and never the name.
enum class DesignLine { value, extra_watts, saved_name };

struct DesignFileLine {
    DesignLine kind = DesignLine::value;
    std::size_t value_index = 0;  // of a value line: V(value_index + 1)
};

constexpr auto design_file_lines = [] {
    std::array<DesignFileLine, design::field_count + 2> lines{};
    for (std::size_t i = 0; i < design::field_count; ++i) {
        lines[i] = {DesignLine::value, i};
    }
    lines[design::field_count] = {DesignLine::extra_watts};
    lines[design::field_count + 1] = {DesignLine::saved_name};
    return lines;
}();
constexpr std::size_t numbers_in_design_file = design_file_lines.size() - 1;

// The number a line holds, in the design (const or not).
template <class AnyDesign>
auto& number_of(AnyDesign& design, const DesignFileLine& line) {
    return line.kind == DesignLine::extra_watts ? design.extra_watts
                                                : design.values[line.value_index];
}

console::FileStatus write_design_file(console::FileWriter file, const design::Design& design,
                                      std::string_view saved_as) {
    console::FileLines lines(std::move(file));
    for (const DesignFileLine& line : design_file_lines) {
        if (line.kind == DesignLine::saved_name) {
            lines.text(saved_as);
        } else {
            lines.number(number_of(design, line));
        }
    }
    return lines.finish();
}

// The numbers of the file into the design, all or none: a file that fails halfway changes
// nothing. The name line and anything after the numbers are not read.
console::FileStatus read_design_file(console::FileReader file, design::Design& design) {
    design::Design read_back = design;
    for (std::size_t i = 0; i < numbers_in_design_file; ++i) {
        const console::NumberRead read = file.read_number();
        if (!read.ok()) {
            return {read.error};
        }
        number_of(read_back, design_file_lines[i]) = read.value;
    }
    design.values = read_back.values;
    design.extra_watts = read_back.extra_watts;
    return {};
}

}  // namespace

Outcome save_design(console::Console& console, design::Design& design, form::PromptRules rules) {
    const form::NameAnswer answer = form::ask_for_name(console, save_prompt, design.name, rules);
    if (!answer.name) {
        form::redraw_form(console, design.name);
        return Outcome::given_up;
    }
    const std::string& name = *answer.name;
    const std::string file_name = name + std::string(design_ending);

    std::string_view failed_file = file_name;
    console::FileStatus status =
        write_design_file(console.create_typed_file(name, design_ending), design, file_name);
    if (status.ok()) {
        failed_file = last_design_file;
        status = write_design_file(console.create_text_file(last_design_file), design, file_name);
    }
    // The name changes only with a design that was saved completely.
    if (status.ok()) {
        design.name = name;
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
    const form::NameAnswer answer = form::ask_for_name(console, load_prompt, design.name, rules);
    if (!answer.name) {
        return Outcome::given_up;
    }
    return load_named_design(console, design, *answer.name);
}

Outcome load_named_design(console::Console& console, design::Design& design,
                          std::string_view name) {
    const std::string file_name = std::string(name) + std::string(design_ending);
    if (const auto status = read_design_file(console.open_typed_file(name, design_ending), design);
        !status.ok()) {
        form::show_file_failure(console, "leggere", file_name, status.error);
        return Outcome::failed;
    }
    design.name = name;
    return Outcome::done;
}

}  // namespace trasfo::files
