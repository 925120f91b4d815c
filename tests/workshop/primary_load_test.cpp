#include "workshop/primary_load.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trasfo::workshop {
namespace {

// 50 W delivered, 2 W in the secondaries' copper, 1.5 W in the iron, at 220 V through 30 ohm:
// 53.5 / 220 = 0.24318 A, whose 0.24318^2 x 30 = 1.7741 W in the primary make
// 55.2741 / 220 = 0.25125 A, a drop of 7.537 V and a loss of 1.8937 W. Without resistance the
// current is the first figure; with no load only the iron is supplied.
TEST(PrimaryLoad, TheCurrentThatFlowsIteratedOnceWithItsOwnLoss) {
    struct Case {
        PrimaryDuty duty;
        float current, drop_v, copper_loss_w;
    };
    const Case cases[] = {
        {{50, 2, 1.5f, 220, 30}, 0.251246f, 7.5374f, 1.89375f},
        {{50, 2, 1.5f, 220, 0}, 0.243182f, 0, 0},
        // 3 / 125 = 0.024 A, then (3 + 0.00576) / 125
        {{0, 0, 3.0f, 125, 10}, 0.0240461f, 0.240461f, 0.0057821f},
        // 107 / 110 = 0.97273 A, then (107 + 3.78479) / 110
        {{100, 4, 3, 110, 4}, 1.007134f, 4.02854f, 4.05728f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.duty.volts << " V " << c.duty.resistance_warm);
        const PrimaryLoad load = primary_load(c.duty);
        EXPECT_NEAR(load.current, c.current, 2e-6f);
        EXPECT_NEAR(load.drop_v, c.drop_v, 1e-4f);
        EXPECT_NEAR(load.copper_loss_w, c.copper_loss_w, 1e-4f);
    }
}

TEST(PrimaryLoad, NoVoltageOrUnknownFiguresGiveNoCurrent) {
    const PrimaryDuty duties[] = {
        {50, 2, 1.5f, 0, 30},
        {50, 2, 1.5f, -220, 30},
        {50, NAN, 1.5f, 220, 30},
        {50, 2, 1.5f, 220, NAN},
    };
    for (const PrimaryDuty& duty : duties) {
        EXPECT_TRUE(std::isnan(primary_load(duty).current));
        EXPECT_TRUE(std::isnan(primary_load(duty).drop_v));
    }
}

}  // namespace
}  // namespace trasfo::workshop
