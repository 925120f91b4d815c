// The figure at the top right of the main form: a fixed degree-6 curve of the consumed power,
// rounded to one decimal and scaled.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "calc/calc.h"

namespace trasfo::calc {
namespace {

// c0 ... c6, given by their bit patterns so that no decimal rounding can shift them.
constexpr std::array<float, 7> curve{
    std::bit_cast<float>(std::uint32_t{0x3C862687}),
    std::bit_cast<float>(std::uint32_t{0x3CF6BFD0}),
    std::bit_cast<float>(std::uint32_t{0xB9133D25}),
    std::bit_cast<float>(std::uint32_t{0x34D186F9}),
    std::bit_cast<float>(std::uint32_t{0xB01E17B7}),
    std::bit_cast<float>(std::uint32_t{0x2AEFE2EF}),
    std::bit_cast<float>(std::uint32_t{0xA50FA38D}),
};
constexpr float scale = 6.4009f;

// x raised to a power on its own, not by reusing the lower powers of the sum; in double, so
// that the sixth power of a large power does not overflow before its tiny coefficient scales
// it back down.
double power(double x, int exponent) {
    double result = x;
    for (int i = 1; i < exponent; ++i) {
        result *= x;
    }
    return result;
}

}  // namespace

float indicator_value(float consumed_power) {
    if (!std::isfinite(consumed_power)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    double sum = static_cast<double>(curve[1]) * consumed_power + curve[0];
    for (int n = 2; n < static_cast<int>(curve.size()); ++n) {
        sum += static_cast<double>(curve[static_cast<std::size_t>(n)]) * power(consumed_power, n);
    }
    const auto y = static_cast<float>(sum);
    // One decimal, halves upwards also below zero; kept as a float so that a curve value
    // beyond every integer stays a (non-finite) float instead of a broken conversion.
    const float tenths = std::floor(10.0f * y + 0.5f);
    const float scaled = tenths * scale;
    return scaled / 10.0f;
}

}  // namespace trasfo::calc
