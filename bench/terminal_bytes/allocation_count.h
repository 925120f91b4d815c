// The heap allocations of this whole process so far, all threads and libraries included: the
// benchmark program replaces malloc and its kin with counting ones that hand on to the C
// library's own. Nothing where the count is not kept (a build with the sanitizers, which
// replace them themselves).
#pragma once

#include <cstddef>
#include <optional>

namespace trasfo::bench {

std::optional<std::size_t> allocations_so_far();

}  // namespace trasfo::bench
