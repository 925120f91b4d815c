// The workshop: from the figures of a design to a real core, the windings layer by layer in its
// window, the wire to buy and a winding sheet. The turns, wires and currents are always the
// calculation's; the chosen core decides the fit, the lengths, weights, resistances and losses.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "calc/calc.h"
#include "console/console.h"
#include "design/design.h"

namespace trasfo::workshop {

using Design = design::Design;
using Results = calc::Results;
using SetupParameters = design::SetupParameters;

// ---------------------------------------------------------------------------------------------
// Data

// A scrapless EI lamination of module x: overall width 6x, tongue 2x, window x wide and 3x high,
// E and I together 24 x squared.
struct Lamination {
    std::string_view name;  // "EI 75"
    int module_um;          // x, in micrometres
};
std::span<const Lamination> laminations();  // smallest first
// One of laminations(); a debug build stops on an index outside them.
const Lamination& lamination_at(int index);

// The lamination thicknesses offered, in micrometres; the middle one at first.
inline constexpr std::array<int, 3> thicknesses_um = {350, 500, 650};
inline constexpr int first_thickness = 1;
// The stacking factor, in hundredths.
inline constexpr int lowest_stacking = 85, highest_stacking = 97, first_stacking = 92;
inline constexpr int longest_stack_mm = 400;

// The specific iron loss of ordinary silicon-iron laminations at 50 Hz, W/kg, at a flux density
// in gauss.
float specific_iron_loss(float gauss);

// ---------------------------------------------------------------------------------------------
// The workshop's settings: the chosen core, kept until Home or the end of the program.

struct CoreChoice {
    int lamination = 0;               // index into laminations()
    int stack_mm = 0;                 // 0 while the design gives no section to stack
    int thickness = first_thickness;  // index into thicknesses_um
    int stacking = first_stacking;    // hundredths
    friend bool operator==(const CoreChoice&, const CoreChoice&) = default;
};

struct Settings {
    CoreChoice core;
    bool chosen_by_hand = false;  // false: the automatic pick runs on opening
};

// ---------------------------------------------------------------------------------------------
// The figures

enum class Verdict { fits, does_not_fit, unknown };

// The windings in winding order: the primary next to the core, then 4, 5, 1, 2, 3.
inline constexpr int max_windings = 6;
inline constexpr std::array<int, max_windings> winding_order = {0, 4, 5, 1, 2, 3};

struct Winding {
    int secondary = 0;      // 0 for the primary, else 1 ... 5
    float voltage = 0;      // asked for, V
    float current = 0;      // A (the form's primary current for the primary)
    bool has_wire = false;  // a voltage without a current has no wire, no layers, no figures
    float turns = 0;        // whole turns; NaN when the design gives none
    float bare = 0;         // mm
    float enamelled = 0;    // mm
    int turns_per_layer = 0;
    int layers = 0;
    int build_um = 0;  // layers, interlayer paper and the insulation after it
    float mean_turn_mm = 0;
    float length_m = 0;         // without leads
    float length_to_buy_m = 0;  // with 5 % for leads
    float copper_g = 0;
    float resistance_cold = 0;  // ohm at 20 degrees C
    float resistance_warm = 0;  // ohm at 70 degrees C
    float drop_v = 0;
    float copper_loss_w = 0;
    float no_load_v = 0;  // secondaries only
    float full_load_v = 0;
    float regulation_percent = 0;  // full load against the voltage asked for
    bool in_fit() const { return has_wire && layers > 0; }
};

// One size of wire: the metres to buy, with leads, and the copper they weigh without them, as
// every figure after the length.
struct WireToBuy {
    float bare = 0;  // mm
    float metres = 0;
    float grams = 0;
};

struct CoreFigures {
    const Lamination* lamination = nullptr;
    int stack_mm = 0;
    int thickness_um = 0;
    float stacking_factor = 0;
    float tongue_mm = 0;
    float window_width_mm = 0;
    float window_height_mm = 0;
    float gross_section_cm2 = 0;  // the design's net section over the stacking factor
    int needed_stack_mm = 0;      // that section on this tongue; 0 when there is none
    float net_section_cm2 = 0;    // of the chosen core
    int lamination_count = 0;     // E and I pairs
    float iron_g = 0;
    float iron_loss_w = 0;
};

struct Figures {
    CoreFigures core;
    std::array<Winding, max_windings> windings{};
    int winding_count = 0;
    int total_build_um = 0;
    int usable_width_um = 0;
    float fill_percent = 0;  // the build with the allowance, of the usable width
    Verdict verdict = Verdict::unknown;
    std::array<WireToBuy, max_windings> wire{};
    int wire_count = 0;
    float copper_loss_w = 0;
    float iron_loss_w = 0;

