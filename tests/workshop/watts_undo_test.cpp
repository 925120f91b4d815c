#include "workshop/watts_undo.h"

#include <gtest/gtest.h>

#include <optional>

namespace trasfo::workshop {
namespace {

// Enter from 0 W to 12.5 W, then from 12.5 W to 20 W: Canc gives back 12.5 W, the watts before
// the last Enter, and a second Canc nothing. Before any Enter there is nothing to give back.
TEST(WattsUndo, OneLevelBackToBeforeTheLastEnter) {
    WattsUndo undo;
    EXPECT_EQ(undo.take(), std::nullopt);
    undo.remember(0.0f);
    undo.remember(12.5f);
    EXPECT_EQ(undo.take(), std::optional(12.5f));
    EXPECT_EQ(undo.take(), std::nullopt);
    undo.remember(0.0f);
    EXPECT_EQ(undo.take(), std::optional(0.0f));
}

}  // namespace
}  // namespace trasfo::workshop
