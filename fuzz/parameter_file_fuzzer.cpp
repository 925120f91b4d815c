// Start-up with a "param.dat" of arbitrary bytes. The setup copy takes the file's first four
// numbers (zeros for those it lacks), the active copy the same with the default rule, the design
// is named only when all four were there, and the first frame is drawn. The setup screen then
// writes the four values back, and the next start-up reads them as their plain number texts.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/app.h"
#include "console/headless_terminal.h"
#include "fuzz_support.h"

namespace {

using trasfo::fuzz::check;
namespace app = trasfo::app;
namespace design = trasfo::design;
namespace console = trasfo::console;

struct ParameterRead {
    std::array<float, 4> values{};
    int count = 0;
};

// The file as read_number gives it: up to four numbers.
ParameterRead read_parameters(const std::filesystem::path& directory) {
    console::Console console(std::make_unique<console::HeadlessTerminal>(), directory);
    ParameterRead read;
    console::FileReader file = console.open_text_file("param.dat");
    if (!file.ok()) {
        return read;
    }
    for (float& value : read.values) {
        const console::NumberRead number = file.read_number();
        if (!number.ok()) {
            break;
        }
        value = number.value;
        ++read.count;
    }
    return read;
}

std::array<float, 4> values_of(const design::SetupParameters& p) {
    return {p.efficiency, p.section_index, p.transfer_index, p.fill_index};
}

bool same_bits(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) {
            return false;
        }
    }
    return true;
}

// Starts the program over the keys and runs it until they are used up.
design::SetupParameters run_program(const std::filesystem::path& directory, std::string_view keys,
                                    design::SetupParameters& active, std::string& design_name) {
    auto owned_terminal = std::make_unique<console::HeadlessTerminal>();
    console::HeadlessTerminal& terminal = *owned_terminal;
    terminal.type_text(keys);
    console::Console console(std::move(owned_terminal), directory);
    app::Application app(console);
    app::start_up(app);
    check(terminal.presents > 0, "the first frame is shown");
    design::Design default_design;
    design::set_default_design(default_design);
    check(app.design.values == default_design.values, "the design is the built-in one");
    active = app.active_copy;
    design_name = app.design.name;
    return app.setup_copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using trasfo::fuzz::ScratchDirectory;
    const std::filesystem::path& directory = ScratchDirectory::path();
    ScratchDirectory::clear();
    ScratchDirectory::write("param.dat", data, size);
    const ParameterRead file = read_parameters(directory);

    design::SetupParameters active;
    std::string name;
    const design::SetupParameters setup = run_program(directory, "", active, name);
    check(same_bits(values_of(setup), file.values), "the setup copy holds the file's numbers");
    for (float value : values_of(setup)) {
        check(std::isfinite(value), "a parameter read is finite");
    }
    const std::array<float, 4> with_defaults = {
        setup.efficiency == 0 ? 75.0f : setup.efficiency,
        setup.section_index == 0 ? 1.1f : setup.section_index,
        setup.transfer_index == 0 ? 5.0f : setup.transfer_index, setup.fill_index};
    check(same_bits(values_of(active), with_defaults), "the active copy follows the default rule");
    check(name == (file.count == 4 ? "ULTIMO" : ""), "the design is named after a complete file");

    // S and Enter: the setup screen writes param.dat; the next start-up reads it back.
    (void)run_program(directory, "s\r", active, name);
    const design::SetupParameters reread = run_program(directory, "", active, name);
    std::array<float, 4> written{};
    for (std::size_t i = 0; i < written.size(); ++i) {
        written[i] = console::number_from_text(console::plain_number_text(values_of(setup)[i]));
    }
    check(same_bits(values_of(reread), written), "written parameters read back as their text");
    check(name == "ULTIMO", "a written param.dat is complete");
    return 0;
}
