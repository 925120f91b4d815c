// The shape of a core's plates, from the table of scrapless sizes or measured at the bench, and
// what follows from it alone: the section of a stack, the stack a section needs, the iron.
#pragma once

#include "workshop/measured_core.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {

struct CoreShape {
    int tongue_um = 0;
    int window_width_um = 0;
    int window_height_um = 0;
    friend bool operator==(const CoreShape&, const CoreShape&) = default;
};

// A scrapless size: tongue 2x, window x by 3x.
CoreShape shape_of(const Lamination& lamination);
CoreShape shape_of(const MeasuredCore& core);
// The chosen core's: a table size's or the measured core's.
CoreShape shape_of(const CoreChoice& core);

// The smallest whole-mm stack whose net section carries a net section in cmq on this tongue;
// longest_stack_mm + 1 when even the longest stack does not, 0 when there is no section.
int stack_for_section(float net_section_cm2, const CoreShape& shape, int stacking);

// The net section of a stack in mm, in cmq.
float net_section_cm2(const CoreShape& shape, float stack_mm, int stacking);

// The iron of the E and I plates of a stack, in grams, at a density in g/cm3.
float iron_grams(const CoreShape& shape, float stack_mm, int stacking, float density);

}  // namespace trasfo::workshop
