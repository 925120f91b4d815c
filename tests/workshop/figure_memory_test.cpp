// The figures kept from key to key are those worked out anew: whatever input a key changes, the
// memory works out again what it reaches, and going back gives back what was shown before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc.h"
#include "console/headless_terminal.h"
#include "support/screen_picture.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using design::Design;

// Everything the workshop's figures are worked out from.
struct Inputs {
    Design design;
    design::SetupParameters active{80, 1.35f, 4.5f, 1.3f};
    float mains_hz = calc::italian_mains_hz;
    CoreChoice core;
    WindingChoice windings{.heater = heater_first};
};

Inputs radio_set_on_its_pick() {
    Inputs in;
    design::set_default_design(in.design);
    const calc::Results results = calc::calculate(in.design, in.active, in.mains_hz);
    in.core = automatic_pick(in.design, results, in.core, in.windings);
    return in;
}

calc::Results fresh_results(const Inputs& in) {
    return calc::calculate(in.design, in.active, in.mains_hz);
}

Figures fresh_figures(const Inputs& in) {
    return workshop_figures(in.design, fresh_results(in), in.core, in.windings);
}

// What a rewinder reads of the figures: the winding sheet, and the workshop's screen cell by
// cell, colours included.
struct Shown {
    std::string sheet;
    std::vector<console::Cell> cells;
    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shown(const Inputs& in, const Figures& figures) {
    Shown s;
    s.sheet = winding_sheet(in.design, fresh_results(in), figures, "prova",
                            std::chrono::system_clock::from_time_t(1798027200));
    Settings settings{.core = in.core, .chosen_by_hand = true, .windings = in.windings};
    console::Console console{std::make_unique<console::HeadlessTerminal>()};
    draw_workshop(console, in.design, settings, figures, Message{});
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            s.cells.push_back(console.screen().cell(row, column));
        }
    }
    return s;
}

