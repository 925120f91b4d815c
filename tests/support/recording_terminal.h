// A headless terminal that keeps every screen it was asked to show, one per wait for a key.
#pragma once

#include <vector>

#include "console/console.h"
#include "console/headless_terminal.h"

namespace trasfo::testing {

class RecordingTerminal : public console::HeadlessTerminal {
  public:
    void present(const console::Screen& screen) override {
        HeadlessTerminal::present(screen);
        screens.push_back(screen);
    }
    std::vector<console::Screen> screens;
};

}  // namespace trasfo::testing
