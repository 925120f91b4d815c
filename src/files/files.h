// The design files (save, load, "ultimo.dat") and the text report.
#pragma once

#include "app/state.h"

namespace trasfo::files {

// M: asks for a name, writes the design file and "ultimo.dat", draws the form anew.
void save_design(app::Application& app);
// L: asks for a name and reads the design back; the caller goes on with a first pass.
void load_design(app::Application& app);
// F: asks for a name, draws the form anew, writes the report and sounds the completion tone.
void write_report(app::Application& app);

}  // namespace trasfo::files
