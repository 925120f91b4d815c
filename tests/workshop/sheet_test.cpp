#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace trasfo::workshop
