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
// 500 V, 20 A each at 4 A/mm2, 1000 extra watts), a file's negative one and a file's 1e30 in
// every field: every figure in full, no overflow sign, no line over 80 columns, with every
// winding choice on too. A figure wider than its field pushes the next ones only as far as it
// needs: on the 1e30 design AT 4's 5e30 V pushes its turns and bare wire, and the enamelled
// wire stands under its heading again.
TEST(WindingSheetText, FiguresInFullAtTheEdgesOfTheDesigns) {
    struct Edge {
        float primary, gauss, volts, amperes, watts;
    };
    const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
    const std::regex overflow("%\\s*-?[0-9]");
    for (const Edge& e : {Edge{500, 12500, 100, 20, 1000}, Edge{-220, -10000, -100, -2, -50},
                          Edge{1e30f, 1e30f, 1e30f, 1e30f, 1e30f}}) {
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
            const std::string sheet = winding_sheet(design, results, figures, "radio", {});
            std::istringstream lines(sheet);
            std::string line;
            while (std::getline(lines, line)) {
                EXPECT_LE(columns_of(line), 80u) << e.primary << " V: " << line;
                EXPECT_FALSE(std::regex_search(line, overflow)) << e.primary << " V: " << line;
            }
            if (e.primary > 1e29f && !choice.joined_ht) {
                const std::size_t heading = sheet.find("  Avv.   Volt Spire Nudo mm Smalt. mm");
                const std::size_t row = sheet.find("\n  AT 4 ", heading) + 1;
                const std::size_t enamelled = sheet.find("2.591", row);
                ASSERT_NE(heading, std::string::npos) << sheet;
                EXPECT_LT(sheet.find("2.500", row), enamelled) << sheet;
                EXPECT_EQ(enamelled + 5 - row, 37u) << sheet;
            }
        }
    }
}

}  // namespace
}  // namespace trasfo::workshop
