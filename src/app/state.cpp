#include "app/state.h"

namespace trasfo::app {
namespace {

constexpr std::array<float, field_count> default_values = {
    220, 10000, 4, 0.7f, 2, 6.3f, 2.2f, 2, 0, 0, 2, 320, 0.035f, 3, 320, 0.035f, 3};

constexpr FieldTable fields = {{
    {3, 26, "#####"},  // primary voltage
    {5, 26, "#####"},  // flux density
    {7, 26, "###.#"},
    {8, 26, "##.###"},
    {9, 26, "#.#"},  // secondary 1
    {10, 26, "###.#"},
    {11, 26, "##.###"},
    {12, 26, "#.#"},  // secondary 2
    {13, 26, "###.#"},
    {14, 26, "##.###"},
    {15, 26, "#.#"},  // secondary 3
    {16, 26, "#####"},
    {17, 26, "##.###"},
    {18, 26, "#.#"},  // secondary 4
    {19, 26, "#####"},
    {20, 26, "##.###"},
    {21, 26, "#.#"},  // secondary 5
}};

}  // namespace

void set_default_design(Design& design) {
    design.values = default_values;
}

const FieldTable& field_table() {
    return fields;
}

}  // namespace trasfo::app