    std::span<const Winding> listed() const {
        return std::span(windings).first(static_cast<std::size_t>(winding_count));
    }
};

// The smallest stack that carries the design's section on a lamination, in whole mm; 0 when the
// design gives no section.
int needed_stack_mm(const Results& results, const Lamination& lamination, int stacking);

// Everything the workshop shows for a core.
Figures workshop_figures(const Design& design, const Results& results, const CoreChoice& core);

// The automatic pick: the smallest lamination whose stack is at most twice its tongue and whose
// windings fit, equality counting as a fit; the largest when none does. Keeps the thickness and
// stacking factor.
CoreChoice automatic_pick(const Design& design, const Results& results, const CoreChoice& core);

// The build times the allowance, against the usable width, in whole micrometres.
Verdict fit_verdict(int total_build_um, int usable_width_um);

// Enter: the extra watts that make the program's section reach the core's.
enum class ExtraWattsOutcome { set, core_too_small, no_section };
struct ExtraWatts {
    ExtraWattsOutcome outcome = ExtraWattsOutcome::no_section;
    float watts = 0;
};
ExtraWatts extra_watts_for_core(const Design& design, const SetupParameters& active,
                                const CoreChoice& core);

// ---------------------------------------------------------------------------------------------
// The window's picture

// What stands at a step of the window's width, counted from the tongue.
struct Band {
    enum Kind { wall, winding, allowance, free } kind = free;
    int secondary = 0;  // of a winding: 0 for the primary
    friend bool operator==(Band, Band) = default;
};
// The band at the middle of step `step` of `steps` across the window.
Band band_at(const Figures& figures, int step, int steps);
// Each winding's colour, in the picture and on its name in the table.
int winding_colour(int secondary);

// The window's cross-section to scale in block characters, from row `top`, column `left`:
// `rows` rows of `columns` cells, two steps a cell.
void draw_window_picture(console::Console& console, const Figures& figures, int top, int left,
                         int rows, int columns);

// ---------------------------------------------------------------------------------------------
// The screen, its keys and the winding sheet

// A clock for the sheet's date: the system's, or the tests' own.
using Clock = std::chrono::system_clock::time_point (*)();

// The line that says what the last key did.
struct Message {
    enum Kind { none, watts_set, core_too_small, no_section, sheet_written } kind = none;
    float watts = 0;
    std::string file_name;  // code page 437
};

// The whole workshop screen.
void draw_workshop(console::Console& console, const Design& design, const Results& results,
                   const Settings& settings, const Figures& figures, const Message& message);

// What the workshop works on: the design (Enter changes its extra watts), the active setup
// parameters, its own settings and the clock.
struct Workbench {
    console::Console& console;
    Design& design;
    const SetupParameters& active;
    Settings& settings;
    Clock clock;
};

// F2: the workshop screen until F2 or Esc (or the end of the input), then the main form drawn
// anew with the design name. The automatic pick runs on opening unless a core was chosen by hand.
void run_workshop(Workbench& bench);

// The winding sheet: UTF-8 text with LF line ends, at most 80 columns a line. The name is the
// one the user gave (code page 437).
std::string winding_sheet(const Design& design, const Results& results, const Figures& figures,
                          std::string_view name, std::chrono::system_clock::time_point date);
// The sheet's file name for a name: NAME-avvolgimenti.txt.
inline constexpr std::string_view sheet_ending = "-avvolgimenti.txt";
std::string sheet_file_name(std::string_view name);

}  // namespace trasfo::workshop
