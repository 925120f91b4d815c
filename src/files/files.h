// The design files (save, load, "ultimo.dat") and the text report.
#pragma once

#include <string_view>

#include "calc/calc.h"
#include "console/console.h"
#include "design/design.h"
#include "form/form.h"

namespace trasfo::files {

// How a command ended: done, failed (a message has said why), or given up at its prompt.
enum class Outcome { done, failed, given_up };

// M: asks for a name, writes the design file and "ultimo.dat", draws the form anew; the design
// takes the name once both are written.
Outcome save_design(console::Console& console, design::Design& design,
                    form::PromptRules rules = form::PromptRules::classic);
// L: asks for a name and reads the design back; the caller goes on with a first pass.
Outcome load_design(console::Console& console, design::Design& design,
                    form::PromptRules rules = form::PromptRules::classic);
// The design file NAME.dat read back as L reads it, failure message included; the design takes
// the name once the file was read whole.
Outcome load_named_design(console::Console& console, design::Design& design, std::string_view name);
// F: asks for a name, draws the form anew, writes the report and sounds the completion tone.
Outcome write_report(console::Console& console, const design::Design& design,
                     const calc::Results& results,
                     form::PromptRules rules = form::PromptRules::classic);

}  // namespace trasfo::files
