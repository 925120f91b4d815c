#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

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

const design::SetupParameters usual_setup{80, 1.35f, 4.5f, 1.3f};

// A drawing after a drawing writes only what changed; a file's name can change where its text
// stays, in the same string, and the outcome row still shows the name of the last sheet.
TEST(WorkshopScreenText, TheLastSheetsNameIsShownWhereAnotherStood) {
    design::Design design;
    design::set_default_design(design);
    const calc::Results results = calc::calculate(design, usual_setup, calc::italian_mains_hz);
    Settings settings;
    settings.core = automatic_pick(design, results, settings.core, settings.windings);
    const Figures figures = workshop_figures(design, results, settings.core, settings.windings);
    console::Console console{std::make_unique<console::HeadlessTerminal>()};
    ScreenMemory shown;
    Message message;
    message.kind = Message::sheet_written;
    message.file_name = "uno-avvolgimenti.txt";
    const char* const first_place = message.file_name.data();
    for (const std::string_view name : {"uno-avvolgimenti.txt", "due-avvolgimenti.txt"}) {
        message.file_name = name;
        ASSERT_EQ(message.file_name.data(), first_place);
        draw_workshop(console, shown, design, settings, figures, message);
        EXPECT_EQ(testing::text_at(console.screen(), 23, 3, 36),
                  "Foglio scritto: " + std::string(name));
    }
}

// The workshop screen of a design with only high-voltage windings, on its automatic pick.
struct HighVoltageScreen {
    console::Console console{std::make_unique<console::HeadlessTerminal>()};
    design::Design design;
    HighVoltageScreen(float volts, float amperes, int windings) {
        design::set_default_design(design);
        for (int k = 1; k <= 5; ++k) {
            const bool wound = k >= 4 && k < 4 + windings;
            design.value(design::Design::voltage_field(k)) = wound ? volts : 0;
            design.value(design::Design::current_field(k)) = wound ? amperes : 0;
        }
        const calc::Results results = calc::calculate(design, usual_setup, calc::italian_mains_hz);
        Settings settings;
        settings.core = automatic_pick(design, results, settings.core);
        const Figures figures = workshop_figures(design, results, settings.core);
        draw_workshop(console, design, settings, figures, Message{});
    }
    std::string text(int row, int column, int length) const {
        return testing::text_at(console.screen(), row, column, length);
    }
};

// 5 kW on one winding needs 228 mm of EI 150, more than twice its tongue: the outcome row says
// no lamination suits, over the largest size shown.
TEST(WorkshopScreenText, AFailedPickIsSaid) {
    const HighVoltageScreen shown(500, 10, 1);
    EXPECT_EQ(shown.text(3, 2, 16), " Lamierino EI 15");
    EXPECT_EQ(shown.text(4, 2, 24), " Pacco 228 mm automatico");
    EXPECT_EQ(shown.text(23, 3, 55), "Nessun lamierino adatto: pacco oltre 2 volte la colonna");
    EXPECT_EQ(testing::colours_at(shown.console.screen(), 23, 3), (console::Colours{12, 0}));
}

// 20 kW needs 455 mm: the stack reads beyond the longest, and nothing fits.
TEST(WorkshopScreenText, BeyondTheLongestStackIsSaid) {
    const HighVoltageScreen shown(500, 20, 2);
    EXPECT_EQ(shown.text(4, 2, 30), " Pacco oltre 400 mm automatico");
    EXPECT_NE(testing::row_text(shown.console.screen(), 18).find("non ci sta"), std::string::npos);
}

