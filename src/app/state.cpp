#include "app/state.h"

namespace trasfo::app {
namespace {

constexpr std::array<float, field_count> default_values = {
    220, 10000, 4, 0.7f, 2, 6.3f, 2.2f, 2, 0, 0, 2, 320, 0.035f, 3, 320, 0.035f, 3};

// The primary voltage and the flux density, then voltage, current and current density of each
// secondary in turn.
// clang-format off
constexpr FieldTable fields = {{
    {3, 26, "#####"},  {5, 26, "#####"},
    {7, 26, "###.#"},  {8, 26, "##.###"},  {9, 26, "#.#"},
    {10, 26, "###.#"}, {11, 26, "##.###"}, {12, 26, "#.#"},
    {13, 26, "###.#"}, {14, 26, "##.###"}, {15, 26, "#.#"},
    {16, 26, "#####"}, {17, 26, "##.###"}, {18, 26, "#.#"},
    {19, 26, "#####"}, {20, 26, "##.###"}, {21, 26, "#.#"},
}};
// clang-format on

}  // namespace

void set_default_design(Design& design) {
    design.values = default_values;
}

const FieldTable& field_table() {
    return fields;
}

}  // namespace trasfo::app
