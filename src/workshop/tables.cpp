// The workshop's data: the scrapless EI laminations.
#include <array>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

// The scrapless EI series as IEC 60740-1 (DIN 41302 before it) lists it, each size by its
// module x, the width of the window; the tongue is 2x. Two sizes of the series are inch sizes,
// named by their rounded overall width: EI 114 is 4 1/2 in wide with a tongue of 1 1/2 in
// (x = 19.05 mm), EI 133 is 5 1/4 in wide with a tongue of 1 3/4 in (x = 22.225 mm).
constexpr std::array<Lamination, 12> lamination_table = {{
    {"EI 48", 8000},
    {"EI 54", 9000},
    {"EI 60", 10000},
    {"EI 66", 11000},
    {"EI 75", 12500},
    {"EI 84", 14000},
    {"EI 96", 16000},
    {"EI 105", 17500},
    {"EI 114", 19050},
    {"EI 120", 20000},
    {"EI 133", 22225},
    {"EI 150", 25000},
}};

}  // namespace

std::span<const Lamination> laminations() {
    return lamination_table;
}

}  // namespace trasfo::workshop