bool same_bits(const calc::Results& a, const calc::Results& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Change {
    const char* what;
    std::function<void(Inputs&)> make;
    bool from_measured = false;  // made on the measured core rather than the table's size
};

// The radio set's EI 96 at 32 mm, typed in as a measured core.
void measure_the_table_size(Inputs& in) {
    in.core.lamination = measured_lamination();
    in.core.measured = {32'000, 16'000, 48'000, 32'000};
}

// One change to each input the figures read, each one that shows.
const std::vector<Change> changes = {
    {"the primary's voltage",
     [](Inputs& in) { in.design.value(design::primary_voltage_field) = 230; }},
    {"the flux density", [](Inputs& in) { in.design.value(design::flux_density_field) = 11000; }},
    {"a secondary's voltage", [](Inputs& in) { in.design.value(Design::voltage_field(2)) = 6; }},
    {"a secondary's current", [](Inputs& in) { in.design.value(Design::current_field(1)) = 1; }},
    {"a current density", [](Inputs& in) { in.design.value(Design::density_field(2)) = 3; }},
    {"a secondary in use",
     [](Inputs& in) {
         in.design.value(Design::voltage_field(3)) = 12.6f;
         in.design.value(Design::current_field(3)) = 0.3f;
     }},
    {"the extra watts", [](Inputs& in) { in.design.extra_watts = 10; }},
    {"the efficiency", [](Inputs& in) { in.active.efficiency = 90; }},
    {"the section index", [](Inputs& in) { in.active.section_index = 1.2f; }},
    {"the transfer index", [](Inputs& in) { in.active.transfer_index = 6; }},
    {"the mains frequency", [](Inputs& in) { in.mains_hz = 60; }},
    {"the lamination", [](Inputs& in) { ++in.core.lamination; }},
    {"the stack", [](Inputs& in) { ++in.core.stack_mm; }},
    {"the thickness", [](Inputs& in) { in.core.thickness = 2; }},
    {"the stacking factor", [](Inputs& in) { in.core.stacking = 85; }},
    {"the steel", [](Inputs& in) { in.core.steel = 2; }},
    {"the measured core", measure_the_table_size},
    {"a measured core's dimension", [](Inputs& in) { in.core.measured.window_height_um = 47'000; },
     true},
    {"a measured core's stack", [](Inputs& in) { in.core.measured.stack_um = 40'000; }, true},
    {"the tap set", [](Inputs& in) { in.windings.tap_set = 1; }},
    {"the join", [](Inputs& in) { in.windings.joined_ht = true; }},
    {"the heater's winding", [](Inputs& in) { in.windings.heater = 2; }},
    {"the screen", [](Inputs& in) { in.windings.screen = true; }},
    {"the turns for the load", [](Inputs& in) { in.windings.turns_for_load = true; }},
};

// From the radio set on its pick to each change and back: each time the memory gives the
// results and figures of a fresh calculation; each change shows, so a memory that missed it
// would show what it showed before.
TEST(FigureMemory, EachInputThatChangesIsWorkedOutAgain) {
    const Inputs base = radio_set_on_its_pick();
    Inputs measured = base;
    measure_the_table_size(measured);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const Inputs& before = change.from_measured ? measured : base;
        Inputs after = before;
        change.make(after);
        ASSERT_NE(shown(after, fresh_figures(after)), shown(before, fresh_figures(before)));

        FigureMemory memory;
        for (const Inputs* in : {&before, static_cast<const Inputs*>(&after), &before}) {
            EXPECT_TRUE(same_bits(memory.results(in->design, in->active, in->mains_hz),
                                  fresh_results(*in)));
            const Figures& kept =
                memory.figures(in->design, in->active, in->mains_hz, in->core, in->windings);
            EXPECT_EQ(shown(*in, kept), shown(*in, fresh_figures(*in)));
        }
    }
}

// The pick through the memory is the pick worked out anew, and so are the figures kept from it,
// whether a size fits, none does, or none keeps its stack within twice its tongue; a different
// core asked for afterwards is worked out again.
TEST(FigureMemory, ThePickAndItsFiguresAreThoseWorkedOutAnew) {
    const auto only_high_voltage = [](float volts, float amperes) {
        return [=](Inputs& in) {
            for (int k = 1; k <= 5; ++k) {
                in.design.value(Design::voltage_field(k)) = k == 4 ? volts : 0;
                in.design.value(Design::current_field(k)) = k == 4 ? amperes : 0;
            }
        };
    };
    const std::vector<Change> designs = {
        {"the radio set", [](Inputs&) {}},
        {"a thick 200 V winding",
         [](Inputs& in) {
             in.design.value(Design::voltage_field(2)) = 200;
             in.design.value(Design::current_field(2)) = 9.99f;
         }},
        {"5 kW", only_high_voltage(500, 10)},
        {"joined, screened, turns for the load",
         [](Inputs& in) {
             in.windings = {.joined_ht = true, .screen = true, .turns_for_load = true};
         }},
    };
    for (const Change& d : designs) {
        SCOPED_TRACE(d.what);
        Inputs in = radio_set_on_its_pick();
        d.make(in);
        FigureMemory memory;
        const CoreChoice pick =
            memory.automatic_pick(in.design, in.active, in.mains_hz, in.core, in.windings);
        EXPECT_EQ(pick, automatic_pick(in.design, fresh_results(in), in.core, in.windings));
        in.core = pick;
        EXPECT_EQ(
            shown(in, memory.figures(in.design, in.active, in.mains_hz, in.core, in.windings)),
            shown(in, fresh_figures(in)));
        in.core.lamination = 0;
        EXPECT_EQ(
            shown(in, memory.figures(in.design, in.active, in.mains_hz, in.core, in.windings)),
            shown(in, fresh_figures(in)));

        // What a key reads, picked or on the core asked for, from a memory that worked out
        // another core before.
        for (const bool picked : {true, false}) {
            SCOPED_TRACE(picked ? "picked" : "as asked");
            CoreChoice core = in.core;
            const auto [results, figures] =
                memory.for_a_key(in.design, in.active, in.mains_hz, core, picked, in.windings);
            EXPECT_EQ(core, picked
                                ? automatic_pick(in.design, fresh_results(in), in.core, in.windings)
                                : in.core);
            EXPECT_TRUE(same_bits(results, fresh_results(in)));
            Inputs on_core = in;
            on_core.core = core;
            EXPECT_EQ(shown(on_core, figures), shown(on_core, fresh_figures(on_core)));
        }
    }
}

// The entries of `kept` from `count` on hold what those of `fresh` hold, byte for byte.
template <typename Entry, std::size_t size>
void expect_same_beyond(const std::array<Entry, size>& kept, const std::array<Entry, size>& fresh,
                        int count) {
    for (auto i = static_cast<std::size_t>(count); i < size; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&kept[i], &fresh[i], sizeof(Entry)), 0);
    }
}

// A build that lists fewer windings and wires than the one before leaves those beyond its own
// as fresh figures hold them, byte for byte, and so does one that lists more again.
TEST(FigureMemory, WindingsAndWiresNoLongerListedAreAsInFreshFigures) {
    const Inputs fewer = radio_set_on_its_pick();
    Inputs more = fewer;
    more.design.value(Design::voltage_field(3)) = 12.6f;
    more.design.value(Design::current_field(3)) = 0.3f;
    more.windings.tap_set = 1;
    ASSERT_GT(fresh_figures(more).winding_count, fresh_figures(fewer).winding_count);
    ASSERT_GT(fresh_figures(more).wire_count, fresh_figures(fewer).wire_count);

    FigureMemory memory;
    const Inputs& more_windings = more;
    for (const Inputs* in : {&more_windings, &fewer, &more_windings, &fewer}) {
        const Figures& kept =
            memory.figures(in->design, in->active, in->mains_hz, in->core, in->windings);
        const Figures fresh = fresh_figures(*in);
        ASSERT_EQ(kept.winding_count, fresh.winding_count);
        ASSERT_EQ(kept.wire_count, fresh.wire_count);
        expect_same_beyond(kept.windings, fresh.windings, kept.winding_count);
        expect_same_beyond(kept.wire, fresh.wire, kept.wire_count);
        EXPECT_EQ(shown(*in, kept), shown(*in, fresh));
    }
}

}  // namespace
}  // namespace trasfo::workshop
