#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "calc/calc.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

design::Design radio_set() {
    design::Design design;
    design::set_default_design(design);
    return design;
}

const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};

// Within a part in ten thousand of the figure worked by hand (the hand works with 5 to 6
// figures).
void expect_close(float actual, double expected, std::string_view what) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-4 + 1e-6) << what;
}

int index_of(std::string_view name) {
    const auto table = laminations();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name == name) {
            return static_cast<int>(i);
        }
    }
    ADD_FAILURE() << "no lamination " << name;
    return 0;
}

TEST(Laminations, ScraplessSeriesWithTheInchSizesFromTheirTongues) {
    struct Size {
        std::string_view name;
        double overall_mm;
        double tongue_mm;
    };
    const std::vector<Size> series = {
        {"EI 48", 48, 16},   {"EI 54", 54, 18},         {"EI 60", 60, 20},
        {"EI 66", 66, 22},   {"EI 75", 75, 25},         {"EI 84", 84, 28},
        {"EI 96", 96, 32},   {"EI 105", 105, 35},       {"EI 114", 114.3, 38.1},
        {"EI 120", 120, 40}, {"EI 133", 133.35, 44.45}, {"EI 150", 150, 50},
    };
    const auto table = laminations();
    ASSERT_EQ(table.size(), series.size());
    for (std::size_t i = 0; i < series.size(); ++i) {
        EXPECT_EQ(table[i].name, series[i].name);
        EXPECT_DOUBLE_EQ(6 * table[i].module_um / 1000.0, series[i].overall_mm) << series[i].name;
        EXPECT_DOUBLE_EQ(2 * table[i].module_um / 1000.0, series[i].tongue_mm) << series[i].name;
    }
}

TEST(IronLoss, TableInterpolatedAndTheSquareRuleAboveIt) {
    struct Case {
        float gauss;
        double watts_per_kg;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0},
             {-5, 0},
             {10000, 2.30},
             {15000, 5.30},
             {9000, (1.47 + 2.30) / 2},
             {12500, (3.31 + 3.89) / 2},
             {8000, 1.47},
             {20000, 5.30 * (20.0 / 15.0) * (20.0 / 15.0)},
         }) {
        expect_close(specific_iron_loss(steel_grades()[first_steel_grade], c.gauss,
                                        grade_thickness_um, grade_loss_hz),
                     c.watts_per_kg, std::to_string(c.gauss));
    }
}

// The built-in radio set, worked by hand. The calculation gives a net section of 9.24252 cm2,
// 1072.208 primary turns, 20.372, 32.086 and twice 1629.757 secondary turns, a primary current
// of 0.213055 A, and wires of 0.38/0.41 (primary), 0.70/0.748, 1.20/1.262 and 0.15/0.17 mm.
// No rectifier's heater and no screen here: those have tests of their own.
//
// Core, stacking factor 0.92: gross section 9.24252 / 0.92 = 10.0462 cm2. EI 84 (tongue 28 mm)
// needs 1004.62 / 28 = 35.9 -> 36 mm, within twice its tongue, but its windings take 13.502 mm
// x 1.15 = 15.527 mm of 13 mm: no fit. EI 96 (tongue 32, window 16 x 48 mm) needs 1004.62 / 32
// = 31.39 -> 32 mm and fits. Laminations 32 x 0.92 / 0.5 = 58.88 -> 59. Iron 24 x 1.6^2 cm2 x
// 3.2 cm x 0.92 x 7.65 = 1383.73 g. The core's net 3.2 x 3.2 x 0.92 = 9.4208 cm2 carries the
// form's 10000 gauss of 9.24252 cm2 at 10000 x 9.24252 / 9.4208 = 9810.8 gauss: M530-50A at
// 0.50 mm, 1.47 + 0.9054 x 0.83 = 2.2215 W/kg, 3.0739 W.
//
// Windings, 46 mm between the bobbin's walls, 42 mm for wire below 0.30 mm enamelled with its
// 2 mm margins; a layer holds 95 % of what fills it; the mean turn is 2 x (32 + 32) = 128 mm
// plus 2 pi r, r to the middle of the winding's build:
//   primary 1072 turns: 0.95 x 46 / 0.41 = 106.6 -> 106 a layer, 11 layers, the last of 12;
//     paper 0.05 mm; 11 x 0.41 + 10 x 0.05 + 3 x 0.10 (reinforced) = 5.310 mm; r = 1 + 2.655
//     = 3.655 mm; turn 150.965 mm; 161.8345 m; bare section 0.113411 mm2: 163.166 g, 0.017241 x
//     161.8345 / 0.113411 = 24.6023 ohm, x 1.1965 = 29.4367 ohm; its drop and loss at the
//     current that flows, below.
//   AT 4, 1630 turns: 0.95 x 42 / 0.17 = 234.7 -> 234 a layer, 7 layers, the last of 226;
//     paper 0.03 mm; 7 x 0.17 + 6 x 0.03 + 2 x 0.10 = 1.570 mm; r = 1 + 5.31 + 0.785 = 7.095
//     mm; turn 172.579 mm; 281.3041 m; 0.0176715 mm2: 44.1927 g, 274.452 ohm, 328.382 ohm; drop
//     11.4934 V, loss 0.402267 W; at no load 220 x 1630 / 1072 = 334.5149 V, at full load
//     334.5149 - 11.4934 - 5.99458 x 1630 / 1072 = 313.9067 V, -1.9042 %.
//   AT 5, as AT 4 with r = 8.665 mm; turn 182.444 mm, 297.3834 m, 46.7187 g, 290.139 and
//     347.152 ohm, drop 12.1503 V, loss 0.425261 W, 313.2497 V at full load, -2.1095 %.
//   BT 1, 21 turns: 0.95 x 46 / 0.748 = 58.4 -> 58 a layer, 1 layer; paper 0.08 mm; 0.948 mm;
//     r = 1 + 8.45 + 0.474 mm; turn 190.354 mm; 3.99744 m; 13.6763 g; 0.179085 and 0.214275
//     ohm; drop 0.149992 V, loss 0.104995 W; no load 4.30970 V, full load 4.30970 - 0.149992 -
//     5.99458 x 21 / 1072 = 4.04228 V, +1.0569 %.
//   BT 2, 33 turns: 34 a layer, 1 layer; paper 0.12 mm; 1.462 mm; r = 10.129 mm; turn 197.926
//     mm; 6.53154 m; 65.6705 g; 0.0995694 and 0.119135 ohm; drop 0.262097 V, loss 0.576612 W;
//     no load 6.77239 V, full load 6.77239 - 0.262097 - 5.99458 x 33 / 1072 = 6.32576 V,
//     +0.4088 %.
// The primary carries the current that flows, without the extra watts: 4 x 0.7 + 6.3 x 2.2 + 2
// x 320 x 0.035 = 39.06 W delivered, 1.509135 W in the secondaries' copper, 3.0739 W in the
// iron: 43.643035 / 220 = 0.198377 A, whose 0.198377^2 x 29.4367 = 1.158446 W make 44.801481 /
// 220 = 0.203643 A; drop 0.203643 x 29.4367 = 5.99458 V, loss 1.22076 W.
// Total build 5.310 + 1.570 + 1.570 + 0.948 + 1.462 = 10.860 mm, x 1.15 = 12.489 mm of the
// 15 mm beside the bobbin wall: 83.26 %, it fits.
class RadioSetOnItsPick : public ::testing::Test {
  protected:
    design::Design design = radio_set();
    calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    CoreChoice core = automatic_pick(design, results, CoreChoice{});
    Figures figures = workshop_figures(design, results, core);
};

