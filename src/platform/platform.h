// The platform: the real terminal of this process, behind the console's Terminal.
#pragma once

#include <memory>

#include "console/console.h"

namespace trasfo::platform {

// The real terminal of this process (ncursesw, ALSA, /bin/sh). Puts the terminal in the
// program's modes; the destructor gives it back as it was.
std::unique_ptr<console::Terminal> open_real_terminal();

}  // namespace trasfo::platform
