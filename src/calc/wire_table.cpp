// The standard sizes of enamelled copper winding wire, and the choice of one for a winding.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "calc/calc.h"

namespace trasfo::calc {
namespace {

// Entry 0 stands below the thinnest wire; the sizes rise strictly in both diameters.
constexpr std::array<WireSize, 33> wire_table{{
    {0.0f, 0.0f},    {0.10f, 0.115f}, {0.11f, 0.125f}, {0.12f, 0.135f}, {0.15f, 0.17f},
    {0.18f, 0.20f},  {0.20f, 0.22f},  {0.22f, 0.24f},  {0.25f, 0.27f},  {0.28f, 0.30f},
    {0.30f, 0.33f},  {0.32f, 0.35f},  {0.35f, 0.384f}, {0.38f, 0.41f},  {0.40f, 0.436f},
    {0.45f, 0.488f}, {0.50f, 0.54f},  {0.55f, 0.592f}, {0.60f, 0.644f}, {0.65f, 0.696f},
    {0.70f, 0.748f}, {0.75f, 0.80f},  {0.80f, 0.852f}, {0.85f, 0.904f}, {0.90f, 0.956f},
    {0.95f, 1.008f}, {1.00f, 1.06f},  {1.20f, 1.262f}, {1.40f, 1.464f}, {1.50f, 1.565f},
    {1.80f, 1.868f}, {2.00f, 2.07f},  {2.50f, 2.591f},
}};

}  // namespace

WireSize wire_lookup(float computed_bare_diameter) {
    if (!std::isfinite(computed_bare_diameter)) {
        // A wire that cannot be computed must not pass for the thickest size.
        constexpr float unknown = std::numeric_limits<float>::quiet_NaN();
        return {unknown, unknown};
    }
    // The last size thinner than the computed diameter, up to the size below the thickest,
    // has the wanted size just above it; diameters beyond the table get the thickest size.
    const auto thinner = std::partition_point(
        wire_table.begin(), wire_table.end() - 1,
        [&](const WireSize& size) { return size.bare < computed_bare_diameter; });
    if (thinner != wire_table.begin()) {
        return *thinner;
    }
    if (computed_bare_diameter == 0) {
        return {};  // an empty winding; also keeps a negative zero off the form
    }
    return {computed_bare_diameter, 0};
}

}  // namespace trasfo::calc
