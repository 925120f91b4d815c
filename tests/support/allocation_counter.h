// Counts the heap allocations of the test program that links it: it replaces the global
// operator new, so only the allocation tests link it.
#pragma once

#include <cstddef>

namespace trasfo::testing {

// Every operator new since the program started.
std::size_t allocations_so_far();

}  // namespace trasfo::testing
