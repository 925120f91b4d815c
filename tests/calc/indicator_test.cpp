#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "calc/calc.h"
#include "console/console.h"

namespace trasfo::calc {
namespace {

struct IndicatorCase {
    float consumed_power;
    std::string text;
};

TEST(Indicator, FollowsTheCurveRoundedToTenthsAndScaled) {
    const IndicatorCase cases[] = {
        {0.0f, " 0"},           {1.0f, " 0"},           {1.5f, " .64009"},
        {46.872f, " 7.68108"},  {100.0f, " 12.8018"},   {1000.0f, " 40.96576"},
        {1200.0f, " 26.24369"}, {1500.0f, "-309.8036"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consumed_power);
        EXPECT_EQ(console::plain_number_text(indicator_value(c.consumed_power)), c.text);
    }
}

TEST(Indicator, LargePowersStillGiveTheirFigure) {
    // The sixth power of 1e7 W is beyond the largest float, the curve's value is not.
    EXPECT_EQ(console::plain_number_text(indicator_value(1e7f)), "-7.971953E+26");
}

TEST(Indicator, IsNotANumberWhenThePowerOrTheCurveIsNot) {
    // 1e10 W still is a number, but the curve's value there is beyond the largest float.
    for (float consumed_power :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN(), 1e10f}) {
        SCOPED_TRACE(consumed_power);
        EXPECT_FALSE(std::isfinite(indicator_value(consumed_power)));
    }
}

}  // namespace
}  // namespace trasfo::calc
