#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/calc.h"
#include "console/headless_terminal.h"
#include "support/screen_picture.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

// All three BT windings in use beside a five-tap primary and AT 4 and AT 5 apart are ten rows
// for the table's nine: the last row says that the rest (BT 2 and BT 3) is on the sheet, and
// nothing spills over the totals.
TEST(WorkshopTable, RowsBeyondTheTableSaidToBeOnTheSheet) {
    design::Design design;
    design::set_default_design(design);
    design.value(design::Design::voltage_field(3)) = 12.6f;
    design.value(design::Design::current_field(3)) = 0.3f;
    const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    Settings settings;
    settings.windings.tap_set = 1;
    settings.core = automatic_pick(design, results, CoreChoice{}, settings.windings);
    const Figures figures = workshop_figures(design, results, settings.core, settings.windings);
    ASSERT_EQ(figures.winding_count, 10);

    console::Console console{std::make_unique<console::HeadlessTerminal>()};
    draw_workshop(console, design, settings, figures, Message{});
    // The sections on rows 8 to 12, AT 4 and AT 5, BT 1 (20 turns now that BT 3 draws power).
    EXPECT_EQ(testing::text_at(console.screen(), 15, 2, 19), " BT 1     4.0    20");
    EXPECT_EQ(testing::text_at(console.screen(), 16, 1, 40),
              "║ ... e altre righe: sono sul foglio (F)");
    EXPECT_EQ(testing::text_at(console.screen(), 17, 1, 12), "╟▀▀▀ TOTALI;");
}

}  // namespace
}  // namespace trasfo::workshop
