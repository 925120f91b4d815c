// F: the printable report of the design, a text file of fixed lines with tabs, then the
// completion tone.
#include <array>
#include <string>

#include "console/console.h"
#include "files/files.h"
#include "form/form.h"

namespace trasfo::files {
namespace {

constexpr form::NamePrompt report_prompt{"stampa prospetto su file: ", console::colour::blue, 6, 2};
constexpr std::string_view report_ending = ".txt";
constexpr std::size_t rule_length = 97;

constexpr std::string_view title_line =
    "Dati Trasformatore Alimentazione                 (by zorvak)";
constexpr std::string_view primary_format =
    "Prim.  Volt #### / Amp ##.##\tSpire ####\t Diam.filo \\     \\ nudo #.### /smaltato #.### ";
// Secondaries 1 to 3 carry low voltages, shown with a decimal; 4 and 5 the high voltages, shown
// in whole volts.
constexpr std::string_view low_voltage_format =
    "Volt Sec#  ###.# / Amp #.###\tSpire ####\t Diam.filo \\     \\ nudo #.### /smaltato #.### ";
constexpr std::string_view high_voltage_format =
    "Volt Sec# ####   / Amp #.###\tSpire ####\t Diam.filo \\     \\ nudo #.### /smaltato #.### ";
constexpr std::array<std::string_view, design::secondary_count> secondary_formats = {
    low_voltage_format, low_voltage_format, low_voltage_format, high_voltage_format,
    high_voltage_format};
// The primary's wire is always sized for 2 A/mm2.
constexpr std::string_view primary_density_text = " 2Ammq";

constexpr double sixty_fourth_at_200_ms = 18.75;
constexpr std::array<console::Note, 6> completion_tone = {{
    {3520, sixty_fourth_at_200_ms},
    {1760, sixty_fourth_at_200_ms},
    {1976, sixty_fourth_at_200_ms},
    {1047, sixty_fourth_at_200_ms},
    {1976, sixty_fourth_at_200_ms},
    {1760, sixty_fourth_at_200_ms},
}};

std::string_view density_text(float current_density) {
    return current_density == 2.0f ? " 2A mmq" : " 3A mmq";
}

// The sum of the winding powers, added from secondary 1 to 5.
float delivered_power(const calc::Results& results) {
    float sum = 0;
    for (float power : results.winding_power) {
        sum += power;
    }
    return sum;
}

void write_report_lines(console::FileLines& lines, const design::Design& design,
                        const calc::Results& results, std::string_view report_name) {
    const std::string equals_rule(rule_length, '=');
    const std::string hyphen_rule(rule_length, '-');

    lines.blank(3);
    lines.text("RADIO: " + console::upper_case(report_name));
    lines.blank(3);
    lines.text(title_line);
    lines.text(equals_rule);
    lines.blank(2);
    lines.formatted(primary_format,
                    {design.value(design::primary_voltage_field), results.primary_current,
                     results.primary_turns, primary_density_text, results.primary_wire.bare,
                     results.primary_wire.enamelled});
    lines.text(hyphen_rule);

    // Only secondaries with a voltage are listed, numbered by their place in the list.
    float listing_number = 0;
    for (int k = 1; k <= design::secondary_count; ++k) {
        if (!(design.value(design::Design::voltage_field(k)) > 0)) {
            continue;
        }
        listing_number += 1;
        const auto index = static_cast<std::size_t>(k - 1);
        const calc::Wire& wire = results.secondary_wires[index];
        lines.blank();
        lines.formatted(
            secondary_formats[index],
            {listing_number, design.value(design::Design::voltage_field(k)),
             design.value(design::Design::current_field(k)), results.secondary_turns[index],
             density_text(design.value(design::Design::density_field(k))), wire.bare,
             wire.enamelled});
    }

    lines.text(hyphen_rule);
    lines.blank();
    // The consumed power of the calculation, the figure the form shows.
    lines.formatted("Watt consumati ###.#  ", {results.consumed_power});
    lines.formatted("Watt erogati ###.#  ", {delivered_power(results)});
    lines.blank();
    lines.formatted("Weber lamierini ##### per mq ", {design.value(design::flux_density_field)});
    lines.blank();
    lines.formatted("Sezione netta nucleo ##.# cmq ", {results.core_section});
    lines.blank();
    lines.formatted("Spire / Volt  ###.###", {results.turns_per_volt});
    lines.text(hyphen_rule);
}

}  // namespace

Outcome write_report(console::Console& console, const design::Design& design,
                     const calc::Results& results, form::PromptRules rules) {
    const form::NameAnswer answer = form::ask_for_name(console, report_prompt, design.name, rules);
    if (!answer.name) {
        form::redraw_form(console, design.name);
        return Outcome::given_up;
    }
    const std::string& report_name = *answer.name;
    const std::string file_name = report_name + std::string(report_ending);
    form::redraw_form(console, design.name);

    console::FileLines lines(console.create_typed_file(report_name, report_ending));
    write_report_lines(lines, design, results, report_name);
    const console::FileStatus status = lines.finish();
    if (status.ok()) {
        console.play_notes(completion_tone);
        return Outcome::done;
    }
    form::show_file_failure(console, "scrivere", file_name, status.error);
    form::redraw_form(console, design.name);
    return Outcome::failed;
}

}  // namespace trasfo::files
