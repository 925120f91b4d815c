#include <gtest/gtest.h>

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
        expect_close(specific_iron_loss(c.gauss), c.watts_per_kg, std::to_string(c.gauss));
    }
}

// The built-in radio set, worked by hand. The calculation gives a net section of 9.24252 cm2,
// 1072.208 primary turns, 20.372, 32.086 and twice 1629.757 secondary turns, a primary current
// of 0.213055 A, and wires of 0.38/0.41 (primary), 0.70/0.748, 1.20/1.262 and 0.15/0.17 mm.
//
// Core, stacking factor 0.92: gross section 9.24252 / 0.92 = 10.0462 cm2. EI 84 (tongue 28 mm)
// needs 1004.62 / 28 = 35.9 -> 36 mm, within twice its tongue, but its windings take 12.772 mm
// x 1.15 = 14.688 mm of 13 mm: no fit. EI 96 (tongue 32, window 16 x 48 mm) needs 1004.62 / 32
// = 31.39 -> 32 mm and fits. Laminations 32 x 0.92 / 0.5 = 58.88 -> 59. Iron 24 x 1.6^2 cm2 x
// 3.2 cm x 0.92 x 7.65 = 1383.73 g; at 10000 gauss 2.30 W/kg: 3.1826 W.
//
// Windings, 46 mm between the bobbin's walls; the mean turn is 2 x (32 + 32) = 128 mm plus
// 2 pi r:
//   primary 1072 turns: 46 / 0.41 -> 112 a layer, 10 layers, 10 x 0.41 + 9 x 0.05 + 0.2 =
//     4.750 mm; r = 1 + 2.375 = 3.375 mm; turn 149.206 mm; 159.949 m; bare section 0.113411
//     mm2: 161.265 g, 0.017241 x 159.949 / 0.113411 = 24.3156 ohm, x 1.1965 = 29.0937 ohm;
//     drop 0.213055 x 29.0937 = 6.19854 V, loss 1.32063 W.
//   AT 4, 1630 turns: 270 a layer, 7 layers, 1.690 mm; r = 1 + 4.75 + 0.845 = 6.595 mm; turn
//     169.438 mm; 276.183 m; 0.0176715 mm2: 43.388 g, 269.456 ohm, 322.404 ohm; drop 11.2841
//     V, loss 0.39494 W; at no load 220 x 1630 / 1072 = 334.515 V, at full load 334.515 -
//     11.2841 - 6.19854 x 1630 / 1072 = 313.806 V, -1.936 %.
//   AT 5, 1630 turns: as AT 4 with r = 8.285 mm; turn 180.056 mm, 293.492 m, 46.107 g, 286.342
//     and 342.609 ohm, drop 11.9913 V, 313.099 V at full load.
//   BT 1, 21 turns: 61 a layer, 1 layer, 0.948 mm; r = 1 + 8.13 + 0.474 = 9.604 mm; turn
//     188.344 mm; 3.95522 m; 13.5319 g; 0.177193 and 0.212012 ohm; drop 0.148408 V; no load
//     4.30970 V, full load 4.30970 - 0.148408 - 6.19854 x 21 / 1072 = 4.03987 V, +0.997 %.
//   BT 2, 33 turns: 36 a layer, 1 layer, 1.462 mm; r = 10.809 mm; turn 195.915 mm; 6.46519 m;
//     65.0034 g; 0.0985579 and 0.117925 ohm; drop 0.259434 V, loss 0.570755 W; no load
//     6.77239 V, full load 6.32214 V, +0.351 %.
// Total build 4.750 + 1.690 + 1.690 + 0.948 + 1.462 = 10.540 mm, x 1.15 = 12.121 mm of the
// 15 mm beside the bobbin wall: 80.81 %, it fits.
class RadioSetOnItsPick : public ::testing::Test {
  protected:
    design::Design design = radio_set();
    calc::Results results = calc::calculate(design, setup);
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
    expect_close(figures.core.iron_loss_w, 3.1826, "iron loss");
    // The size below is the one whose windings do not fit.
    CoreChoice smaller = core;
    smaller.lamination = index_of("EI 84");
    smaller.stack_mm = 36;
    const Figures tight = workshop_figures(design, results, smaller);
    EXPECT_EQ(tight.total_build_um, 12772);
    EXPECT_EQ(tight.verdict, Verdict::does_not_fit);
}