// Every sentence of the outcome row ends within the row's room, columns 3 to 66, with its last
// piece shown and the frame's middle edge at column 68 left standing.
TEST(WorkshopScreenText, EveryOutcomeSentenceKeepsWithinTheFrame) {
    struct Case {
        Message message;
        std::string_view ending;
    };
    const auto with = [](Message::Kind kind) {
        Message message;
        message.kind = kind;
        message.watts = 1000;
        message.volts = 500;
        return message;
    };
    std::vector<Case> cases = {
        {with(Message::watts_set), "1000 W"},
        {with(Message::watts_back), "1000 W"},
        {with(Message::core_too_small), "watt in più a 0"},
        {with(Message::no_section), "lasciati come sono"},
        {with(Message::no_tap_set), "500 V del primario"},
        {with(Message::taps_dropped), "500 V del primario"},
        {with(Message::join_dropped), "avvolti di nuovo separati"},
        {with(Message::heater_dropped), "R a nessuno"},
        {with(Message::given_up), "annullato"},
    };
    for (const JoinRefusal refusal :
         {JoinRefusal::not_both_in_use, JoinRefusal::voltages_differ, JoinRefusal::currents_differ,
          JoinRefusal::densities_differ}) {
        Case refused{with(Message::join_refused), "in uso"};
        refused.message.refusal = refusal;
        refused.ending = refusal == JoinRefusal::not_both_in_use ? "in uso" : "diverse";
        cases.push_back(refused);
    }
    Case written{with(Message::sheet_written), "-avvolgimenti.txt"};
    written.message.file_name = "/" + std::string(90, 'x') + "-avvolgimenti.txt";
    cases.push_back(written);

    design::Design design;
    design::set_default_design(design);
    const calc::Results results = calc::calculate(design, usual_setup, calc::italian_mains_hz);
    Settings settings;
    settings.core = automatic_pick(design, results, settings.core);
    const Figures figures = workshop_figures(design, results, settings.core);
    for (const Case& c : cases) {
        console::Console console{std::make_unique<console::HeadlessTerminal>()};
        draw_workshop(console, design, settings, figures, c.message);
        const std::string room = testing::text_at(console.screen(), 23, 3, 64);
        const std::string sentence = room.substr(0, room.find_last_not_of(' ') + 1);
        EXPECT_TRUE(sentence.ends_with(c.ending)) << c.message.kind << ": " << sentence;
        EXPECT_EQ(testing::text_at(console.screen(), 23, 67, 2), " │") << c.message.kind;
    }
}

}  // namespace
}  // namespace trasfo::workshop

namespace trasfo::workshop {
namespace {

// The designs at the edges: the largest the form's keys make (500 V primary at 12500 gauss, the
// three BT at 100 V and the two AT at 500 V, all 20 A at 4 A/mm2, extra watts up to 1000), and
// what a design file can bring: huge values, negative ones, nothing that is a number, tiny ones.
design::Design edge_design(float primary, float gauss, float volts, float amperes, float watts) {
    design::Design design;
    design::set_default_design(design);
    design.value(design::primary_voltage_field) = primary;
    design.value(design::flux_density_field) = gauss;
    for (int k = 1; k <= 5; ++k) {
        design.value(design::Design::voltage_field(k)) = k >= 4 ? 5 * volts : volts;
        design.value(design::Design::current_field(k)) = amperes;
        design.value(design::Design::density_field(k)) = 4;
    }
    design.extra_watts = watts;
    return design;
}

// Every figure stays in its cell: no overflow sign before a figure anywhere, and the frame's
// left, middle and right edges stand on every row.
TEST(WorkshopScreenText, NoCellOverflowsAtTheEdgesOfTheDesigns) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const design::Design designs[] = {
        edge_design(500, 12500, 100, 20, 1000),
        edge_design(500, 12500, 100, 20, 0),
        edge_design(1e30f, 1e30f, 1e30f, 1e30f, 1e30f),
        edge_design(-220, -10000, -100, -2, -50),
        edge_design(nan, nan, nan, nan, nan),
        edge_design(1, 100, 0.1f, 0.001f, 0),
        edge_design(220, 20000, 100, 20, 0),
    };
    const std::regex overflow("%\\s*-?[0-9]");
    for (const design::Design& design : designs) {
        const calc::Results results = calc::calculate(design, usual_setup, calc::italian_mains_hz);
        // The automatic pick, then measured cores at the ends of their ranges.
        Settings settings;
        std::vector<CoreChoice> cores = {automatic_pick(design, results, settings.core)};
        for (const MeasuredCore& measured : {MeasuredCore{5'000, 3'000, 5'000, 5'000},
                                             MeasuredCore{100'000, 100'000, 200'000, 400'000}}) {
            cores.push_back({.lamination = measured_lamination(),
                             .stack_mm = measured.stack_um / 1000,
                             .measured = measured});
        }
        for (const CoreChoice& core : cores) {
            settings.core = core;
            const Figures figures = workshop_figures(design, results, settings.core);
            console::Console console{std::make_unique<console::HeadlessTerminal>()};
            draw_workshop(console, design, settings, figures, Message{});
            for (int row = 2; row <= 24; ++row) {
                const std::string text = testing::row_text(console.screen(), row);
                SCOPED_TRACE(::testing::Message()
                             << design.value(design::primary_voltage_field) << " V, tongue "
                             << core.measured.tongue_um << " um, row " << row << ": " << text);
                EXPECT_FALSE(std::regex_search(text, overflow));
                EXPECT_NE(std::string("╔║╟╚").find(testing::text_at(console.screen(), row, 1, 1)),
                          std::string::npos);
                EXPECT_NE(std::string("╤│╧").find(testing::text_at(console.screen(), row, 68, 1)),
                          std::string::npos);
                EXPECT_NE(std::string("╗║╝").find(testing::text_at(console.screen(), row, 80, 1)),
                          std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace trasfo::workshop
