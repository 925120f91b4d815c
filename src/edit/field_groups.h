// The groups of the design's fields, which step and take typed values by the same rules.
#pragma once

#include <array>

#include "design/design.h"

namespace trasfo::edit {

enum class Group {
    primary_voltage,
    flux_density,
    low_voltage,   // voltages of secondaries 1 to 3
    high_voltage,  // voltages of secondaries 4 and 5
    secondary_current,
    current_density,
};

// Fields 1 ... 17.
inline constexpr std::array<Group, design::field_count> field_groups = {
    Group::primary_voltage,   Group::flux_density,    Group::low_voltage,
    Group::secondary_current, Group::current_density, Group::low_voltage,
    Group::secondary_current, Group::current_density, Group::low_voltage,
    Group::secondary_current, Group::current_density, Group::high_voltage,
    Group::secondary_current, Group::current_density, Group::high_voltage,
    Group::secondary_current, Group::current_density,
};

inline Group group_of_field(int field) {
    return field_groups[static_cast<std::size_t>(field - 1)];
}

}  // namespace trasfo::edit