TEST_F(RadioSetOnItsPick, CoreOfTheAutomaticPick) {
    EXPECT_EQ(core.lamination, index_of("EI 96"));
    EXPECT_EQ(core.stack_mm, 32);
    EXPECT_EQ(figures.core.lamination_count, 59);
    expect_close(figures.core.gross_section_cm2, 10.0462, "gross section");
    expect_close(figures.core.net_section_cm2, 9.4208, "net section of the core");
    expect_close(figures.core.iron_g, 1383.73, "iron weight");
    expect_close(figures.core.in_hand_gauss, 9810.8, "flux density in the core");
    EXPECT_FALSE(figures.core.core_smaller);
    expect_close(figures.core.iron_loss_w, 3.0739, "iron loss");
    // The size below is the one whose windings do not fit.
    CoreChoice smaller = core;
    smaller.lamination = index_of("EI 84");
    smaller.stack_mm = 36;
    const Figures tight = workshop_figures(design, results, smaller);
    EXPECT_EQ(tight.total_build_um, 13502);
    EXPECT_EQ(tight.verdict, Verdict::does_not_fit);
}

TEST_F(RadioSetOnItsPick, EveryWindingLayerByLayer) {
    struct Expected {
        Role role;
        float turns;
        int turns_per_layer, layers, last_layer, paper_um, after_um, build_um;
        double mean_turn_mm, length_m, copper_g, cold, warm, drop;
    };
    const std::vector<Expected> table = {
        {Role::primary, 1072, 106, 11, 12, 50, 300, 5310, 150.9650, 161.8345, 163.1661, 24.6023,
         29.4367, 5.99458},
        {Role::at4, 1630, 234, 7, 226, 30, 200, 1570, 172.5792, 281.3041, 44.19267, 274.452,
         328.382, 11.4934},
        {Role::at5, 1630, 234, 7, 226, 30, 200, 1570, 182.4438, 297.3834, 46.71871, 290.139,
         347.152, 12.1503},
        {Role::bt1, 21, 58, 1, 21, 80, 200, 948, 190.3543, 3.99744, 13.67634, 0.179085, 0.214275,
         0.149992},
        {Role::bt2, 33, 34, 1, 33, 120, 200, 1462, 197.9256, 6.53154, 65.67045, 0.0995694, 0.119135,
         0.262097},
    };
    ASSERT_EQ(figures.listed().size(), table.size()) << "secondary 3 has no voltage";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Winding& w = figures.windings[i];
        const Expected& e = table[i];
        SCOPED_TRACE(look_of(e.role).short_name);
        EXPECT_EQ(w.role, e.role);
        EXPECT_EQ(w.turns, e.turns);
        EXPECT_EQ(w.turns_per_layer, e.turns_per_layer);
        EXPECT_EQ(w.layers, e.layers);
        EXPECT_EQ(w.last_layer_turns, e.last_layer);
        EXPECT_EQ(w.paper_um, e.paper_um);
        EXPECT_EQ(w.after_um, e.after_um);
        EXPECT_EQ(w.build_um, e.build_um);
        expect_close(w.mean_turn_mm, e.mean_turn_mm, "mean turn");
        expect_close(w.length_m, e.length_m, "length");
        expect_close(w.length_to_buy_m, e.length_m * 1.05, "length to buy");
        expect_close(w.copper_g, e.copper_g, "copper");
        expect_close(w.resistance_cold, e.cold, "resistance at 20 C");
        expect_close(w.resistance_warm, e.warm, "resistance at 70 C");
        expect_close(w.drop_v, e.drop, "drop");
        expect_close(w.copper_loss_w, e.drop * w.current, "copper loss");
    }
}

TEST_F(RadioSetOnItsPick, TotalsAndVoltagesAtNoLoadAndFullLoad) {
    EXPECT_EQ(figures.total_build_um, 10860);
    EXPECT_EQ(figures.usable_width_um, 15000);
    expect_close(figures.fill_percent, 83.260, "fill");
    EXPECT_EQ(figures.verdict, Verdict::fits);
    expect_close(figures.windings[0].current, 0.203643, "the primary's flowing current");
    expect_close(figures.copper_loss_w, 1.22076 + 0.402267 + 0.425261 + 0.104995 + 0.576612,
                 "copper loss");

    struct Voltages {
        std::size_t place;
        double no_load, full_load, percent;
    };
    for (const Voltages& v : std::vector<Voltages>{{1, 334.5149, 313.9067, -1.9042},
                                                   {2, 334.5149, 313.2497, -2.1095},
                                                   {3, 4.30970, 4.04228, 1.0569},
                                                   {4, 6.77239, 6.32576, 0.4088}}) {
        const Winding& w = figures.windings[v.place];
        expect_close(w.no_load_v, v.no_load, "no load");
        expect_close(w.full_load_v, v.full_load, "full load");
        EXPECT_NEAR(w.regulation_percent, v.percent, 0.001);
    }

    // The wire to buy, one line a size, in winding order: the two AT windings share 0.15 mm.
    // Metres and grams both carry the 5 % for the leads.
    ASSERT_EQ(figures.wire_count, 4);
    EXPECT_FLOAT_EQ(figures.wire[1].bare, 0.15f);
    expect_close(figures.wire[1].metres, (281.3041 + 297.3834) * 1.05, "metres of 0.15 mm");
    expect_close(figures.wire[1].grams, (44.19267 + 46.71871) * 1.05, "grams of 0.15 mm");
}

