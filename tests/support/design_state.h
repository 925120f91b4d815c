// What the commands below the main loop work on, held as the program's application object holds
// it: the console, the design, both copies of the setup parameters and the last results. The
// tests of those rooms set it up without the program above them.
#pragma once

#include "calc/calc.h"
#include "console/console.h"
#include "design/design.h"

namespace trasfo::testing {

struct DesignState {
    explicit DesignState(console::Console& console_) : console(console_) {}

    console::Console& console;
    design::Design design;
    design::SetupParameters setup_copy;
    design::SetupParameters active_copy;
    calc::Results results;
};

}  // namespace trasfo::testing
