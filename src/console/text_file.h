// The open text file of the console (private to the console).
#pragma once

#include "console/console.h"

namespace trasfo::console {
struct Console::OpenFile {};
}  // namespace trasfo::console
