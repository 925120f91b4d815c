// The workshop's data: the windings' names and colours, the scrapless EI laminations and the
// iron loss of their steel.
#include <array>
#include <cassert>
#include <cmath>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using namespace console::colour;

// By role, in the order of the enumeration. The colours are dark ones, so that a winding can
// stand behind a half block in the picture.
constexpr std::array<RoleLook, 8> role_looks = {{
    {"Prim", "primario", 'P', red},
    {"BT 1", "BT 1", '1', cyan},
    {"BT 2", "BT 2", '2', green},
    {"BT 3", "BT 3", '3', brown},
    {"AT 4", "AT 4", '4', magenta},
    {"AT 5", "AT 5", '5', blue},
    {"P", "primario a prese", 'P', red},
    {"AT 4+5", "AT 4+5 a presa centrale", 'A', magenta},
}};

// The universal primaries of the sets, with the voltage selector's taps.
constexpr std::array<TapSet, 6> tap_set_table = {{
    {{110, 125, 140, 160, 220}, 5},
    {{110, 125, 160, 220}, 4},
    {{125, 160, 220}, 3},
    {{110, 220}, 2},
    {{115, 230}, 2},
    {{120, 240}, 2},
}};

struct RoleSecondary {
    Role role;
    int secondary;
};
constexpr std::array<RoleSecondary, 6> role_secondaries = {{
    {Role::primary, 0},
    {Role::bt1, 1},
    {Role::bt2, 2},
    {Role::bt3, 3},
    {Role::at4, 4},
    {Role::at5, 5},
}};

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

const RoleLook& look_of(Role role) {
    const auto index = static_cast<std::size_t>(role);
    assert(index < role_looks.size());
    return role_looks[index];
}

int secondary_of(Role role) {
    for (const RoleSecondary& entry : role_secondaries) {
        if (entry.role == role) {
            return entry.secondary;
        }
    }
    return 0;
}

std::span<const TapSet> tap_sets() {
    return tap_set_table;
}

std::string tap_set_text(const TapSet& set) {
    std::string text;
    for (int volts : set.taps()) {
        text += (text.empty() ? "" : "-") + std::to_string(volts);
    }
    return text;
}

int tap_at(const TapSet& set, float volts) {
    const auto taps = set.taps();
    for (std::size_t i = 0; i < taps.size(); ++i) {
        if (static_cast<float>(taps[i]) == volts) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::span<const Lamination> laminations() {
    return lamination_table;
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