TEST_F(RadioSetOnItsPick, EveryWindingLayerByLayer) {
    struct Expected {
        int secondary;
        float turns;
        int turns_per_layer, layers, build_um;
        double mean_turn_mm, length_m, copper_g, cold, warm, drop;
    };
    const std::vector<Expected> table = {
        {0, 1072, 112, 10, 4750, 149.206, 159.949, 161.265, 24.3156, 29.0937, 6.19854},
        {4, 1630, 270, 7, 1690, 169.438, 276.183, 43.388, 269.456, 322.404, 11.2841},
        {5, 1630, 270, 7, 1690, 180.056, 293.492, 46.107, 286.342, 342.609, 11.9913},
        {1, 21, 61, 1, 948, 188.344, 3.95522, 13.5319, 0.177193, 0.212012, 0.148408},
        {2, 33, 36, 1, 1462, 195.915, 6.46519, 65.0034, 0.0985579, 0.117925, 0.259434},
    };
    ASSERT_EQ(figures.listed().size(), table.size()) << "secondary 3 has no voltage";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Winding& w = figures.windings[i];
        const Expected& e = table[i];
        SCOPED_TRACE(e.secondary);
        EXPECT_EQ(w.secondary, e.secondary);
        EXPECT_EQ(w.turns, e.turns);
        EXPECT_EQ(w.turns_per_layer, e.turns_per_layer);
        EXPECT_EQ(w.layers, e.layers);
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
    EXPECT_EQ(figures.total_build_um, 10540);
    EXPECT_EQ(figures.usable_width_um, 15000);
    expect_close(figures.fill_percent, 80.807, "fill");
    EXPECT_EQ(figures.verdict, Verdict::fits);
    expect_close(figures.copper_loss_w, 1.32063 + 0.39494 + 0.41970 + 0.103886 + 0.570755,
                 "copper loss");

    struct Voltages {
        std::size_t place;
        double no_load, full_load, percent;
    };
    for (const Voltages& v : std::vector<Voltages>{{1, 334.515, 313.806, -1.936},
                                                   {2, 334.515, 313.099, -2.157},
                                                   {3, 4.30970, 4.03987, 0.997},
                                                   {4, 6.77239, 6.32214, 0.351}}) {
        const Winding& w = figures.windings[v.place];
        expect_close(w.no_load_v, v.no_load, "no load");
        expect_close(w.full_load_v, v.full_load, "full load");
        EXPECT_NEAR(w.regulation_percent, v.percent, 0.001);
    }

    // The wire to buy, one line a size, in winding order: the two AT windings share 0.15 mm.
    ASSERT_EQ(figures.wire_count, 4);
    EXPECT_FLOAT_EQ(figures.wire[1].bare, 0.15f);
    expect_close(figures.wire[1].metres, (276.183 + 293.492) * 1.05, "metres of 0.15 mm");
    expect_close(figures.wire[1].grams, 43.388 + 46.107, "grams of 0.15 mm");
}

// A design laid out by hand on EI 75 (window 12.5 x 37.5 mm, 35.5 mm between the walls, 11.5
// mm beside the wall): a primary of 0.41 mm enamelled, 86 turns a layer, and one secondary of
// 0.80 mm, 44 turns a layer.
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
        results.secondary_wires[0] = {.section = 0.5f, .bare = 0.75f, .enamelled = 0.80f};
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
        int primary_layers, secondary_layers;
    };
    for (const Case& c : std::vector<Case>{
             {860, 264, 10, 6},        // both last layers full
             {860.4f, 263.2f, 10, 6},  // the primary rounds down, the secondary up
             {860.5f, 264, 11, 6},     // half a turn rounds up into a new layer
             {860, 264.01f, 10, 7},    // a part of a turn is a whole turn more
         }) {
        const Figures f = with(c.primary_turns, c.secondary_turns);
        EXPECT_EQ(f.windings[0].turns_per_layer, 86);
        EXPECT_EQ(f.windings[1].turns_per_layer, 44);
        EXPECT_EQ(f.windings[0].layers, c.primary_layers) << c.primary_turns;
        EXPECT_EQ(f.windings[1].layers, c.secondary_layers) << c.secondary_turns;
    }
}

// 10 layers of 0.41 mm (4.750 mm) and 6 of 0.80 mm (6 x 0.80 + 5 x 0.05 + 0.2 = 5.250 mm) are
// 10.000 mm, and 10.000 x 1.15 = 11.500 mm: exactly the usable width.
TEST_F(Boundary, BuildExactlyAtTheWindowsEdgeFits) {
    const Figures edge = with(860, 264);
    EXPECT_EQ(edge.total_build_um, 10000);
    EXPECT_EQ(edge.usable_width_um, 11500);
    EXPECT_EQ(edge.verdict, Verdict::fits);
    EXPECT_FLOAT_EQ(edge.fill_percent, 100);
    const Figures over = with(860, 265);
    EXPECT_EQ(over.total_build_um, 10850);
    EXPECT_EQ(over.verdict, Verdict::does_not_fit);

    EXPECT_EQ(fit_verdict(10000, 11500), Verdict::fits);
    EXPECT_EQ(fit_verdict(10001, 11500), Verdict::does_not_fit);
}

