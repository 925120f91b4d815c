// Loading a design file (L) made of arbitrary bytes. A load that fails changes nothing and shows
// its message; a load that succeeds takes the file's first eighteen numbers, all finite. Either
// way the design then shows and calculates on the form, and saves and loads back as the plain
// number texts of its values.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/app.h"
#include "console/headless_terminal.h"
#include "files/files.h"
#include "fuzz_support.h"

namespace {

using trasfo::fuzz::check;
namespace key = trasfo::console::key;
namespace app = trasfo::app;
namespace design = trasfo::design;
namespace console = trasfo::console;

constexpr std::size_t numbers_in_file = design::field_count + 1;  // the values, the extra watts
using FileNumbers = std::array<float, numbers_in_file>;

// The file's first eighteen numbers as read_number gives them; nothing when it has fewer.
std::optional<FileNumbers> numbers_in(console::Console& console, std::string_view name) {
    console::FileReader file = console.open_text_file(name);
    if (!file.ok()) {
        return std::nullopt;
    }
    FileNumbers numbers{};
    for (float& number : numbers) {
        const console::NumberRead read = file.read_number();
        if (!read.ok()) {
            return std::nullopt;
        }
        number = read.value;
    }
    return numbers;
}

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool same_design(const design::Design& a, const design::Design& b) {
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        if (!same_bits(a.values[i], b.values[i])) {
            return false;
        }
    }
    return same_bits(a.extra_watts, b.extra_watts) && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using trasfo::fuzz::ScratchDirectory;
    ScratchDirectory::clear();
    ScratchDirectory::write("fuzz.dat", data, size);

    auto owned_terminal = std::make_unique<console::HeadlessTerminal>();
    console::HeadlessTerminal& terminal = *owned_terminal;
    console::Console console(std::move(owned_terminal), ScratchDirectory::path());
    app::Application app(console);
    app.setup_copy = app.active_copy = {80, 1.35f, 4.5f, 1.3f};
    design::set_default_design(app.design);
    app.design.extra_watts = 0.5f;
    app.design.name = "ULTIMO";
    const design::Design before = app.design;
    const std::optional<FileNumbers> expected = numbers_in(console, "fuzz.dat");

    terminal.type_text("fuzz\r ");  // the name, then the key that a failure message waits for
    trasfo::files::load_design(app.console, app.design);
    if (!expected) {
        check(same_design(app.design, before), "a failed load changes nothing");
        check(terminal.script.empty(), "a failed load shows its message and waits for a key");
    } else {
        for (std::size_t i = 0; i < design::field_count; ++i) {
            check(same_bits(app.design.values[i], (*expected)[i]), "a load takes the values");
        }
        check(same_bits(app.design.extra_watts, expected->back()), "a load takes the extra watts");
        check(app.design.name == "fuzz", "a load names the design after its file");
        check(terminal.script.size() == 1, "a load that succeeds waits for no key");
        terminal.script.clear();
    }
    for (float value : app.design.values) {
        check(std::isfinite(value), "a loaded value is finite");
    }
    check(std::isfinite(app.design.extra_watts), "loaded extra watts are finite");

    // The form with this design: drawn, calculated, waiting for a key that changes nothing.
    terminal.type_text("x");
    check(app::first_pass(app) == app::Then::later_pass, "a first pass over the loaded design");

    // The workshop (--officina) on this design: its automatic pick on opening, the tap sets, the
    // centre-tapped HT, the heater, the screen and the turns for the load, whatever the design
    // allows, another steel, then Enter on a core chosen by hand, Enter again on another stack
    // and Canc, a measured core typed with N (a refused value, a comma, Enter alone) and Enter on
    // it, and back.
    app.workshop_enabled = true;
    const float watts_before = app.design.extra_watts;
    for (std::uint8_t k :
         {key::p, key::c, key::r, key::e, key::t, key::g, key::up, key::keypad_minus, key::enter,
          key::right, key::enter, key::del, key::p, key::n}) {
        terminal.press(k);
    }
    for (std::string_view answer : {"4", "28,5", "14", "", "35"}) {
        terminal.type_text(answer);
        terminal.press(key::enter);
    }
    for (std::uint8_t k : {key::enter, key::down, key::up, key::f2}) {
        terminal.press(k);
    }
    check(app::dispatch_key(app, key::f2) == app::Then::later_pass, "F2 opens the workshop");
    check(terminal.script.empty(), "the workshop takes its keys and leaves on F2");
    const trasfo::workshop::MeasuredCore& measured = app.workshop.core.measured;
    check(measured.tongue_um == 28'500 && measured.window_width_um == 14'000 &&
              measured.window_height_um > 0 && measured.stack_um == 35'000,
          "N takes the measured core, the refused value asked again");
    const float watts = app.design.extra_watts;
    check(watts == watts_before ||
              (std::isfinite(watts) && watts >= 0 && std::floor(watts * 2) == watts * 2),
          "Enter leaves the extra watts as they were or sets whole half watts");

    const design::Design shown = app.design;
    terminal.type_text("copia\r");
    trasfo::files::save_design(app.console, app.design);
    check(app.design.name == "copia" && terminal.script.empty(), "the design saves");
    app.design.values.fill(0);
    terminal.type_text("\r");
    trasfo::files::load_design(app.console, app.design);
    for (std::size_t i = 0; i < design::field_count; ++i) {
        const float written =
            console::number_from_text(console::plain_number_text(shown.values[i]));
        check(same_bits(app.design.values[i], written), "a saved value loads back as written");
    }
    return 0;
}
