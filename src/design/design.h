// The design: the seventeen values with the extra watts and the name, the built-in default
// design, and the four setup parameters with their file.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"

namespace trasfo::design {

inline constexpr int field_count = 17;
inline constexpr int secondary_count = 5;

// The fields with a meaning of their own; the rest are the secondaries' (see Design).
inline constexpr int primary_voltage_field = 1;
inline constexpr int flux_density_field = 2;
inline constexpr int first_secondary_field = 3;  // the voltage of secondary 1

// The seventeen values V(1) ... V(17): primary voltage, flux density in gauss, then voltage,
// current and current density of secondaries 1 to 5; the extra watts; the design name (code
// page 437, as typed).
struct Design {
    std::array<float, field_count> values{};
    float extra_watts = 0;
    std::string name;

    // Fields 1 ... 17; a debug build stops on any other.
    float& value(int field) {
        assert(field >= 1 && field <= field_count);
        return values[static_cast<std::size_t>(field - 1)];
    }
    float value(int field) const {
        assert(field >= 1 && field <= field_count);
        return values[static_cast<std::size_t>(field - 1)];
    }
    // Fields of secondary k = 1 ... 5.
    static constexpr int voltage_field(int k) { return 3 * k; }
    static constexpr int current_field(int k) { return 3 * k + 1; }
    static constexpr int density_field(int k) { return 3 * k + 2; }
    // The secondary k = 1 ... 5 that a field from first_secondary_field on belongs to.
    static constexpr int secondary_of_field(int field) { return field / 3; }
};

// Sets V(1) ... V(17) to the built-in design; the extra watts and the name stay.
void set_default_design(Design& design);

// Efficiency (per cent), section index, transfer index (per cent), fill index: the order of
// the parameter file and of the setup screen.
struct SetupParameters {
    float efficiency = 0;
    float section_index = 0;
    float transfer_index = 0;
    float fill_index = 0;
    friend bool operator==(const SetupParameters&, const SetupParameters&) = default;
};

// The parameter file, in the current directory: the four parameters as plain number lines.
inline constexpr std::string_view parameter_file_name = "param.dat";

// Reads the four parameters into both copies, each value as soon as it is read; false when the
// file cannot be opened or ends before the fourth value.
bool read_parameter_file(console::Console& console, SetupParameters& setup_copy,
                         SetupParameters& active_copy);

// Writes the four parameters; the file takes the place of the old one only when complete. The
// first failure is the one returned.
console::FileStatus write_parameter_file(console::Console& console, const SetupParameters& setup);

}  // namespace trasfo::design
