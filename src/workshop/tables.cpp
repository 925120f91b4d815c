// The workshop's data: the scrapless EI laminations and the iron loss of their steel.
#include <array>
#include <cassert>
#include <cmath>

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

struct LossPoint {
    float gauss;
    float watts_per_kg;
};

// Ordinary non-oriented silicon iron, 0.5 mm, grade M530-50A of EN 10106 (IEC 60404-8-4): its
// guaranteed specific loss at 50 Hz is 2.30 W/kg at 10000 gauss and 5.30 W/kg at 15000 gauss.
// The points between follow the growth of the loss with the square of the flux density, which
// those two figures themselves follow within a few per cent.
constexpr std::array<LossPoint, 9> iron_loss_table = {{
    {0, 0},
    {4000, 0.37f},
    {6000, 0.83f},
    {8000, 1.47f},
    {10000, 2.30f},
    {12000, 3.31f},
    {13000, 3.89f},
    {14000, 4.51f},
    {15000, 5.30f},
}};

}  // namespace

std::span<const Lamination> laminations() {
    return lamination_table;
}

const Lamination& lamination_at(int index) {
    assert(index >= 0 && static_cast<std::size_t>(index) < lamination_table.size());
    return lamination_table[static_cast<std::size_t>(index)];
}

// Straight lines between the points; above the last one the square rule goes on from it.
float specific_iron_loss(float gauss) {
    if (!(gauss > 0)) {
        return std::isnan(gauss) ? gauss : 0.0f;
    }
    const LossPoint& last = iron_loss_table.back();
    if (gauss >= last.gauss) {
        const float ratio = gauss / last.gauss;
        return last.watts_per_kg * ratio * ratio;
    }
    for (std::size_t i = 1; i < iron_loss_table.size(); ++i) {
        const LossPoint& high = iron_loss_table[i];
        if (gauss <= high.gauss) {
            const LossPoint& low = iron_loss_table[i - 1];
            const float share = (gauss - low.gauss) / (high.gauss - low.gauss);
            return low.watts_per_kg + share * (high.watts_per_kg - low.watts_per_kg);
        }
    }
    return last.watts_per_kg;
}

}  // namespace trasfo::workshop