// The universal primary 110-125-140-160-220 on the same core, worked by hand. 46.872 W
// consumed; 4.873673 turns a volt. Tap k: round(4.873673 x V); section k carries 46.872 / V at
// 2 A/mm2, so 110 V: 0.426109 A, 0.213055 mm2, d = 2 sqrt(0.213055 / 3.14) = 0.5210 mm -> 0.55
// (0.592 enamelled); 125 V: 0.374976 A -> 0.4887 -> 0.50; 140 V: 0.334800 A -> 0.4618 -> 0.50;
// 160 V: 0.292950 A -> 0.4320 -> 0.45; 220 V: 0.213055 A -> 0.3684 -> 0.38. Each section starts
// a new layer over its own paper, the last one is followed by the reinforced 0.30 mm:
//   110 V: 536 turns, 0.95 x 46 / 0.592 -> 73 a layer, 8 layers; paper 0.08 mm (0.5 mm and up);
//     8 x 0.592 + 7 x 0.08 + 0.08 = 5.376 mm; r = 1 + 2.688 mm, turn 151.1724 mm, 81.0284 m;
//     0.237583 mm2: 5.880096 ohm, 7.035535 ohm at 70 C.
//   125 V: 609 - 536 = 73 turns, 80 a layer, 1 layer, 0.54 + 0.08 = 0.620 mm; turn 170.0094
//     mm, 12.41068 m, 1.089754 ohm: from the start 6.96985 / 8.339426 ohm.
//   140 V: 73 turns, 1 layer, 0.620 mm; turn 173.9050 mm: from the start 8.084574 / 9.673193.
//   160 V: 98 turns, 89 a layer, 2 layers; paper 0.05 mm; 2 x 0.488 + 0.05 + 0.05 = 1.076 mm;
//     turn 179.2331 mm, 17.56484 m, 1.904109 ohm: from the start 9.988683 / 11.95146.
//   220 V: 292 turns, 106 a layer, 3 layers, 3 x 0.41 + 2 x 0.05 + 0.30 = 1.630 mm; turn
//     187.7342 mm, 54.8184 m, 8.333582 ohm: from the start 18.32227 / 21.92259 ohm.
// The secondaries lie 9.322 - 5.310 = 4.012 mm further out: AT 4 r = 1 + 9.322 + 0.785 mm,
// turn 197.7873 mm, 322.3934 m, 376.3473 ohm at 70 C, 0.461025 W; AT 5 turn 207.6519 mm,
// 338.4727 m, 395.1176 ohm, 0.484019 W; BT 1 turn 215.5625 mm, 4.52681 m, 0.242650 ohm,
// 0.118899 W; BT 2 turn 223.1337 mm, 7.36341 m, 0.134308 ohm, 0.650051 W: 1.713994 W. The
// mains across the 220 V tap, every section carries (39.06 + 1.713994 + 3.0739) / 220 =
// 0.199306 A, then (43.847894 + 0.199306^2 x 21.92259) / 220 = 0.203267 A; the primary drops
// 0.203267 x 21.92259 = 4.45614 V.
TEST_F(RadioSetOnItsPick, UniversalPrimaryTapsSectionsAndWires) {
    const Figures f = workshop_figures(design, results, core, {.tap_set = 1});
    struct Expected {
        float volts, tap_turns, turns;
        double rated_current;
        float bare;
        int turns_per_layer, layers, build_um;
        double length_m, tap_cold, tap_warm;
    };
    const std::vector<Expected> table = {
        {110, 536, 536, 0.426109, 0.55f, 73, 8, 5376, 81.02840, 5.880096, 7.035535},
        {125, 609, 73, 0.374976, 0.50f, 80, 1, 620, 12.41068, 6.96985, 8.339426},
        {140, 682, 73, 0.334800, 0.50f, 80, 1, 620, 12.69506, 8.084574, 9.673193},
        {160, 780, 98, 0.292950, 0.45f, 89, 2, 1076, 17.56484, 9.988683, 11.95146},
        {220, 1072, 292, 0.213055, 0.38f, 106, 3, 1630, 54.81840, 18.32227, 21.92259},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Winding& w = f.windings[i];
        const Expected& e = table[i];
        SCOPED_TRACE(e.volts);
        EXPECT_EQ(w.role, Role::primary_section);
        EXPECT_EQ(w.voltage, e.volts);
        EXPECT_EQ(w.tap_turns, e.tap_turns);
        EXPECT_EQ(w.turns, e.turns);
        expect_close(w.rated_current, e.rated_current, "rated current");
        EXPECT_FLOAT_EQ(w.bare, e.bare);
        EXPECT_EQ(w.turns_per_layer, e.turns_per_layer);
        EXPECT_EQ(w.layers, e.layers);
        EXPECT_EQ(w.build_um, e.build_um);
        expect_close(w.length_m, e.length_m, "length");
        expect_close(w.tap_resistance_cold, e.tap_cold, "from the start at 20 C");
        expect_close(w.tap_resistance_warm, e.tap_warm, "from the start at 70 C");
    }
    EXPECT_EQ(f.primary_turns, 1072);
    expect_close(f.primary_drop_v, 4.45614, "primary drop on the 220 V tap");
    EXPECT_EQ(f.windings[5].role, Role::at4);
    // The sections of the lower taps take wires of their own: seven sizes, the primary's four
    // first.
    ASSERT_EQ(f.wire_count, 7);
    EXPECT_FLOAT_EQ(f.wire[1].bare, 0.50f);
    expect_close(f.wire[1].metres, (12.41068 + 12.69506) * 1.05, "metres of 0.50 mm");
}

