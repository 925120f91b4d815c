#include "workshop/verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

// A usable width of 28.75 mm is 250 x 115 um, so that a build of 250 um x p gives exactly p %.
TEST(FitVerdict, BandsAtTheirEdges) {
    struct Case {
        int build_um, usable_um;
        FitBand band;
        int fill_tenths;
        std::string_view text;
    };
    constexpr Case cases[] = {
        {23'750, 28'750, FitBand::fits, 950, "ci sta"},                      // 95.0 %
        {23'751, 28'750, FitBand::at_the_limit, 951, "ci sta, al limite"},   // 95.004 %
        {23'775, 28'750, FitBand::at_the_limit, 951, "ci sta, al limite"},   // 95.1 %
        {25'000, 28'750, FitBand::at_the_limit, 1000, "ci sta, al limite"},  // 100.0 %
        {25'001, 28'750, FitBand::does_not_fit, 1001, "non ci sta"},         // 100.004 %
        {0, 28'750, FitBand::fits, 0, "ci sta"},
        {13'044, 15'000, FitBand::does_not_fit, 1001, "non ci sta"},  // 100.004 %

        {5'000, 0, FitBand::unknown, 0, "----"},
        {-1, 10'000, FitBand::unknown, 0, "----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.build_um << " on " << c.usable_um);
        const FitReading r = read_fit(c.build_um, c.usable_um);
        EXPECT_EQ(r.band, c.band);
        EXPECT_EQ(r.fill_tenths, c.fill_tenths);
        EXPECT_EQ(band_text(r.band), c.text);
    }
}

// The figures printed beside the verdict, to 0.01 mm: the build, the usable width over 1.15, the
// usable width. One that does not fit never reads as a percentage of 100.0 or less, and the
// allowed build never reads below a build that fits.
TEST(FitVerdict, FiguresToAHundredthAndPercentRoundedUp) {
    struct Case {
        int build_um, usable_um;
        std::string_view build, allowed, usable, percent;
    };
    constexpr Case cases[] = {
        {25'001, 28'750, "25.00", "25.00", "28.75", "100.1"},
        {25'000, 28'750, "25.00", "25.00", "28.75", "100.0"},
        // 11.50 mm on 13.23 mm: 13.23 / 1.15 = 11.5043, 11.50 x 115 / 13.23 = 99.962 %
        {11'500, 13'230, "11.50", "11.50", "13.23", "100.0"},
        {11'505, 13'230, "11.51", "11.50", "13.23", "100.1"},
        {6'004, 24'000, "6.00", "20.87", "24.00", "28.8"},  // 6.004 x 1.15 / 24 = 28.769 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.build_um << " on " << c.usable_um);
        const FitReading r = read_fit(c.build_um, c.usable_um);
        EXPECT_EQ(decimal_text(r.build_hundredths, 2), c.build);
        EXPECT_EQ(decimal_text(r.allowed_hundredths, 2), c.allowed);
        EXPECT_EQ(decimal_text(r.usable_hundredths, 2), c.usable);
        EXPECT_EQ(decimal_text(r.fill_tenths, 1), c.percent);
    }
}

TEST(FitVerdict, DecimalText) {
    struct Case {
        long long scaled;
        int decimals;
        std::string_view text;
    };
    constexpr Case cases[] = {
        {1500, 2, "15.00"}, {7, 2, "0.07"}, {-1234, 1, "-123.4"}, {42, 0, "42"}, {0, 1, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_text(c.scaled, c.decimals), c.text);
    }
}

TEST(StackText, BeyondTheLongestStackSaysSo) {
    EXPECT_EQ(needed_stack_text(35), "35 mm");
    EXPECT_EQ(needed_stack_text(longest_stack_mm), "400 mm");
    EXPECT_EQ(needed_stack_text(longest_stack_mm + 1), "oltre 400 mm");
    EXPECT_EQ(needed_stack_text(100'000), "oltre 400 mm");
}

// The form's 10000 gauss on a design of 9.24 cmq net in a core of 8.70: 10620.7 gauss, 6.2 %
// over. Sections of 12.75 and 12.5 cmq (both exact in binary) are exactly 2 % apart.
TEST(CoreInHand, FluxDensityAndItsWarningAtTwoPerCent) {
    struct Case {
        float form_gauss, design_cm2, core_cm2;
        float gauss;
        bool smaller;
    };
    constexpr Case cases[] = {
        {10000, 9.24f, 8.70f, 10620.69f, true},
        {12000, 12.75f, 12.5f, 12240.0f, false},  // 2 % over: not yet
        {12000, 12.75f, 12.49f, 12249.8f, true},  // 2.08 % over
        {12000, 9.24f, 9.24f, 12000.0f, false},
        {12000, 9.24f, 18.48f, 6000.0f, false},  // a larger core runs cooler
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.design_cm2 << " in " << c.core_cm2);
        const InHandFlux flux = in_hand_flux_density(c.form_gauss, c.design_cm2, c.core_cm2);
        EXPECT_NEAR(flux.gauss, c.gauss, 0.1f);
        EXPECT_EQ(flux.core_smaller, c.smaller);
    }
    for (float core : {0.0f, -1.0f, NAN}) {
        const InHandFlux flux = in_hand_flux_density(10000, 9.24f, core);
        EXPECT_TRUE(std::isnan(flux.gauss));
        EXPECT_FALSE(flux.core_smaller);
    }
    EXPECT_EQ(core_smaller_text, "nucleo più piccolo del progetto");
}

}  // namespace
}  // namespace trasfo::workshop
