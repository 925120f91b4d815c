// One step back for the extra watts that Enter sets in the workshop.
#pragma once

#include <optional>

namespace trasfo::workshop {

// Holds the extra watts as they were before the last Enter; giving them back empties it, so a
// second Canc does nothing.
class WattsUndo {
  public:
    void remember(float watts_before_enter) { before_ = watts_before_enter; }
    std::optional<float> take() {
        const std::optional<float> before = before_;
        before_.reset();
        return before;
    }

  private:
    std::optional<float> before_;
};

}  // namespace trasfo::workshop