// AT 4 and AT 5 joined on the same core, over the plain primary (5.310 mm): 3260 turns of
// 0.17 mm enamelled, 234 a layer, 14 layers, the last of 218; 14 x 0.17 + 13 x 0.03 + 0.20 =
// 2.970 mm. Layer j's middle lies 1 + 5.31 + j x 0.20 + 0.085 mm from the tongue: its turn is
// 128 + 2 pi x that, 168.1814 mm for the first, 1.2566 mm more each layer. The inner half is
// layers 0 to 5 and 226 turns of layer 6: 234 x 1027.9354 + 226 x 175.7208 = 280.2498 m; the
// outer 8 turns of layer 6, layers 7 to 12 and 218 turns of layer 13: 294.5176 m. 0.0176715
// mm2: 273.4232 and 287.3435 ohm at 20 C (5.09 % more), 327.1508 and 343.8065 at 70 C; drops
// 11.45028 and 12.03323 V, 0.400760 and 0.421163 W. BT 1 and BT 2 lie 0.170 mm further in:
// r = 9.754 and 10.959 mm, 0.213073 and 0.118492 ohm at 70 C, 0.104406 and 0.573501 W. The
// primary: (39.06 + 1.499829 + 3.0739) / 220 = 0.198335 A, then (43.633729 + 0.198335^2 x
// 29.4367) / 220 = 0.203599 A, a drop of 5.99327 V. At full load 334.5149 - drop - 5.99327 x
// 1630 / 1072: 313.9517 and 313.3688 V.
TEST_F(RadioSetOnItsPick, CentreTappedHtHalvesWithTheOuterLonger) {
    const Figures f = workshop_figures(design, results, core, {.joined_ht = true});
    ASSERT_EQ(f.winding_count, 4) << "AT 4+5 stands for AT 4 and AT 5";
    const Winding& ht = f.windings[1];
    EXPECT_EQ(ht.role, Role::joined_ht);
    EXPECT_EQ(ht.turns, 3260);
    EXPECT_EQ(ht.turns_per_layer, 234);
    EXPECT_EQ(ht.layers, 14);
    EXPECT_EQ(ht.last_layer_turns, 218);
    EXPECT_EQ(ht.build_um, 2970);
    struct Expected {
        double length_m, cold, warm, drop, full_load;
    };
    const std::array<Expected, 2> halves = {{
        {280.24978, 273.4232, 327.1508, 11.45028, 313.95172},
        {294.51763, 287.3435, 343.8065, 12.03323, 313.36877},
    }};
    for (std::size_t i = 0; i < halves.size(); ++i) {
        const Half& h = ht.halves[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(h.turns, 1630);
        expect_close(h.length_m, halves[i].length_m, "length");
        expect_close(h.resistance_cold, halves[i].cold, "at 20 C");
        expect_close(h.resistance_warm, halves[i].warm, "at 70 C");
        expect_close(h.drop_v, halves[i].drop, "drop");
        expect_close(h.no_load_v, 334.5149, "no load");
        expect_close(h.full_load_v, halves[i].full_load, "full load");
    }
    expect_close(ht.length_m, 280.24978 + 294.51763, "both halves");
    EXPECT_EQ(f.windings[2].role, Role::bt1);
    EXPECT_EQ(f.total_build_um, 5310 + 2970 + 948 + 1462);
}

// The rectifier's heater on BT 1 and the screen, on the same core: reinforced insulation after
// AT 5 and after BT 1 (3 x 0.10 mm instead of 2 x 0.10), and the screen after the primary's
// reinforced insulation, 0.05 + 0.10 + 0.05 mm at the foil's overlap and 0.10 mm after it: the
// primary's build 5.310 + 0.300 = 5.610 mm, AT 5 1.670 mm, BT 1 1.048 mm; total 5.610 + 1.570
// + 1.670 + 1.048 + 1.462 = 11.360 mm, x 1.15 = 13.064 of 15: still a fit. The primary's mean
// turn moves out with its build: r = 1 + 2.805 mm, 151.9075 mm, 162.8449 m.
TEST_F(RadioSetOnItsPick, InsulationOfTheHeaterAndTheScreen) {
    const Figures f = workshop_figures(design, results, core, {.heater = 1, .screen = true});
    struct Expected {
        Role role;
        bool heater;
        int after_um, screen_um, build_um;
    };
    const std::vector<Expected> table = {
        {Role::primary, false, 300, 300, 5610}, {Role::at4, false, 200, 0, 1570},
        {Role::at5, false, 300, 0, 1670},       {Role::bt1, true, 300, 0, 1048},
        {Role::bt2, false, 200, 0, 1462},
    };
    ASSERT_EQ(f.listed().size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Winding& w = f.windings[i];
        SCOPED_TRACE(look_of(table[i].role).short_name);
        EXPECT_EQ(w.role, table[i].role);
        EXPECT_EQ(w.heater, table[i].heater);
        EXPECT_EQ(w.after_um, table[i].after_um);
        EXPECT_EQ(w.screen_um, table[i].screen_um);
        EXPECT_EQ(w.build_um, table[i].build_um);
    }
    EXPECT_EQ(f.total_build_um, 11360);
    EXPECT_EQ(f.verdict, Verdict::fits);
    expect_close(f.windings[0].mean_turn_mm, 151.9075, "primary's mean turn");
    expect_close(f.windings[0].length_m, 162.8449, "primary's length");
    // On its own, R takes the first BT winding in use of 4 or 5 V.
    EXPECT_EQ(heater_winding(design, {.heater = heater_first}), 1);
    design.value(design::Design::voltage_field(1)) = 6.3f;
    EXPECT_EQ(heater_winding(design, {.heater = heater_first}), no_heater);
    design.value(design::Design::voltage_field(2)) = 5.0f;
    EXPECT_EQ(heater_winding(design, {.heater = heater_first}), 2);
}

// T on the same core, worked by hand: N <- ceil(N x asked / full load(N)), all figured anew.
//   Round 1: AT 4 1630 x 320 / 313.9067 = 1661.7 -> 1662; AT 5 1630 x 320 / 313.2497 = 1665.1
//     -> 1666; BT 1 21 x 4 / 4.04228 = 20.8 -> 21; BT 2 33 x 6.3 / 6.32576 = 32.9 -> 33.
//   Round 2, AT 4 in 8 layers (1.770 mm) and AT 5 too, the secondaries' copper and so the
//     primary's current a little more (0.203796 A): AT 4 at 320.01961 V, 1662 x 320 /
//     320.01961 = 1661.9 -> 1662; AT 5 at 320.03281 V -> 1666; BT 1 at 4.04021 V and BT 2 at
//     6.32229 V stay: nothing changes, settled.
// AT 4 then has 8 layers, the last of 1662 - 7 x 234 = 24 turns; the build 5.310 + 1.770 +
// 1.770 + 0.948 + 1.462 = 11.260 mm still fits.
TEST_F(RadioSetOnItsPick, TurnsForTheVoltageAtLoadConverge) {
    const Figures f = workshop_figures(design, results, core, {.turns_for_load = true});
    EXPECT_EQ(f.load_turns, LoadTurns::settled);
    struct Expected {
        Role role;
        float calculated, turns;
        int layers;
        double full_load;
    };
    const std::vector<Expected> table = {
        {Role::primary, 1072, 1072, 11, std::nan("")},
        {Role::at4, 1630, 1662, 8, 320.01961},
        {Role::at5, 1630, 1666, 8, 320.03281},
        {Role::bt1, 21, 21, 1, 4.04021},
        {Role::bt2, 33, 33, 1, 6.32229},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Winding& w = f.windings[i];
        SCOPED_TRACE(look_of(table[i].role).short_name);
        EXPECT_EQ(w.calculated_turns, table[i].calculated);
        EXPECT_EQ(w.turns, table[i].turns);
        EXPECT_EQ(w.layers, table[i].layers);
        if (!std::isnan(table[i].full_load)) {
            expect_close(w.full_load_v, table[i].full_load, "full load");
            EXPECT_GE(w.full_load_v, w.voltage);
        }
    }
    EXPECT_EQ(f.total_build_um, 11260);
    EXPECT_EQ(f.verdict, Verdict::fits);
    // AT 4+5 is fitted by its outer half and stays even, the tap in the middle.
    const Figures joined =
        workshop_figures(design, results, core, {.joined_ht = true, .turns_for_load = true});
    const Winding& ht = joined.windings[1];
    EXPECT_EQ(ht.role, Role::joined_ht);
    EXPECT_EQ(ht.calculated_turns, 3260);
    EXPECT_GT(ht.turns, 3260);
    EXPECT_EQ(ht.halves[0].turns, ht.halves[1].turns);
    EXPECT_GE(ht.halves[1].full_load_v, 320.0f);
    EXPECT_GE(ht.halves[0].full_load_v, ht.halves[1].full_load_v);
    // The calculation's turns as they were without T.
    EXPECT_EQ(figures.load_turns, LoadTurns::calculated);
    EXPECT_EQ(figures.windings[1].turns, 1630);
}

// The nearest gauges to the metric wires, from AWG n = 0.127 x 92^((36 - n) / 39) mm and the
// SWG in inches: 0.38 mm lies between AWG 26 (0.4049) and 27 (0.3606), nearer 27, which is
// thinner; between SWG 27 (0.0164 in, 0.41656 mm) and 28 (0.0148 in, 0.37592 mm), nearer 28. A
// diameter as near two sizes, to the tables' 0.1 micrometre, goes to the thicker.
TEST(WireGauges, NearestTiesToTheThickerMarkedWhenThinner) {
    struct Case {
        float bare_mm;
        NearestGauge awg, swg;
    };
    for (const Case& c : std::vector<Case>{
             {0.38f, {27, true}, {28, true}},
             {0.15f, {35, true}, {38, false}},      // AWG 35 0.1426, 34 0.1601; SWG 38 0.1524
             {0.70f, {21, false}, {22, false}},     // AWG 21 0.7229; SWG 22 0.7112
             {1.20f, {17, true}, {18, false}},      // AWG 17 1.1495, 16 1.2908; SWG 18 1.2192
             {0.127f, {36, false}, {39, false}},    // AWG 36 exactly; SWG 39 0.13208, 40 0.12192
             {0.39624f, {26, false}, {27, false}},  // half way between SWG 27 and 28
             {0.38273f, {26, false}, {28, true}},   // half way between AWG 26 and 27
         }) {
        EXPECT_EQ(nearest_awg(c.bare_mm), c.awg) << c.bare_mm;
        EXPECT_EQ(nearest_swg(c.bare_mm), c.swg) << c.bare_mm;
    }
}

// A join the design does not allow is refused for its reason, and the windings stay apart.
TEST(CentreTappedHt, RefusedWhenTheHalvesDiffer) {
    struct Case {
        int field;
        float value;
        JoinRefusal refusal;
    };
    using design::Design;
    for (const Case& c : std::vector<Case>{
             {Design::voltage_field(5), 0, JoinRefusal::not_both_in_use},
             {Design::current_field(4), 0, JoinRefusal::not_both_in_use},
             {Design::voltage_field(5), 300, JoinRefusal::voltages_differ},
             {Design::current_field(5), 0.04f, JoinRefusal::currents_differ},
             {Design::density_field(4), 2.5f, JoinRefusal::densities_differ},
         }) {
        design::Design design = radio_set();
        EXPECT_EQ(join_refusal(design), JoinRefusal::none);
        design.value(c.field) = c.value;
        EXPECT_EQ(join_refusal(design), c.refusal) << c.field;
        const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
        const CoreChoice core = automatic_pick(design, results, CoreChoice{}, {.joined_ht = true});
        const Figures f = workshop_figures(design, results, core, {.joined_ht = true});
        for (const Winding& w : f.listed()) {
            EXPECT_NE(w.role, Role::joined_ht) << c.field;
        }
    }
}

// A design laid out by hand on EI 75 (window 12.5 x 37.5 mm, 35.5 mm between the walls, 11.5
// mm beside the wall): a primary of 0.41 mm enamelled, 0.95 x 35.5 / 0.41 = 82.3 -> 82 turns a
// layer, and one secondary of 0.45 mm, 0.95 x 35.5 / 0.45 = 74.9 -> 74 turns a layer, both
// with 0.05 mm of paper between their layers.
struct Boundary : ::testing::Test {
    design::Design design = radio_set();
    calc::Results results;
    CoreChoice core{.lamination = index_of("EI 75"), .stack_mm = 30};

    void SetUp() override {
        for (int k = 2; k <= design::secondary_count; ++k) {
            design.value(design::Design::voltage_field(k)) = 0;
        }
        design.value(design::Design::current_field(1)) = 1;
        results.core_section = 7;
        results.primary_current = 0.2f;
        results.primary_wire = {.section = 0.1f, .bare = 0.38f, .enamelled = 0.41f};
        results.secondary_wires[0] = {.section = 0.13f, .bare = 0.42f, .enamelled = 0.45f};
    }
    Figures with(float primary_turns, float secondary_turns) {
        results.primary_turns = primary_turns;
        results.secondary_turns[0] = secondary_turns;
        return workshop_figures(design, results, core);
    }
};

TEST_F(Boundary, LastLayerJustFullAndOneTurnMore) {
    struct Case {
        float primary_turns, secondary_turns;
        int primary_layers, secondary_layers, primary_last, secondary_last;
    };
    for (const Case& c : std::vector<Case>{
             {820, 740, 10, 10, 82, 74},        // both last layers full
             {820.4f, 739.2f, 10, 10, 82, 74},  // the primary rounds down, the secondary up
             {820.5f, 740, 11, 10, 1, 74},      // half a turn rounds up into a new layer
             {820, 740.01f, 10, 11, 82, 1},     // a part of a turn is a whole turn more
         }) {
        const Figures f = with(c.primary_turns, c.secondary_turns);
        EXPECT_EQ(f.windings[0].turns_per_layer, 82);
        EXPECT_EQ(f.windings[1].turns_per_layer, 74);
        EXPECT_EQ(f.windings[0].layers, c.primary_layers) << c.primary_turns;
        EXPECT_EQ(f.windings[1].layers, c.secondary_layers) << c.secondary_turns;
        EXPECT_EQ(f.windings[0].last_layer_turns, c.primary_last) << c.primary_turns;
        EXPECT_EQ(f.windings[1].last_layer_turns, c.secondary_last) << c.secondary_turns;
    }
}

// Turns a layer: 95 % of the room between the walls and the end margins, over the enamelled
// diameter, in whole micrometres. Below 0.30 mm the layer leaves 2 mm free at each end.
TEST_F(Boundary, LayFactorAndEndMargins) {
    struct Case {
        float enamelled;
        int margin_um, turns_per_layer;
    };
    for (const Case& c : std::vector<Case>{
             {0.45f, 0, 74},       // 95 x 35500 / 45000 = 74.9, where a full layer holds 78
             {0.50f, 0, 67},       // 67.45
             {0.299f, 2000, 100},  // 95 x 31500 / 29900 = 100.08
             {0.300f, 0, 112},     // 95 x 35500 / 30000 = 112.4
         }) {
        results.secondary_wires[0].enamelled = c.enamelled;
        const Figures f = with(820, 740);
        EXPECT_EQ(f.windings[1].margin_um, c.margin_um) << c.enamelled;
        EXPECT_EQ(f.windings[1].turns_per_layer, c.turns_per_layer) << c.enamelled;
    }
}

// The paper between the layers changes at 0.25, 0.5 and 1.0 mm enamelled.
TEST(InterlayerPaper, ChangesAtEachDiameterBoundary) {
    struct Case {
        int enamelled_um, paper_um;
    };
    for (const Case& c : std::vector<Case>{{100, 30},
                                           {249, 30},
                                           {250, 50},
                                           {499, 50},
                                           {500, 80},
                                           {999, 80},
                                           {1000, 120},
                                           {2600, 120}}) {
        EXPECT_EQ(interlayer_paper_um(c.enamelled_um), c.paper_um) << c.enamelled_um;
    }
}

// 10 layers of 0.41 mm (10 x 0.41 + 9 x 0.05 + 0.30 reinforced = 4.850 mm) and 10 of 0.45 mm
// (10 x 0.45 + 9 x 0.05 + 0.20 = 5.150 mm) are 10.000 mm, and 10.000 x 1.15 = 11.500 mm:
// exactly the usable width.
TEST_F(Boundary, BuildExactlyAtTheWindowsEdgeFits) {
    const Figures edge = with(820, 740);
    EXPECT_EQ(edge.total_build_um, 10000);
    EXPECT_EQ(edge.usable_width_um, 11500);
    EXPECT_EQ(edge.verdict, Verdict::fits);
    EXPECT_FLOAT_EQ(edge.fill_percent, 100);
    const Figures over = with(820, 741);
    EXPECT_EQ(over.total_build_um, 10500);
    EXPECT_EQ(over.verdict, Verdict::does_not_fit);

    EXPECT_EQ(fit_verdict(10000, 11500), Verdict::fits);
    EXPECT_EQ(fit_verdict(10001, 11500), Verdict::does_not_fit);
    // Exactly the edge fits at its limit, and reads 100.0 %; 10.500 x 1.15 / 11.5 is 105.0 %.
    EXPECT_EQ(edge.fit.band, FitBand::at_the_limit);
    EXPECT_EQ(edge.fit.fill_tenths, 1000);
    EXPECT_EQ(over.fit.band, FitBand::does_not_fit);
    EXPECT_EQ(over.fit.fill_tenths, 1050);
}

// The picture's steps across the 12.5 mm window, 44 of them (0.284 mm apart): the wall, the
// primary and its 0.30 mm of insulation, the secondary and its 0.20 mm, the allowance of 15 %
// of the build, then nothing; a build over the edge leaves no free step.
TEST_F(Boundary, PictureStepsFromTheTongueOutwards) {
    const auto steps = [](const Figures& f) {
        std::string marks;
        for (int step = 0; step < 44; ++step) {
            const Band band = band_at(f, step, 44);
            marks += band.kind == Band::wall         ? 'w'
                     : band.kind == Band::insulation ? '='
                     : band.kind == Band::screen     ? 'S'
                     : band.kind == Band::allowance  ? '.'
                     : band.kind == Band::free       ? ' '
                                                     : look_of(band.role).mark;
        }
        return marks;
    };
    // Wall to 1 mm, primary to 5.55, insulation to 5.85, secondary to 10.80, insulation to
    // 11.00, allowance to 12.5: the edge.
    EXPECT_EQ(steps(with(820, 740)), "wwwwPPPPPPPPPPPPPPPP=11111111111111111=.....");
    // 5 layers to 3.25 mm, insulation to 3.55, one layer to 4.00, insulation to 4.20, allowance
    // to 4.68.
    EXPECT_EQ(steps(with(410, 74)), "wwwwPPPPPPP=11=." + std::string(28, ' '));
    EXPECT_EQ(steps(with(820, 1036)), "wwwwPPPPPPPPPPPPPPPP=11111111111111111111111");
}

TEST_F(Boundary, WindingsWithoutWireOrTurns) {
    // A voltage without a current: listed, no layers, out of the fit.
    design.value(design::Design::current_field(1)) = 0;
    Figures f = with(820, 740);
    ASSERT_EQ(f.winding_count, 2);
    EXPECT_FALSE(f.windings[1].has_wire);
    EXPECT_EQ(f.windings[1].layers, 0);
    EXPECT_EQ(f.total_build_um, 4850);
    EXPECT_TRUE(std::isnan(f.windings[1].length_m));

    // No turns at all (the design gives no section): no verdict.
    f = with(std::numeric_limits<float>::infinity(), 740);
    EXPECT_EQ(f.verdict, Verdict::unknown);
    // A wire too thick for the window's height lays no layer: no fit.
    design.value(design::Design::current_field(1)) = 1;
    results.secondary_wires[0].enamelled = 36;
    f = with(820, 740);
    EXPECT_EQ(f.windings[1].turns_per_layer, 0);
    EXPECT_EQ(f.verdict, Verdict::does_not_fit);
}

TEST(AutomaticPick, LargestWhenNothingFitsAndNoStackWithoutASection) {
    design::Design design = radio_set();
    design.value(design::Design::current_field(2)) = 9.99f;  // a thick 6.3 V winding
    design.value(design::Design::voltage_field(2)) = 200;
    calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    const CoreChoice big = automatic_pick(design, results, CoreChoice{});
    EXPECT_EQ(big.lamination, index_of("EI 150"));
    EXPECT_EQ(workshop_figures(design, results, big).verdict, Verdict::does_not_fit);

    results.core_section = std::numeric_limits<float>::quiet_NaN();
    const CoreChoice none = automatic_pick(design, results, CoreChoice{});
    EXPECT_EQ(none.stack_mm, 0);
    EXPECT_EQ(workshop_figures(design, results, none).verdict, Verdict::unknown);
}

// The pick tries each size by its windings' layout alone: it is the size the rule gives by the
// verdicts of the sizes' whole figures, for designs that fit a small size, a large one, none
// (a thick winding, a winding that cannot be laid), none within twice the tongue, no section,
// a 6.3 V winding from 0.5 to 10 A in steps of 50 mA (whose picks change size by size, some
// at the window's edge), and for every way of making the windings, at both ends of the
// stacking factor.
TEST(AutomaticPick, TheRulesSizeByTheVerdictsOfTheWholeFigures) {
    const auto by_the_rule = [](const design::Design& design, const calc::Results& results,
                                const CoreChoice& core, const WindingChoice& windings) {
        CoreChoice pick = core;
        for (int i = 0; i < static_cast<int>(laminations().size()); ++i) {
            pick.lamination = i;
            pick.stack_mm = std::min(needed_stack_mm(results, lamination_at(i), core.stacking),
                                     longest_stack_mm);
            if (pick.stack_mm > 0 && pick.stack_mm * 1000 <= 2 * 2 * lamination_at(i).module_um &&
                workshop_figures(design, results, pick, windings).verdict == Verdict::fits) {
                break;
            }
        }
        return pick;
    };
    std::vector<design::Design> designs(6, radio_set());
    designs[1].value(design::Design::current_field(2)) = 9.99f;
    designs[1].value(design::Design::voltage_field(2)) = 200;
    designs[2].value(design::Design::current_field(1)) = 3;
    designs[3].value(design::Design::voltage_field(1)) = 1e6f;  // turns beyond any window
    designs[4].value(design::flux_density_field) = 0;           // no turns
    designs[5].extra_watts = 400;
    for (int milliamperes = 500; milliamperes <= 10'000; milliamperes += 50) {
        design::Design swept = radio_set();
        swept.value(design::Design::current_field(2)) = static_cast<float>(milliamperes) / 1000;
        designs.push_back(swept);
    }
    for (float volts : {320.0f, 500.0f}) {
        design::Design high = radio_set();
        for (int k = 1; k <= 5; ++k) {
            high.value(design::Design::voltage_field(k)) = k == 4 ? volts : 0;
            high.value(design::Design::current_field(k)) = k == 4 ? 10.0f : 0;
        }
        designs.push_back(high);
    }
    const std::vector<WindingChoice> choices = {
        {},
        {.heater = heater_first},
        {.tap_set = 1, .joined_ht = true, .heater = heater_first, .screen = true},
        {.tap_set = 2, .screen = true},
        {.turns_for_load = true},
    };
    for (std::size_t d = 0; d < designs.size(); ++d) {
        const calc::Results results = calc::calculate(designs[d], setup, calc::italian_mains_hz);
        for (const WindingChoice& windings : choices) {
            for (const int stacking : {lowest_stacking, highest_stacking}) {
                const CoreChoice core{.stacking = stacking};
                EXPECT_EQ(automatic_pick(designs[d], results, core, windings),
                          by_the_rule(designs[d], results, core, windings))
                    << "design " << d << ", tap set " << windings.tap_set << ", stacking "
                    << stacking;
            }
        }
    }
}

design::Design high_voltage_only(float volts, float amperes, int windings) {
    design::Design design = radio_set();
    for (int k = 1; k <= 5; ++k) {
        design.value(design::Design::voltage_field(k)) = k >= 4 && k < 4 + windings ? volts : 0;
        design.value(design::Design::current_field(k)) = k >= 4 && k < 4 + windings ? amperes : 0;
    }
    return design;
}

// 5 kW from one 500 V 10 A winding: 6000 W consumed, a net section of 1.35 x 77.46 = 104.57 cm2,
// gross 113.66 cm2; on EI 150's 50 mm tongue 227.3 -> 228 mm, more than twice the tongue, and
// so on every smaller size: the pick falls back on the largest and says why.
TEST(AutomaticPick, NoLaminationWithinTwiceItsTongue) {
    const design::Design design = high_voltage_only(500, 10, 1);
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    const CoreChoice pick = automatic_pick(design, results, CoreChoice{});
    EXPECT_EQ(pick.lamination, index_of("EI 150"));
    EXPECT_EQ(pick.stack_mm, 228);
    const Figures f = workshop_figures(design, results, pick);
    EXPECT_EQ(f.core.needed_stack_mm, 228);
    EXPECT_TRUE(f.core.stack_over_twice_tongue);
    // The radio set's pick keeps within the rule.
    const design::Design radio = radio_set();
    const calc::Results radio_results = calc::calculate(radio, setup, calc::italian_mains_hz);
    EXPECT_FALSE(
        workshop_figures(radio, radio_results, automatic_pick(radio, radio_results, CoreChoice{}))
            .core.stack_over_twice_tongue);
}

// 20 kW from two 500 V 20 A windings: 24000 W consumed, 1.35 x 154.92 = 209.14 cm2 net, gross
// 227.33 cm2, 454.7 mm on EI 150: beyond the longest stack. The core stops at 400 mm, which is
// not the stack the design needs, and nothing fits.
TEST(StackLimit, BeyondTheLongestStackNothingFits) {
    const design::Design design = high_voltage_only(500, 20, 2);
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    const CoreChoice pick = automatic_pick(design, results, CoreChoice{});
    EXPECT_EQ(pick.lamination, index_of("EI 150"));
    EXPECT_EQ(pick.stack_mm, longest_stack_mm);
    const Figures f = workshop_figures(design, results, pick);
    EXPECT_EQ(f.core.needed_stack_mm, beyond_longest_stack_mm);
    EXPECT_EQ(f.verdict, Verdict::does_not_fit);
    EXPECT_EQ(f.fit.band, FitBand::does_not_fit);
    EXPECT_EQ(needed_stack_text(f.core.needed_stack_mm), "oltre 400 mm");
    EXPECT_TRUE(f.core.core_smaller);
}

// Enter: the radio set's section is 9.2425 cm2 with no extra watts. EI 96 at 32 mm and 0.92
// holds 3.2 x 3.2 x 0.92 = 9.4208 cm2, which needs (9.4208 / 1.35)^2 / 1.2 = 40.582 W against
// the 39.06 W delivered: 1.522 W more, so 2.0 W. 30 mm holds 8.832 cm2, less than the design
// needs: 0.
TEST(ExtraWattsForCore, SmallestHalfWattThatReachesTheCore) {
    const design::Design design = radio_set();
    CoreChoice core{.lamination = index_of("EI 96"), .stack_mm = 32};
    ExtraWatts set = extra_watts_for_core(design, setup, core, calc::italian_mains_hz);
    EXPECT_EQ(set.outcome, ExtraWattsOutcome::set);
    EXPECT_EQ(set.watts, 2.0f);
    design::Design with = design;
    with.extra_watts = set.watts;
    EXPECT_GE(calc::calculate(with, setup, calc::italian_mains_hz).core_section, 9.4208f);
    with.extra_watts = set.watts - 0.5f;
    EXPECT_LT(calc::calculate(with, setup, calc::italian_mains_hz).core_section, 9.4208f);

    // A big core from a design that already carries extra watts: they are replaced.
    core = {.lamination = index_of("EI 150"), .stack_mm = 60};
    with.extra_watts = 7.5f;
    set = extra_watts_for_core(with, setup, core, calc::italian_mains_hz);
    EXPECT_EQ(set.outcome, ExtraWattsOutcome::set);
    with.extra_watts = set.watts;
    EXPECT_GE(calc::calculate(with, setup, calc::italian_mains_hz).core_section, 27.6f);
    with.extra_watts = set.watts - 0.5f;
    EXPECT_LT(calc::calculate(with, setup, calc::italian_mains_hz).core_section, 27.6f);

    core = {.lamination = index_of("EI 96"), .stack_mm = 30};
    EXPECT_EQ(extra_watts_for_core(design, setup, core, calc::italian_mains_hz).outcome,
              ExtraWattsOutcome::core_too_small);

    design::SetupParameters wasteful = setup;
    wasteful.efficiency = 250;  // no consumed power to take a root of
    EXPECT_EQ(extra_watts_for_core(design, wasteful, core, calc::italian_mains_hz).outcome,
              ExtraWattsOutcome::no_section);
    core.stack_mm = 0;
    EXPECT_EQ(extra_watts_for_core(design, setup, core, calc::italian_mains_hz).outcome,
              ExtraWattsOutcome::no_section);
}

namespace measured {

// A table size typed in as a measured core gives every figure the table size gives: the measured
// core goes through the same sums, its E+I area included. The automatic pick never takes it.
TEST(MeasuredCore, ATableSizeTypedInGivesTheTableSizesFigures) {
    const design::Design design = radio_set();
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    const WindingChoice windings{.tap_set = 1, .joined_ht = true, .screen = true};
    for (std::string_view name : {"EI 48", "EI 96", "EI 114", "EI 150"}) {
        const int module_um = laminations()[static_cast<std::size_t>(index_of(name))].module_um;
        const CoreChoice table{.lamination = index_of(name), .stack_mm = 33};
        CoreChoice typed = table;
        typed.lamination = measured_lamination();
        typed.measured = {2 * module_um, module_um, 3 * module_um, 33'000};
        const Figures a = workshop_figures(design, results, table, windings);
        const Figures b = workshop_figures(design, results, typed, windings);
        EXPECT_EQ(b.core.name, "su misura");
        EXPECT_EQ(a.core.iron_g, b.core.iron_g) << name;
        EXPECT_EQ(a.core.iron_loss_w, b.core.iron_loss_w) << name;
        EXPECT_EQ(a.core.needed_stack_mm, b.core.needed_stack_mm) << name;
        EXPECT_EQ(a.core.lamination_count, b.core.lamination_count) << name;
        EXPECT_EQ(a.total_build_um, b.total_build_um) << name;
        EXPECT_EQ(a.usable_width_um, b.usable_width_um) << name;
        EXPECT_EQ(a.copper_loss_w, b.copper_loss_w) << name;
        EXPECT_EQ(a.verdict, b.verdict) << name;
        EXPECT_EQ(extra_watts_for_core(design, setup, table, calc::italian_mains_hz).watts,
                  extra_watts_for_core(design, setup, typed, calc::italian_mains_hz).watts)
            << name;
        EXPECT_LT(automatic_pick(design, results, typed, windings).lamination,
                  measured_lamination());
    }
}

// 28 x 14 x 42 x 35 mm by hand: net 2.8 x 3.5 x 0.92 = 9.016 cmq; E+I (56 + 28) x (42 + 28) -
// 2 x 14 x 42 = 4704 mm2, iron 47.04 x 3.5 x 0.92 x 7.65 = 1158.66 g; usable 13 mm; the design's
// 9.2425 / 0.92 = 10.046 cmq on 28 mm ask for 35.9, so 36 mm; 10000 x 9.2425 / 9.016 = 10251
// gauss in the core.
TEST(MeasuredCore, OfOtherProportionsByHand) {
    const design::Design design = radio_set();
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    CoreChoice core{.lamination = measured_lamination(), .stack_mm = 35};
    core.measured = {28'000, 14'000, 42'000, 35'000};
    const Figures f = workshop_figures(design, results, core);
    expect_close(f.core.net_section_cm2, 9.016, "net section");
    expect_close(f.core.iron_g, 1158.66, "iron");
    EXPECT_EQ(f.core.lamination_count, 65);
    EXPECT_EQ(f.usable_width_um, 13'000);
    EXPECT_EQ(f.core.needed_stack_mm, 36);
    expect_close(f.core.in_hand_gauss, 10000.0 * 9.2425 / 9.016, "flux density in the core");
    EXPECT_TRUE(f.core.core_smaller);
    EXPECT_EQ(f.verdict, Verdict::does_not_fit);
}

}  // namespace measured

// A debug build stops on a lamination outside the list instead of reading past it.
TEST(LaminationListDeathTest, AnIndexOutsideTheListStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are made in debug builds only";
#endif
    const int count = static_cast<int>(laminations().size());
    EXPECT_EQ(&lamination_at(count - 1), &laminations().back());
    for (const int index : {-1, count}) {
        EXPECT_DEATH((void)lamination_at(index), "index") << index;
    }
}

}  // namespace
}  // namespace trasfo::workshop
