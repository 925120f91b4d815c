#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "calc/calc.h"

namespace trasfo::calc {
namespace {

struct WireCase {
    float computed;
    float bare;
    float enamelled;
};

TEST(WireLookup, RoundsUpToTheNextStandardSize) {
    const WireCase cases[] = {
        {0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, 0.0f},
        {0.05f, 0.10f, 0.115f},
        {0.10f, 0.10f, 0.115f},
        {std::nextafter(0.10f, 1.0f), 0.11f, 0.125f},
        {std::nextafter(0.30f, 1.0f), 0.32f, 0.35f},
        {0.3684f, 0.38f, 0.41f},
        {1.0f, 1.0f, 1.06f},
        {2.00f, 2.00f, 2.07f},
        {2.01f, 2.50f, 2.591f},
        {2.50f, 2.50f, 2.591f},
        {3.0f, 2.50f, 2.591f},  // beyond the table: the thickest size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.computed);
        const WireSize size = wire_lookup(c.computed);
        EXPECT_EQ(size.bare, c.bare);
        EXPECT_EQ(size.enamelled, c.enamelled);
        EXPECT_FALSE(std::signbit(size.bare));
    }
}

TEST(WireLookup, GivesNoSizeForADiameterThatIsNotANumber) {
    for (float computed :
         {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(computed);
        const WireSize size = wire_lookup(computed);
        EXPECT_FALSE(std::isfinite(size.bare));
        EXPECT_FALSE(std::isfinite(size.enamelled));
    }
}

// Every diameter up to the thickest size gets the thinnest size not thinner than it, and every
// diameter above it the thickest: checked on every float within 4096 steps of each size and of
// each hundredth of a millimetre, the size and the hundredth included, and on a million more at
// random, against the sizes themselves as the lookup gives them for their own diameters.
TEST(WireLookup, TheThinnestSizeNotThinnerForEveryDiameter) {
    std::vector<float> sizes;  // bare, rising
    for (int thousandths = 1; thousandths <= 3000; ++thousandths) {
        const float bare = wire_lookup(static_cast<float>(thousandths) / 1000.0f).bare;
        if (sizes.empty() || bare != sizes.back()) {
            sizes.push_back(bare);
        }
    }
    ASSERT_EQ(sizes.size(), 32U);
    const auto expected = [&](float d) {
        const auto size = std::lower_bound(sizes.begin(), sizes.end(), d);
        return size == sizes.end() ? sizes.back() : *size;
    };
    std::vector<float> centres(sizes);
    for (int hundredths = 0; hundredths <= 260; ++hundredths) {
        centres.push_back(static_cast<float>(hundredths) / 100.0f);
    }
    const auto check = [&](float d) {
        ASSERT_EQ(wire_lookup(d).bare, expected(d)) << std::hexfloat << d;
        ASSERT_EQ(wire_lookup(d).enamelled, wire_lookup(expected(d)).enamelled) << d;
    };
    for (const float centre : centres) {
        if (centre > 0) {
            check(centre);
        }
        float below = centre, above = centre;
        for (int step = 0; step < 4096; ++step) {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 10.0f);
            if (below > 0) {
                check(below);
            }
            check(above);
        }
    }
    std::mt19937 random(23);
    std::uniform_real_distribution<float> diameter(0.0f, 2.7f);
    for (int n = 0; n < 1'000'000; ++n) {
        if (const float d = diameter(random); d > 0) {
            check(d);
        }
    }
}

}  // namespace
}  // namespace trasfo::calc
