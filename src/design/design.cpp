#include "design/design.h"

namespace trasfo::design {
namespace {

constexpr std::array<float, field_count> default_values = {
    220, 10000, 4, 0.7f, 2, 6.3f, 2.2f, 2, 0, 0, 2, 320, 0.035f, 3, 320, 0.035f, 3};

}  // namespace

void set_default_design(Design& design) {
    design.values = default_values;
}

}  // namespace trasfo::design
