// The standard sizes of enamelled copper winding wire, and the choice of one for a winding.
#include <array>
#include <cmath>
#include <cstddef>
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

// The thickest size below the last, which every diameter above it passes for the last.
constexpr std::size_t below_the_last = wire_table.size() - 2;
constexpr int per_mm = 100;  // the sizes' bare diameters are whole hundredths of a millimetre
constexpr int hundredths_below_the_last = 200;
static_assert(static_cast<float>(hundredths_below_the_last) / per_mm ==
              wire_table[below_the_last].bare);

// For a computed diameter of h hundredths of a millimetre or a little more, the number of sizes
// thinner than h - 1 hundredths: all of them are thinner than the diameter, and at most two more
// sizes lie between them and it. Worked out in the floats of the table.
constexpr std::array<unsigned char, hundredths_below_the_last + 1> sizes_thinner_than = [] {
    std::array<unsigned char, hundredths_below_the_last + 1> counts{};
    for (int h = 0; h <= hundredths_below_the_last; ++h) {
        const float below = static_cast<float>(h - 1) / static_cast<float>(per_mm);
        std::size_t count = 0;
        while (count <= below_the_last && wire_table[count].bare < below) {
            ++count;
        }
        counts[static_cast<std::size_t>(h)] = static_cast<unsigned char>(count);
    }
    return counts;
}();

}  // namespace

WireSize wire_lookup(float computed_bare_diameter) {
    const float d = computed_bare_diameter;
    if (!std::isfinite(d)) {
        // A wire that cannot be computed must not pass for the thickest size.
        constexpr float unknown = std::numeric_limits<float>::quiet_NaN();
        return {unknown, unknown};
    }
    if (!(d > 0)) {
        if (d == 0) {
            return {};  // an empty winding; also keeps a negative zero off the form
        }
        return {d, 0};
    }
    // Diameters beyond the size below the thickest get the thickest size.
    if (d > wire_table[below_the_last].bare) {
        return wire_table.back();
    }
    // The first size not thinner than the diameter, found from the sizes surely thinner than its
    // hundredths (d x 100 is below 201 here) in at most three steps, rather than by a search.
    std::size_t size = sizes_thinner_than[static_cast<std::size_t>(d * per_mm)];
    while (wire_table[size].bare < d) {
        ++size;
    }
    return wire_table[size];
}

}  // namespace trasfo::calc
