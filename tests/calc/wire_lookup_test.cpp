#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace trasfo::calc
