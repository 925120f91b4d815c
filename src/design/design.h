// The design: the seventeen values with the extra watts and the name, the built-in default
// design, and the four setup parameters (their file is in design/parameter_file.h).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// One setup parameter: its setup-screen row (label, shown default, range, stepping, format),
// and the value the start-up default rule gives it in the active copy when it is zero there.
// The shown default is only what the screen's text names; start-up does not use it.
struct SetupParameter {
    float SetupParameters::*value;
    std::string_view label;  // UTF-8
    std::string_view unit;   // shown after the default in the label column, or empty
    float shown_default;
    std::optional<float> start_up_default;
    std::string_view range;  // the range column's text
    float step;              // keypad plus and minus
    float step_up_below;     // plus steps while the value is below it
    float step_down_above;   // minus steps while the value is above it
    std::string_view format;
};

// In the order of the parameter file and of the setup screen. The section index steps by 0.05
// in single precision, so its bounds sit inside the range to stop at 1.60 and 1.00.
inline constexpr std::array<SetupParameter, 4> setup_parameters = {{
    {&SetupParameters::efficiency, "Rendimento trasfo", "%", 80, 75, "65 / 95", 1, 95, 65, " ##"},
    {&SetupParameters::section_index, "Indice per calcolo sezione", "", 1.35f, 1.1f, "1.0/1.6",
     0.05f, 1.59f, 1.05f, "#.##"},
    {&SetupParameters::transfer_index, "Indice di trasferimento", "%", 4.5f, 5, " 2 / 9 ", 0.5f, 9,
     2, "#.#"},
    {&SetupParameters::fill_index, "Indice di ingombro", "%", 1.3f, std::nullopt, "1.1/1.5", 0.1f,
     1.5f, 1.1f, "#.##"},
}};

}  // namespace trasfo::design