// The picture's steps across the 12.5 mm window, 22 of them: the wall, the two windings, the
// allowance of 15 % of their build, then nothing; a build over the edge leaves no free step.
TEST_F(Boundary, PictureStepsFromTheTongueOutwards) {
    const auto steps = [](const Figures& f) {
        std::string marks;
        for (int step = 0; step < 22; ++step) {
            const Band band = band_at(f, step, 22);
            marks += band.kind == Band::wall        ? 'w'
                     : band.kind == Band::allowance ? '.'
                     : band.kind == Band::free      ? ' '
                                                    : static_cast<char>('0' + band.secondary);
        }
        return marks;
    };
    // Wall to 1 mm, primary to 5.75, secondary to 11.0, allowance to 12.5: the edge.
    EXPECT_EQ(steps(with(860, 264)), "ww00000000111111111...");
    // 5 layers to 3.45 mm, one to 4.45, allowance to 4.97; the steps' middles are 0.568 mm apart.
    EXPECT_EQ(steps(with(430, 44)), "ww000011." + std::string(13, ' '));
    EXPECT_EQ(steps(with(860, 400)), "ww00000000111111111111");
}

TEST_F(Boundary, WindingsWithoutWireOrTurns) {
    // A voltage without a current: listed, no layers, out of the fit.
    design.value(design::Design::current_field(1)) = 0;
    Figures f = with(860, 264);
    ASSERT_EQ(f.winding_count, 2);
    EXPECT_FALSE(f.windings[1].has_wire);
    EXPECT_EQ(f.windings[1].layers, 0);
    EXPECT_EQ(f.total_build_um, 4750);
    EXPECT_TRUE(std::isnan(f.windings[1].length_m));

    // No turns at all (the design gives no section): no verdict.
    f = with(std::numeric_limits<float>::infinity(), 264);
    EXPECT_EQ(f.verdict, Verdict::unknown);
    // A wire too thick for the window's height lays no layer: no fit.
    design.value(design::Design::current_field(1)) = 1;
    results.secondary_wires[0].enamelled = 36;
    f = with(860, 264);
    EXPECT_EQ(f.windings[1].turns_per_layer, 0);
    EXPECT_EQ(f.verdict, Verdict::does_not_fit);
}

TEST(AutomaticPick, LargestWhenNothingFitsAndNoStackWithoutASection) {
    design::Design design = radio_set();
    design.value(design::Design::current_field(2)) = 9.99f;  // a thick 6.3 V winding
    design.value(design::Design::voltage_field(2)) = 200;
    calc::Results results = calc::calculate(design, setup);
    const CoreChoice big = automatic_pick(design, results, CoreChoice{});
    EXPECT_EQ(big.lamination, index_of("EI 150"));
    EXPECT_EQ(workshop_figures(design, results, big).verdict, Verdict::does_not_fit);

    results.core_section = std::numeric_limits<float>::quiet_NaN();
    const CoreChoice none = automatic_pick(design, results, CoreChoice{});
    EXPECT_EQ(none.stack_mm, 0);
    EXPECT_EQ(workshop_figures(design, results, none).verdict, Verdict::unknown);
}

// Enter: the radio set's section is 9.2425 cm2 with no extra watts. EI 96 at 32 mm and 0.92
// holds 3.2 x 3.2 x 0.92 = 9.4208 cm2, which needs (9.4208 / 1.35)^2 / 1.2 = 40.582 W against
// the 39.06 W delivered: 1.522 W more, so 2.0 W. 30 mm holds 8.832 cm2, less than the design
// needs: 0.
TEST(ExtraWattsForCore, SmallestHalfWattThatReachesTheCore) {
    const design::Design design = radio_set();
    CoreChoice core{.lamination = index_of("EI 96"), .stack_mm = 32};
    ExtraWatts set = extra_watts_for_core(design, setup, core);
    EXPECT_EQ(set.outcome, ExtraWattsOutcome::set);
    EXPECT_EQ(set.watts, 2.0f);
    design::Design with = design;
    with.extra_watts = set.watts;
    EXPECT_GE(calc::calculate(with, setup).core_section, 9.4208f);
    with.extra_watts = set.watts - 0.5f;
    EXPECT_LT(calc::calculate(with, setup).core_section, 9.4208f);

    // A big core from a design that already carries extra watts: they are replaced.
    core = {.lamination = index_of("EI 150"), .stack_mm = 60};
    with.extra_watts = 7.5f;
    set = extra_watts_for_core(with, setup, core);
    EXPECT_EQ(set.outcome, ExtraWattsOutcome::set);
    with.extra_watts = set.watts;
    EXPECT_GE(calc::calculate(with, setup).core_section, 27.6f);
    with.extra_watts = set.watts - 0.5f;
    EXPECT_LT(calc::calculate(with, setup).core_section, 27.6f);

    core = {.lamination = index_of("EI 96"), .stack_mm = 30};
    EXPECT_EQ(extra_watts_for_core(design, setup, core).outcome, ExtraWattsOutcome::core_too_small);

    design::SetupParameters wasteful = setup;
    wasteful.efficiency = 250;  // no consumed power to take a root of
    EXPECT_EQ(extra_watts_for_core(design, wasteful, core).outcome, ExtraWattsOutcome::no_section);
    core.stack_mm = 0;
    EXPECT_EQ(extra_watts_for_core(design, setup, core).outcome, ExtraWattsOutcome::no_section);
}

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
