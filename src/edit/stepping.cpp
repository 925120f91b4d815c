// The editing keys of the main form: moving the current field, stepping its value, clearing a
// secondary winding and stepping the extra watts. Every value, step and bound is single
// precision; a step is one rounded float addition and nothing snaps the result to a grid.
#include <array>
#include <cstdint>

#include "edit/edit.h"
#include "edit/field_groups.h"

namespace trasfo::edit {
namespace {

namespace key = console::key;

enum class Test {
    never,
    above,   // value > low
    below,   // value < high
    within,  // low <= value <= high
};

// One step: taken when its test holds on the value before the step. The change is signed;
// adding a negated step is the same single-precision operation as subtracting it.
struct Step {
    Test test = Test::never;
    float low = 0;
    float high = 0;
    float change = 0;
};

constexpr Step above(float bound, float change) {
    return {Test::above, bound, 0, change};
}
constexpr Step below(float bound, float change) {
    return {Test::below, 0, bound, change};
}
constexpr Step within(float low, float high, float change) {
    return {Test::within, low, high, change};
}
constexpr Step no_change() {
    return {};
}

bool holds(const Step& step, float value) {
    switch (step.test) {
        case Test::never:
            return false;
        case Test::above:
            return value > step.low;
        case Test::below:
            return value < step.high;
        case Test::within:
            return step.low <= value && value <= step.high;
    }
    return false;
}

// A key's rule: the first step whose test holds is taken (the flux density has two ranges).
using Rule = std::array<Step, 2>;

// The keys that step a value, in the column order of the rules below.
constexpr std::array<std::uint8_t, 4> stepping_keys = {key::left, key::right, key::keypad_minus,
                                                       key::keypad_plus};
using GroupRules = std::array<Rule, stepping_keys.size()>;

// Indexed by Group.
constexpr std::array<GroupRules, 6> stepping_rules = {{
    // primary voltage
    {{{above(6.0f, -5.0f)}, {below(500.0f, 1.0f)}, {above(5.0f, -5.0f)}, {below(500.0f, 5.0f)}}},
    // flux density: steps of 100 up to 10000, of 500 above it; Left and Right leave it alone
    {{{no_change()},
      {no_change()},
      {within(8100.0f, 10000.0f, -100.0f), above(10400.0f, -500.0f)},
      {within(8000.0f, 9999.0f, 100.0f), within(10000.0f, 12500.0f, 500.0f)}}},
    // low-voltage secondary voltage
    {{{above(0.2f, -0.1f)}, {below(100.0f, 0.1f)}, {above(5.0f, -5.0f)}, {below(100.0f, 5.0f)}}},
    // high-voltage secondary voltage
    {{{above(5.0f, -1.0f)}, {below(500.0f, 1.0f)}, {above(5.0f, -5.0f)}, {below(500.0f, 5.0f)}}},
    // secondary current
    {{{above(0.2f, -0.1f)},
      {below(20.0f, 0.1f)},
      {above(0.001f, -0.001f)},
      {below(20.0f, 0.001f)}}},
    // current density: keypad plus stops at 3, Right at 4
    {{{above(2.0f, -0.5f)}, {below(4.0f, 0.5f)}, {above(2.0f, -0.5f)}, {below(3.0f, 0.5f)}}},
}};

bool is_field(int field) {
    return field >= 1 && field <= design::field_count;
}

Group group_of(int field) {
    return field_groups[static_cast<std::size_t>(field - 1)];
}

const Rule* rule_for(Group group, std::uint8_t key_code) {
    for (std::size_t column = 0; column < stepping_keys.size(); ++column) {
        if (stepping_keys[column] == key_code) {
            return &stepping_rules[static_cast<std::size_t>(group)][column];
        }
    }
    return nullptr;
}

void apply(const Rule& rule, float& value) {
    for (const Step& step : rule) {
        if (holds(step, value)) {
            value = value + step.change;
            return;
        }
    }
}

}  // namespace

void move_field(int& current_field, std::uint8_t key_code) {
    if (key_code == key::up && current_field > 1) {
        --current_field;
    } else if (key_code == key::down && current_field < design::field_count) {
        ++current_field;
    }
}

void step_value(design::Design& design, int current_field, std::uint8_t key_code) {
    if (!is_field(current_field)) {
        return;
    }
    if (const Rule* rule = rule_for(group_of(current_field), key_code)) {
        apply(*rule, design.value(current_field));
    }
}

void clear_secondary(design::Design& design, int current_field) {
    if (!is_field(current_field)) {
        return;
    }
    switch (group_of(current_field)) {
        case Group::low_voltage:
        case Group::high_voltage:
        case Group::secondary_current: {
            const int secondary = design::Design::secondary_of_field(current_field);
            design.value(design::Design::voltage_field(secondary)) = 0;
            design.value(design::Design::current_field(secondary)) = 0;
            break;
        }
        case Group::primary_voltage:
        case Group::flux_density:
        case Group::current_density:
            break;
    }
}

void step_extra_watts(design::Design& design, std::uint8_t key_code) {
    constexpr float step = 0.5f;
    float& extra_watts = design.extra_watts;
    if (key_code == key::page_up || key_code == key::ctrl_up) {
        extra_watts = extra_watts + step;
    } else if ((key_code == key::page_down || key_code == key::ctrl_down) && extra_watts > 0.0f) {
        extra_watts = extra_watts - step;
    }
}

}  // namespace trasfo::edit
