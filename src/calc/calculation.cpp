// The transformer calculation. Every named quantity is rounded to a float as soon as
// its formula is done. A figure that cannot be computed (a zero divisor, the square root of a
// negative number, an overflow) becomes NaN or an infinity and only spoils the figures that
// are derived from it.
#include <cmath>
#include <cstddef>
#include <limits>

#include "calc/calc.h"

namespace trasfo::calc {
namespace {

constexpr float voltage_equation_factor = 4.44f;
constexpr float lines_per_weber = 1e8f;
constexpr float primary_current_density = 2.0f;  // A/mm2, fixed for the primary wire
constexpr float pi = 3.14f;
constexpr float fill_allowance = 2.7f;  // from wire-only fill to expected fill
constexpr float mm2_per_cm2 = 100.0f;

// The IEEE quotient, with a zero divisor handled here instead of left to the division, and no
// figure for a divisor that is none: an infinite core section would otherwise give 0 turns.
float quotient(float dividend, float divisor) {
    if (std::isinf(divisor)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    if (divisor != 0) {
        return dividend / divisor;
    }
    if (dividend == 0 || std::isnan(dividend)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const bool negative = std::signbit(dividend) != std::signbit(divisor);
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
}

Wire wire_for_section(float section) {
    const float computed_diameter = 2.0f * std::sqrt(quotient(section, pi));
    const WireSize size = wire_lookup(computed_diameter);
    return {.section = section, .bare = size.bare, .enamelled = size.enamelled, .fill_term = 0};
}

// The place of secondary k = 1 ... 5 in the arrays of the results.
constexpr std::size_t slot(int secondary) {
    return static_cast<std::size_t>(secondary - 1);
}

float fill_term(const Wire& wire, float turns) {
    return wire.enamelled * wire.enamelled * turns;
}

}  // namespace

Wire primary_wire_for(float current) {
    return wire_for_section(current / primary_current_density);
}

Results calculate(const design::Design& design, const design::SetupParameters& active,
                  float mains_hz) {
    using design::Design;
    Results r;
    r.mains_hz = mains_hz;

    for (int j = 1; j <= design::secondary_count; ++j) {
        r.winding_power[slot(j)] =
            design.value(Design::voltage_field(j)) * design.value(Design::current_field(j));
    }
    r.delivered_power = r.winding_power[0];
    for (std::size_t j = 1; j < r.winding_power.size(); ++j) {
        r.delivered_power += r.winding_power[j];
    }
    r.efficiency_factor = (200.0f - active.efficiency) / 100.0f;
    r.consumed_power = (r.delivered_power + design.extra_watts) * r.efficiency_factor;
    r.consumption_margin =
        quotient(r.consumed_power - r.delivered_power, r.delivered_power) * 100.0f;
    r.indicator_value = indicator_value(r.consumed_power);
    r.core_section = std::sqrt(r.consumed_power) * active.section_index;

    r.turns_per_volt = quotient(lines_per_weber, mains_hz * r.core_section *
                                                     design.value(design::flux_density_field) *
                                                     voltage_equation_factor);
    r.primary_turns = r.turns_per_volt * design.value(design::primary_voltage_field);
    r.transfer_factor = (active.transfer_index + 100.0f) / 100.0f;
    r.secondary_turns_per_volt = r.turns_per_volt * r.transfer_factor;
    for (int j = 1; j <= design::secondary_count; ++j) {
        r.secondary_turns[slot(j)] =
            r.secondary_turns_per_volt * design.value(Design::voltage_field(j));
    }
    r.primary_current = quotient(r.consumed_power, design.value(design::primary_voltage_field));

    r.primary_wire = primary_wire_for(r.primary_current);
    for (int j = 1; j <= design::secondary_count; ++j) {
        r.secondary_wires[slot(j)] = wire_for_section(quotient(
            design.value(Design::current_field(j)), design.value(Design::density_field(j))));
    }

    r.primary_wire.fill_term = fill_term(r.primary_wire, r.primary_turns);
    float total_fill_terms = r.primary_wire.fill_term;
    for (std::size_t j = 0; j < r.secondary_wires.size(); ++j) {
        r.secondary_wires[j].fill_term = fill_term(r.secondary_wires[j], r.secondary_turns[j]);
        total_fill_terms += r.secondary_wires[j].fill_term;
    }
    r.wire_only_fill = total_fill_terms / mm2_per_cm2;
    r.expected_fill = r.wire_only_fill * fill_allowance;
    return r;
}

}  // namespace trasfo::calc
