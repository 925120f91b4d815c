#include "workshop/core_shape.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/calc.h"

namespace trasfo::workshop {
namespace {

constexpr float iron_density = 7.65f;  // g/cm3, as the workshop weighs

// A table size and a measured core of the same plates weigh the same: 24 x^2 x stack x factor x
// density for every size, and the stack for a section is the same as the figures find.
TEST(CoreShape, TableSizesAndTheirMeasuredTwinsAgree) {
    for (const Lamination& lamination : laminations()) {
        SCOPED_TRACE(lamination.name);
        const CoreShape table = shape_of(lamination);
        const MeasuredCore measured{2 * lamination.module_um, lamination.module_um,
                                    3 * lamination.module_um, 40'000};
        EXPECT_EQ(shape_of(measured), table);
        const float x_cm = static_cast<float>(lamination.module_um) / 10000.0f;
        EXPECT_NEAR(iron_grams(table, 40, 92, iron_density),
                    24 * x_cm * x_cm * 4.0f * 0.92f * iron_density, 0.01f);
    }
}

// 28 x 14 x 42 mm, 35 mm at 0.92: net 2.8 x 3.5 x 0.92 = 9.016 cmq; plates 47.04 cmq, iron
// 47.04 x 3.5 x 0.92 x 7.65 = 1158.7 g. 25 x 12.5 x 30 mm, 40 mm at 0.85: plates 33.75 cmq, iron
// 33.75 x 4 x 0.85 x 7.65 = 877.8 g.
TEST(CoreShape, MeasuredCoresByHand) {
    struct Case {
        MeasuredCore core;
        int stacking;
        float net_cm2, iron_g;
    };
    constexpr Case cases[] = {
        {{28'000, 14'000, 42'000, 35'000}, 92, 9.016f, 1158.7f},
        {{25'000, 12'500, 30'000, 40'000}, 85, 8.5f, 877.8f},
    };
    for (const Case& c : cases) {
        const CoreShape shape = shape_of(c.core);
        const float stack_mm = static_cast<float>(c.core.stack_um) / 1000.0f;
        EXPECT_NEAR(net_section_cm2(shape, stack_mm, c.stacking), c.net_cm2, 0.001f);
        EXPECT_NEAR(iron_grams(shape, stack_mm, c.stacking, iron_density), c.iron_g, 0.1f);
    }
}

// 9.016 cmq net on a 28 mm tongue at 0.92 is 35 mm; a hair more takes 36. Beyond 400 mm the
// stack is said to be beyond, not capped; no section, no stack.
TEST(CoreShape, StackForASection) {
    const CoreShape shape{28'000, 14'000, 42'000};
    struct Case {
        float net_cm2;
        int stack_mm;
    };
    constexpr Case cases[] = {
        {9.0f, 35},
        {9.05f, 36},
        {103.04f, 400},  // 2.8 x 40 x 0.92
        {103.1f, beyond_longest_stack_mm},
        {1e30f, beyond_longest_stack_mm},
        {INFINITY, beyond_longest_stack_mm},
        {0, 0},
        {-3, 0},
        {NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.net_cm2);
        EXPECT_EQ(stack_for_section(c.net_cm2, shape, 92), c.stack_mm);
    }
}

}  // namespace
}  // namespace trasfo::workshop
