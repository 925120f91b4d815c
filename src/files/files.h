// The design files (save, load, "ultimo.dat") and the text report.
#pragma once

#include <string_view>

#include "calc/calc.h"
#include "console/console.h"
#include "design/design.h"

namespace trasfo::files {

// M: asks for a name, writes the design file and "ultimo.dat", draws the form anew; the design
// takes the name once both are written.
void save_design(console::Console& console, design::Design& design);
// L: asks for a name and reads the design back; the caller goes on with a first pass.
void load_design(console::Console& console, design::Design& design);
// The design file NAME.dat read back as L reads it, failure message included; the design takes
// the name once the file was read whole.
void load_named_design(console::Console& console, design::Design& design, std::string_view name);
// F: asks for a name, draws the form anew, writes the report and sounds the completion tone.
void write_report(console::Console& console, const design::Design& design,
                  const calc::Results& results);

}  // namespace trasfo::files
