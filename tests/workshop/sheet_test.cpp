#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>

#include "calc/calc.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

std::size_t columns_of(const std::string& line) {
    std::size_t columns = 0;
    for (char byte : line) {
        columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    return columns;
}

// Every design makes a sheet of LF lines within 80 columns, whatever its name; a winding with a
// voltage and no current is listed without wire.
TEST(WindingSheetText, LinesWithinEightyColumnsAndAWindingWithoutCurrent) {
    design::Design design;
    design::set_default_design(design);
    design.value(design::Design::voltage_field(3)) = 12.6f;  // a voltage, no current: 64.2 turns
    const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    const std::string name(120, 'N');
    std::string sheet;
    // As the form has it, and with every winding choice on: the longest lines.
    for (const WindingChoice& choice :
         {WindingChoice{},
          WindingChoice{.tap_set = 1, .joined_ht = true, .heater = 1, .screen = true}}) {
        const CoreChoice core = automatic_pick(design, results, CoreChoice{}, choice);
        const Figures figures = workshop_figures(design, results, core, choice);
        sheet = winding_sheet(design, results, figures, name,
                              std::chrono::system_clock::from_time_t(1798027200));
        ASSERT_FALSE(sheet.empty());
        EXPECT_EQ(sheet.back(), '\n');
        EXPECT_EQ(sheet.find('\r'), std::string::npos);
        std::istringstream lines(sheet);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            EXPECT_LE(columns_of(line), 80u) << "line " << count << ": " << line;
        }
    }
    EXPECT_EQ(sheet.substr(0, 25), "FOGLIO DI AVVOLGIMENTO - ");
    EXPECT_NE(sheet.find("  BT 3     12.6    65   nessuna corrente: non si avvolge\n"),
              std::string::npos)
        << sheet;
    EXPECT_EQ(sheet_file_name("radio"), "radio-avvolgimenti.txt");
}

// The largest design the form's keys make (500 V at 12500 gauss, three BT at 100 V and two AT at
// 500 V, 20 A each at 4 A/mm2, 1000 extra watts) and a file's negative one: every figure in
// full, no overflow sign, no line over 80 columns, with every winding choice on too.
TEST(WindingSheetText, FiguresInFullAtTheEdgesOfTheDesigns) {
    struct Edge {
        float primary, gauss, volts, amperes, watts;
    };
    const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
    const std::regex overflow("%\\s*-?[0-9]");
    for (const Edge& e : {Edge{500, 12500, 100, 20, 1000}, Edge{-220, -10000, -100, -2, -50}}) {
        design::Design design;
        design::set_default_design(design);
        design.value(design::primary_voltage_field) = e.primary;
        design.value(design::flux_density_field) = e.gauss;
        for (int k = 1; k <= 5; ++k) {
            design.value(design::Design::voltage_field(k)) = k >= 4 ? 5 * e.volts : e.volts;
            design.value(design::Design::current_field(k)) = e.amperes;
            design.value(design::Design::density_field(k)) = 4;
        }
        design.extra_watts = e.watts;
        const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
        for (const WindingChoice& choice :
             {WindingChoice{},
              WindingChoice{.tap_set = 1, .joined_ht = true, .heater = 1, .screen = true}}) {
            const CoreChoice core = automatic_pick(design, results, CoreChoice{}, choice);
            const Figures figures = workshop_figures(design, results, core, choice);
            std::istringstream lines(winding_sheet(design, results, figures, "radio", {}));
            std::string line;
            while (std::getline(lines, line)) {
                EXPECT_LE(columns_of(line), 80u) << e.primary << " V: " << line;
                EXPECT_FALSE(std::regex_search(line, overflow)) << e.primary << " V: " << line;
            }
        }
    }
}

}  // namespace
}  // namespace trasfo::workshop
