// What a core's shape gives.
#include "workshop/core_shape.h"

#include <cmath>

namespace trasfo::workshop {
namespace {

constexpr float um_per_mm = 1000.0f;
constexpr float mm2_per_cm2 = 100.0f;

float factor(int stacking) {
    return static_cast<float>(stacking) / 100.0f;
}

}  // namespace

CoreShape shape_of(const Lamination& lamination) {
    return {2 * lamination.module_um, lamination.module_um, 3 * lamination.module_um};
}

CoreShape shape_of(const MeasuredCore& core) {
    return {core.tongue_um, core.window_width_um, core.window_height_um};
}

CoreShape shape_of(const CoreChoice& core) {
    return on_measured(core) ? shape_of(core.measured) : shape_of(lamination_at(core.lamination));
}

int stack_for_section(float net_section_cm2, const CoreShape& shape, int stacking) {
    const float tongue_mm = static_cast<float>(shape.tongue_um) / um_per_mm;
    const float stack = std::ceil(net_section_cm2 / factor(stacking) * mm2_per_cm2 / tongue_mm);
    if (std::isnan(stack) || stack < 1) {
        return 0;
    }
    return stack > static_cast<float>(longest_stack_mm) ? beyond_longest_stack_mm
                                                        : static_cast<int>(stack);
}

float net_section_cm2(const CoreShape& shape, float stack_mm, int stacking) {
    return static_cast<float>(shape.tongue_um) / um_per_mm * stack_mm * factor(stacking) /
           mm2_per_cm2;
}

float iron_grams(const CoreShape& shape, float stack_mm, int stacking, float density) {
    const double area_cm2 = static_cast<double>(ei_area_um2(shape.tongue_um, shape.window_width_um,
                                                            shape.window_height_um)) /
                            1e8;
    return static_cast<float>(area_cm2 * stack_mm / 10.0 * factor(stacking) * density);
}

}  // namespace trasfo::workshop
