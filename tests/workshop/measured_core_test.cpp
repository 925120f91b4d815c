#include "workshop/measured_core.h"

#include <gtest/gtest.h>

#include <string_view>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

const DimensionRule& rule_of(CoreDimension d) {
    for (const DimensionRule& rule : dimension_rules()) {
        if (rule.dimension == d) {
            return rule;
        }
    }
    ADD_FAILURE() << "no rule";
    return dimension_rules().front();
}

TEST(MeasuredCoreEntry, AskedInOrderWithTheirRanges) {
    struct Expected {
        CoreDimension dimension;
        int lowest_mm, highest_mm;
    };
    constexpr Expected expected[] = {
        {CoreDimension::tongue, 5, 100},
        {CoreDimension::window_width, 3, 100},
        {CoreDimension::window_height, 5, 200},
        {CoreDimension::stack, 5, 400},
    };
    ASSERT_EQ(dimension_rules().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dimension_rules()[i].dimension, expected[i].dimension);
        EXPECT_EQ(dimension_rules()[i].lowest_mm, expected[i].lowest_mm);
        EXPECT_EQ(dimension_rules()[i].highest_mm, expected[i].highest_mm);
    }
}

// A point or a comma, spaces around, Enter alone keeping what is shown, the ends of each range
// taken and a micrometre past them refused, and what is not a number.
TEST(MeasuredCoreEntry, TypedValues) {
    using enum CoreDimension;
    struct Case {
        CoreDimension dimension;
        std::string_view typed;
        TypedDimension::Outcome outcome;
        int um;
    };
    constexpr int shown = 14'000;
    constexpr Case cases[] = {
        {tongue, "28", TypedDimension::taken, 28'000},
        {tongue, "28,5", TypedDimension::taken, 28'500},
        {tongue, "28.25", TypedDimension::taken, 28'250},
        {tongue, " 31,75 ", TypedDimension::taken, 31'750},
        {tongue, ",5", TypedDimension::out_of_range, 0},
        {tongue, "12.", TypedDimension::taken, 12'000},
        {tongue, "12.0004", TypedDimension::taken, 12'000},
        {tongue, "12.0005", TypedDimension::taken, 12'001},
        {tongue, "", TypedDimension::kept, shown},
        {tongue, "   ", TypedDimension::kept, shown},
        {tongue, "5", TypedDimension::taken, 5'000},
        {tongue, "4,999", TypedDimension::out_of_range, 0},
        {tongue, "100", TypedDimension::taken, 100'000},
        {tongue, "100.001", TypedDimension::out_of_range, 0},
        {window_width, "3", TypedDimension::taken, 3'000},
        {window_width, "2.9", TypedDimension::out_of_range, 0},
        {window_height, "200", TypedDimension::taken, 200'000},
        {window_height, "200,01", TypedDimension::out_of_range, 0},
        {window_height, "4.5", TypedDimension::out_of_range, 0},
        {stack, "400", TypedDimension::taken, 400'000},
        {stack, "401", TypedDimension::out_of_range, 0},
        {stack, "-35", TypedDimension::out_of_range, 0},
        {stack, "0", TypedDimension::out_of_range, 0},
        {stack, "99999999999999999999", TypedDimension::out_of_range, 0},
        {stack, "0000000000035", TypedDimension::taken, 35'000},
        {stack, "35 mm", TypedDimension::not_a_number, 0},
        {stack, "3,5,0", TypedDimension::not_a_number, 0},
        {stack, "3.5,0", TypedDimension::not_a_number, 0},
        {stack, ".", TypedDimension::not_a_number, 0},
        {stack, "-", TypedDimension::not_a_number, 0},
        {stack, "1e2", TypedDimension::not_a_number, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.typed << "\"");
        const TypedDimension typed = typed_dimension(c.typed, rule_of(c.dimension), shown);
        EXPECT_EQ(typed.outcome, c.outcome);
        EXPECT_EQ(typed.um, c.um);
    }
}

TEST(MeasuredCoreEntry, NothingShownNothingKept) {
    const TypedDimension typed = typed_dimension("", dimension_rules()[0], 0);
    EXPECT_EQ(typed.outcome, TypedDimension::out_of_range);
}

TEST(MeasuredCoreEntry, PromptsAndRefusals) {
    const DimensionRule& tongue = rule_of(CoreDimension::tongue);
    const DimensionRule& stack = rule_of(CoreDimension::stack);
    EXPECT_EQ(dimension_prompt(tongue, 28'000), "Larghezza della colonna in mm [28]: ");
    EXPECT_EQ(dimension_prompt(tongue, 19'050), "Larghezza della colonna in mm [19.05]: ");
    EXPECT_EQ(dimension_prompt(stack, 35'500), "Spessore del pacco in mm [35.5]: ");
    EXPECT_EQ(dimension_prompt(stack, 22'225), "Spessore del pacco in mm [22.225]: ");
    EXPECT_EQ(dimension_prompt(stack, 5'007), "Spessore del pacco in mm [5.007]: ");
    EXPECT_EQ(dimension_prompt(stack, 0), "Spessore del pacco in mm: ");
    EXPECT_EQ(range_refusal(tongue), "Larghezza della colonna: da 5 a 100 mm");
    EXPECT_EQ(range_refusal(rule_of(CoreDimension::window_height)),
              "Altezza della finestra: da 5 a 200 mm");
}

TEST(MeasuredCoreEntry, DimensionsByName) {
    MeasuredCore core{28'000, 14'000, 42'000, 35'000};
    core[CoreDimension::window_height] = 40'000;
    EXPECT_EQ(core, (MeasuredCore{28'000, 14'000, 40'000, 35'000}));
    const MeasuredCore& shown = core;
    EXPECT_EQ(shown[CoreDimension::tongue], 28'000);
    EXPECT_EQ(shown[CoreDimension::window_width], 14'000);
    EXPECT_EQ(shown[CoreDimension::stack], 35'000);
}

// For every scrapless size, tongue 2x, window x by 3x, the plates come to 24 x squared: the
// table's sizes and a measured core weigh by the same rule.
TEST(MeasuredCoreArea, ScraplessSizesGiveTwentyFourModulesSquared) {
    for (const Lamination& lamination : laminations()) {
        SCOPED_TRACE(lamination.name);
        const long long x = lamination.module_um;
        EXPECT_EQ(
            ei_area_um2(lamination.module_um * 2, lamination.module_um, lamination.module_um * 3),
            24 * x * x);
    }
}

TEST(MeasuredCoreArea, OtherProportionsByHand) {
    struct Case {
        int tongue_um, window_width_um, window_height_um;
        long long area_um2;
    };
    constexpr Case cases[] = {
        // (50 + 25) x (30 + 25) - 2 x 12.5 x 30 = 4125 - 750 mm2
        {25'000, 12'500, 30'000, 3'375'000'000},
        // (64 + 20) x (48 + 32) - 2 x 10 x 48 = 6720 - 960 mm2
        {32'000, 10'000, 48'000, 5'760'000'000},
        // the largest core the entry takes: (200 + 200) x (200 + 100) - 2 x 100 x 200
        {100'000, 100'000, 200'000, 80'000'000'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ei_area_um2(c.tongue_um, c.window_width_um, c.window_height_um), c.area_um2);
    }
}

}  // namespace
}  // namespace trasfo::workshop
