// The platform: the real terminal of this process, behind the console's Terminal.
#pragma once

#include <memory>

#include "console/console.h"

namespace trasfo::platform {

// The real terminal of this process (ncursesw, ALSA, /bin/sh). Puts the terminal in the
// program's modes; the destructor gives it back as it was. Nothing when there is no terminal or
// it cannot be used; the reason has then been written on standard error.
std::unique_ptr<console::Terminal> open_real_terminal();

}  // namespace trasfo::platform
