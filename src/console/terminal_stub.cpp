// Placeholder until the real terminal lands.
#include "console/console.h"

namespace trasfo::console {
std::unique_ptr<Terminal> open_real_terminal() { return std::make_unique<HeadlessTerminal>(); }
}  // namespace trasfo::console
