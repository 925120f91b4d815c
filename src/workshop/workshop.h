// The workshop: from the figures of a design to a real core, the windings layer by layer in its
// window, the wire to buy and a winding sheet. The turns, wires and currents are always the
// calculation's; the chosen core decides the fit, the lengths, weights, resistances and losses.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "calc/calc.h"
#include "console/console.h"
#include "design/design.h"
#include "workshop/measured_core.h"
#include "workshop/steel.h"
#include "workshop/verdict.h"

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
inline constexpr int beyond_longest_stack_mm = longest_stack_mm + 1;

// The bobbin, the insulation, the layers as a hand winder lays them and the allowance for the
// bulge of hand winding: the build of every winding and the verdict come from these alone.
inline constexpr int bobbin_wall_um = 1000;
inline constexpr int allowance_percent = 115;  // the build times 1.15 must fit the usable width
inline constexpr float allowance_factor = static_cast<float>(allowance_percent) / 100.0f;

// The wire to buy: 5 % more than the windings' length, for the leads.
inline constexpr int lead_allowance_percent = 5;
inline constexpr float lead_allowance = 1.0f + static_cast<float>(lead_allowance_percent) / 100.0f;

// The paper between the layers of a winding, by its enamelled diameter: below 0.25 mm 0.03 mm,
// and so on; from 1.0 mm up 0.12 mm.
struct InterlayerPaper {
    int below_um;  // enamelled diameter
    int paper_um;
};
inline constexpr std::array<InterlayerPaper, 4> interlayer_papers = {{
    {250, 30},
    {500, 50},
    {1000, 80},
    {std::numeric_limits<int>::max(), 120},
}};
int interlayer_paper_um(int enamelled_um);

// The insulation between windings, in layers of one sheet: reinforced after the primary and on
// both sides of a directly heated rectifier's heater, which sits at the full HT potential;
// ordinary between any other two and as the outer wrap.
inline constexpr int insulation_sheet_um = 100;
inline constexpr int reinforced_sheets = 3;
inline constexpr int ordinary_sheets = 2;
// The electrostatic screen after the primary's insulation: one turn of copper foil whose ends
// overlap over a sheet between them, then one sheet before the next winding. The build counts
// the overlap, foil, sheet and foil, where the screen is thickest.
inline constexpr int screen_foil_um = 50;
inline constexpr int screen_sheets_after = 1;
inline constexpr int screen_build_um =
    2 * screen_foil_um + insulation_sheet_um + screen_sheets_after * insulation_sheet_um;

// Fine wire leaves a free margin at each end of every layer; a hand-wound layer holds 95 % of
// the turns that would fill it.
inline constexpr int end_margin_below_um = 300;  // enamelled diameter
inline constexpr int end_margin_um = 2000;
inline constexpr int lay_factor_percent = 95;

// The windings a set's transformer can have, each by its role: the primary, or the sections of
// a tapped primary; the form's five secondaries; AT 4 and AT 5 joined into one centre-tapped HT
// winding.
enum class Role : std::uint8_t { primary, bt1, bt2, bt3, at4, at5, primary_section, joined_ht };

// How a role is named and drawn: on the screen, on the sheet, in the picture.
struct RoleLook {
    std::string_view short_name;  // "Prim", "AT 4"
    std::string_view long_name;   // "primario"
    char mark;                    // its letter in the sheet's picture
    int colour;  // in the picture and on its name; it can stand behind a half block
};
const RoleLook& look_of(Role role) noexcept;
inline bool is_primary(Role role) {
    return role == Role::primary || role == Role::primary_section;
}
// The form's secondary a role winds, 1 to 5; 0 for the primary.
int secondary_of(Role role);

// The wire gauge whose bare diameter is nearest a metric wire's, ties to the thicker: AWG as ASTM
// B258, SWG as BS 3737. Marked when it is thinner than the metric wire.
struct Gauge {
    int number;
    float mm;
};
struct NearestGauge {
    int number = 0;
    bool thinner = false;
    friend bool operator==(NearestGauge, NearestGauge) = default;
};
NearestGauge nearest_awg(float bare_mm);
NearestGauge nearest_swg(float bare_mm);

// The tap sets of a universal primary, in the order P offers them.
inline constexpr int most_taps = 5;
struct TapSet {
    std::array<int, most_taps> volts;  // lowest first
    int count;
    std::span<const int> taps() const {
        return std::span(volts).first(static_cast<std::size_t>(count));
    }
};
std::span<const TapSet> tap_sets();
// "110-125-140-160-220"
std::string tap_set_text(const TapSet& set);
// The place of a voltage among the taps; -1 when none is at that voltage.
int tap_at(const TapSet& set, float volts);

// ---------------------------------------------------------------------------------------------
// The workshop's settings: the chosen core, kept until Home or the end of the program, and how
// the windings are made, kept until the end of the program.

// The core measured at the bench stands after the table's sizes, under this name.
inline constexpr std::string_view measured_core_name = "su misura";

struct CoreChoice {
    int lamination = 0;  // index into laminations(), or measured_lamination() for the measured
    int stack_mm = 0;    // 0 while the design gives no section to stack
    int thickness = first_thickness;  // index into thicknesses_um
    int stacking = first_stacking;    // hundredths
    int steel = first_steel_grade;    // index into steel_grades()
    MeasuredCore measured{};  // none while its tongue is 0; kept until the end of the program
    friend bool operator==(const CoreChoice&, const CoreChoice&) = default;
};

// The winding R gives to a directly heated rectifier's heater.
inline constexpr int heater_first = -1;  // the first BT winding in use of 4 or 5 V, if any
inline constexpr int no_heater = 0;      // else BT 1, 2 or 3

struct WindingChoice {
    int tap_set = 0;              // 0: a primary without taps; else 1 + its place in tap_sets()
    bool joined_ht = false;       // AT 4 and AT 5 wound as one winding with a centre tap
    int heater = no_heater;       // heater_first, no_heater or the BT winding's number
    bool screen = false;          // an electrostatic screen after the primary
    bool turns_for_load = false;  // T: each secondary's turns fitted to its voltage at load
    friend bool operator==(const WindingChoice&, const WindingChoice&) = default;
};

// The place of the measured core in the Up/Down list: after the largest size.
int measured_lamination();
inline bool has_measured(const MeasuredCore& core) {
    return core.tongue_um > 0;
}
inline bool on_measured(const CoreChoice& core) {
    return core.lamination == measured_lamination();
}

struct Settings {
    CoreChoice core;
    bool chosen_by_hand = false;  // false: the automatic pick runs on opening
    WindingChoice windings{.heater = heater_first};
};

// The BT winding the heater is on, 0 for none: heater_first resolved on the design.
int heater_winding(const Design& design, const WindingChoice& windings);
// Whether BT k is in use: a voltage and a current.
bool in_use(const Design& design, int secondary);

// Why AT 4 and AT 5 cannot be joined; none when they can.
enum class JoinRefusal {
    none,
    not_both_in_use,
    voltages_differ,
    currents_differ,
    densities_differ
};
JoinRefusal join_refusal(const Design& design);

// ---------------------------------------------------------------------------------------------
// The figures

enum class Verdict { fits, does_not_fit, unknown };

// The turns in force: the calculation's, or fitted to the voltage at load, settled or not.
enum class LoadTurns { calculated, settled, unsettled };

// The windings in winding order: the primary (or its sections, from the core outwards) next to
// the core, then AT 4 and AT 5 (or AT 4+5), BT 1, 2 and 3.
inline constexpr std::array<Role, 6> winding_order = {Role::primary, Role::at4, Role::at5,
                                                      Role::bt1,     Role::bt2, Role::bt3};
inline constexpr int max_windings = most_taps + 5;

// One half of a centre-tapped winding: the inner from the start to the tap, the outer from the
// tap to the finish.
struct Half {
    float turns = 0;
    float length_m = 0;
    float copper_g = 0;
    float resistance_cold = 0;
    float resistance_warm = 0;
    float drop_v = 0;
    float copper_loss_w = 0;
    float no_load_v = 0;
    float full_load_v = 0;
    float regulation_percent = 0;
};

struct Winding {
    Role role = Role::primary;
    float voltage = 0;  // asked for, V; a section's is its tap's
    // A: for the primary the current that flows at full load, once its windings are figured; a
    // section's is the current it carries when the mains is across the tap at the form's
    // voltage, 0 above that tap.
    float current = 0;
    float rated_current = 0;     // a section's wire is for this: the watts consumed over its tap
    bool has_wire = false;       // a voltage without a current has no wire, no layers, no figures
    float turns = 0;             // whole turns in force; NaN when the design gives none
    float calculated_turns = 0;  // the calculation's whole turns
    float bare = 0;              // mm
    float enamelled = 0;         // mm
    int enamelled_um = 0;        // in whole micrometres, as builds are summed; 0 when unknown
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
    // A section's tap: its turns and its resistances from the start of the primary.
    float tap_turns = 0;
    float tap_resistance_cold = 0;
    float tap_resistance_warm = 0;
    int paper_um = 0;     // between its layers
    int margin_um = 0;    // free at each end of every layer
    int after_um = 0;     // the insulation over its last layer, or a section's paper
    int screen_um = 0;    // the screen after it: the primary's
    bool heater = false;  // a directly heated rectifier's
    int last_layer_turns = 0;
    std::array<Half, 2> halves{};  // of AT 4+5
    bool in_fit() const { return has_wire && layers > 0; }
};

// One size of wire to buy: the metres and the grams, both with 5 % more for the leads.
struct WireToBuy {
    float bare = 0;  // mm
    float metres = 0;
    float grams = 0;
};

struct CoreFigures {
    std::string_view name;    // "EI 75", or measured_core_name
    MeasuredCore measured{};  // as typed in, when the chosen core is the measured one
    int tongue_um = 0;
    int window_width_um = 0;
    int window_height_um = 0;
    int stack_mm = 0;
    int thickness_um = 0;
    float stacking_factor = 0;
    float tongue_mm = 0;
    float window_width_mm = 0;
    float window_height_mm = 0;
    float gross_section_cm2 = 0;  // the design's net section over the stacking factor
    // That section on this tongue; 0 when there is none, beyond_longest_stack_mm beyond 400 mm.
    int needed_stack_mm = 0;
    bool stack_over_twice_tongue = false;  // the needed stack, against the pick's rule
    float net_section_cm2 = 0;             // of the chosen core
    int lamination_count = 0;              // E and I pairs
    float iron_g = 0;
    const SteelGrade* steel = nullptr;
    // The flux density the form's turns give in this core, and whether it is smaller than the
    // design: its flux density more than 2 % above the form's.
    float in_hand_gauss = 0;
    bool core_smaller = false;
    float mains_hz = 0;
    float specific_loss = 0;  // W/kg at that flux density, thickness and mains frequency
    float iron_loss_w = 0;
};

// The figures but the lists of the windings and of the wire to buy. A build makes these anew as
// a whole, and writes each winding and each wire it lists whole, so that only those a build
// before it listed beyond its own have to be cleared, rather than all of them.
struct FigureTotals {
    CoreFigures core;
    int winding_count = 0;
    int total_build_um = 0;
    int usable_width_um = 0;
    float fill_percent = 0;  // the build with the allowance, of the usable width
    Verdict verdict = Verdict::unknown;
    FitReading fit;  // the verdict in its band and figures, as shown
    int wire_count = 0;
    float copper_loss_w = 0;
    float iron_loss_w = 0;
    // The mains across the tap at the form's voltage: the primary's turns there and its drop.
    LoadTurns load_turns = LoadTurns::calculated;
    float primary_voltage = 0;
    float primary_turns = 0;
    float primary_drop_v = 0;
};

struct Figures : FigureTotals {
    std::array<Winding, max_windings> windings{};
    std::array<WireToBuy, max_windings> wire{};

    std::span<const Winding> listed() const {
        return std::span(windings).first(static_cast<std::size_t>(winding_count));
    }
};

// The smallest stack that carries the design's section on a lamination, in whole mm; 0 when the
// design gives no section, beyond_longest_stack_mm when no stack up to 400 mm does.
int needed_stack_mm(const Results& results, const Lamination& lamination, int stacking);

// Everything the workshop shows for a core and a way of making the windings. A tap set that does
// not hold the form's primary voltage, or a join that the design refuses, is left out. Worked
// out from nothing: the workshop goes through FigureMemory, and the tests hold it to this.
Figures workshop_figures(const Design& design, const Results& results, const CoreChoice& core,
                         const WindingChoice& windings = {});

// The automatic pick: the smallest lamination whose stack is at most twice its tongue and whose
// windings fit, equality counting as a fit; the largest when none does. Keeps the thickness and
// stacking factor. From nothing, as workshop_figures.
CoreChoice automatic_pick(const Design& design, const Results& results, const CoreChoice& core,
                          const WindingChoice& windings = {});

// The windings a design gives, in winding order and insulated, before they are laid in a core:
// what the figures of every core start from.
struct WindingPlan {
    std::array<Winding, max_windings> windings{};
    int count = 0;
};

// The workshop's figures kept from one key to the next, each stage worked out again only when
// what it reads changed: the calculation when the design's values or extra watts, the setup
// parameters or the mains frequency did; the windings' plan when the calculation or any choice
// of how the windings are made did (T too, which only the figures read); the figures when the
// plan or the core did, so that Right or Left only lays the plan in the new stack; the automatic
// pick when the plan did or the core is not the last pick. The calculation's inputs are compared
// as the bits of their floats (a zero's sign counts in it), and each stage reads nothing but its
// inputs: what the memory gives is what working everything out anew gives.
class FigureMemory {
  public:
    // calc::calculate(design, active, mains_hz).
    const Results& results(const Design& design, const SetupParameters& active, float mains_hz);
    // workshop_figures(design, results(design, active, mains_hz), core, windings).
    const Figures& figures(const Design& design, const SetupParameters& active, float mains_hz,
                           const CoreChoice& core, const WindingChoice& windings);
    // automatic_pick(design, results(design, active, mains_hz), core, windings).
    CoreChoice automatic_pick(const Design& design, const SetupParameters& active, float mains_hz,
                              const CoreChoice& core, const WindingChoice& windings);

    // What a key of the workshop reads and shows, the calculation's inputs compared once rather
    // than by each of the calls above: the results, and the figures of `core`, which becomes the
    // automatic pick from it first when `pick`.
    struct ForAKey {
        const Results& results;
        const Figures& figures;
    };
    ForAKey for_a_key(const Design& design, const SetupParameters& active, float mains_hz,
                      CoreChoice& core, bool pick, const WindingChoice& windings);

  private:
    // What the calculation reads, compared as the bits of its floats.
    struct CalculationInputs {
        std::array<float, design::field_count> values{};
        float extra_watts = 0;
        SetupParameters active{};
        float mains_hz = 0;
    };
    using CalculationBits =
        std::array<std::uint32_t, sizeof(CalculationInputs) / sizeof(std::uint32_t)>;
    static_assert(sizeof(CalculationInputs) == sizeof(CalculationBits) &&
                  sizeof(float) == sizeof(std::uint32_t));

    // The figures of a core, from the plan in force.
    const Figures& figures_in(const Design& design, const CoreChoice& core,
                              const WindingChoice& windings);
    void plan_for(const Design& design, const WindingChoice& windings);
    // The automatic pick from the results in force.
    CoreChoice pick_in(const Design& design, const CoreChoice& core, const WindingChoice& windings);

    CalculationBits calculated_for_{};
    Results results_{};
    std::uint64_t calculation_ = 0;  // counts the calculations; 0 before the first

    WindingPlan plan_{};
    WindingChoice planned_for_{};
    std::uint64_t plan_calculation_ = 0;  // the calculation it was planned from
    std::uint64_t plans_ = 0;             // counts the plans; 0 before the first

    Figures figures_{};
    CoreChoice figured_core_{};
    std::uint64_t figures_plan_ = 0;  // the plan they were laid from

    CoreChoice picked_{};
    std::uint64_t pick_plan_ = 0;  // the plan it was picked by; 0 before the first pick
};

// The build times the allowance, against the usable width, in whole micrometres.
Verdict fit_verdict(int total_build_um, int usable_width_um);

// Enter: the extra watts that make the program's section reach the core's.
enum class ExtraWattsOutcome { set, core_too_small, no_section };
struct ExtraWatts {
    ExtraWattsOutcome outcome = ExtraWattsOutcome::no_section;
    float watts = 0;
};
ExtraWatts extra_watts_for_core(const Design& design, const SetupParameters& active,
                                const CoreChoice& core, float mains_hz);

// ---------------------------------------------------------------------------------------------
// The window's picture

// What stands at a step of the window's width, counted from the tongue.
struct Band {
    enum Kind { wall, winding, insulation, screen, allowance, free } kind = free;
    Role role = Role::primary;  // of a winding
    friend bool operator==(Band, Band) = default;
};
// How a band is marked and coloured, in the picture, on the sheet and in their legends.
struct BandLook {
    char mark;
    int colour;  // a dark one, but for the allowance's grey
    std::string_view name;
};
BandLook look_of(Band band);
// The band at the middle of step `step` of `steps` across the window.
Band band_at(const Figures& figures, int step, int steps);

// The bands of the picture's columns as last drawn, so that a column is drawn again only when
// its bands changed, and what they were found from, so that the same inputs skip the walk.
struct PictureMemory {
    static constexpr int most_columns = 16;
    // All the bands of a picture of one size depend on: the window's width, the total build that
    // the allowance follows (-1 while the verdict is unknown: no allowance then) and the
    // windings in the fit, in order, by role and builds.
    struct Inputs {
        struct InFit {
            std::int32_t role, build_um, after_um, screen_um;
        };
        std::int32_t window_width_um = 0, total_build_um = 0, count = 0;
        std::array<InFit, max_windings> windings{};
    };
    std::array<Band, 2 * most_columns> bands{};
    Inputs inputs{};
    bool valid = false;  // the screen still shows them
};

// The window's cross-section to scale in block characters, from row `top`, column `left`:
// `rows` rows of `columns` cells, two steps a cell; the first row holds the marks of the inner
// steps, the second those of the outer. With a memory, only the columns whose bands changed.
void draw_window_picture(console::Console& console, const Figures& figures, int top, int left,
                         int rows, int columns, PictureMemory* shown = nullptr);
// A band's mark in one cell, as the picture shows it: on the band's colour where it can stand
// behind.
void draw_band_mark(console::Screen& screen, Band band, int row, int column);

// ---------------------------------------------------------------------------------------------
// The screen, its keys and the winding sheet

// A clock for the sheet's date: the system's, or the tests' own.
using Clock = std::chrono::system_clock::time_point (*)();

// The line that says what the last key did.
struct Message {
    enum Kind {
        none,
        watts_set,
        watts_back,
        core_too_small,
        no_section,
        sheet_written,
        no_tap_set,      // no set holds the primary's voltage
        taps_dropped,    // the set chosen no longer holds it
        join_refused,    // C, with the reason
        join_dropped,    // the halves no longer match
        heater_dropped,  // the heater's winding is no longer in use
        given_up,        // Esc on the sheet's empty prompt
    } kind = none;
    float watts = 0;
    float volts = 0;  // the primary's voltage
    JoinRefusal refusal = JoinRefusal::none;
    std::string file_name;  // code page 437
};

// What each row of the last drawing of the workshop wrote, piece by piece in the order drawn: a
// text or a figure at a column, in some colours. A drawing lays each row's pieces over those of
// the last drawing, in the same order, and writes a piece only where it differs from the one it
// replaces; that holds because the pieces of one drawing never share a cell and cover the same
// columns of their row every time.
class DrawnPieces {
  public:
    enum class Kind : std::uint8_t {
        text,
        text_field,
        figure,
        fresh_text,  // a text whose characters can change where it stands: always written
    };
    // Sixteen bytes without padding, so that two pieces are compared as their bytes.
    struct Piece {
        const void* source;   // the text, or the figure's format
        std::uint32_t value;  // a figure's bits, or the length of a text field's text
        std::uint8_t column;
        std::uint8_t width;
        std::uint8_t foreground;
        Kind kind;
        friend bool operator==(const Piece& first, const Piece& second) {
            return std::memcmp(&first, &second, sizeof(Piece)) == 0;
        }
    };
    static_assert(sizeof(Piece) == 16 && std::has_unique_object_representations_v<Piece>);
    // A piece holds one column at least: a row can hold no more.
    static constexpr std::size_t most_in_a_row = console::screen_columns;
    static constexpr std::size_t most_input_bytes = 40;

    // A row as the last drawing left it: its first `count` pieces, and the inputs it was drawn
    // from, if any.
    struct Row {
        std::array<Piece, most_in_a_row> pieces{};
        std::size_t count = 0;
        std::array<unsigned char, most_input_bytes> inputs{};
        bool has_inputs = false;
        bool inputs_differ = false;  // same_inputs just said so: the row is laid from them now
    };

    // A drawing begins; with `trusted` false, the screen is taken to show none of the pieces.
    void begin(bool trusted) {
        if (!trusted) {
            for (Row& row : rows_) {
                row.count = 0;
                row.has_inputs = false;
                row.inputs_differ = false;
            }
        }
    }
    // Whether a row drawn from `inputs` alone, and only through them, was last drawn from the
    // same inputs: then the screen shows it as it would be drawn, and it need not be laid. The
    // inputs are remembered for the next drawing; they are compared as their bytes.
    template <typename Inputs>
    bool same_inputs(int row, const Inputs& inputs) {
        static_assert(std::has_unique_object_representations_v<Inputs> &&
                      sizeof(Inputs) <= most_input_bytes);
        Row& kept = rows_[static_cast<std::size_t>(row - 1)];
        const bool same =
            kept.has_inputs && std::memcmp(kept.inputs.data(), &inputs, sizeof(Inputs)) == 0;
        std::memcpy(kept.inputs.data(), &inputs, sizeof(Inputs));
        kept.has_inputs = true;
        kept.inputs_differ = !same;
        return same;
    }
    // A row (1 to 25) about to be laid, its pieces over those kept, one by one. Unless it is
    // laid because its inputs differ, it is not drawn from them, and they are forgotten: a row
    // can hold what same_inputs skips in one drawing and other pieces in the next.
    Row& lay_row(int row) {
        Row& kept = rows_[static_cast<std::size_t>(row - 1)];
        kept.has_inputs = kept.inputs_differ;
        kept.inputs_differ = false;
        return kept;
    }

  private:
    std::array<Row, console::screen_rows> rows_{};
};

struct ScreenMemory;

// The workshop's screen as the workshop was left, so that going back to it puts back what it
// showed and draws again only what changed meanwhile; kept only when the screen was just as the
// workshop had drawn it.
struct KeptScreen {
    console::ScreenCells cells{};
    bool valid = false;

    void keep(const ScreenMemory& shown, const console::Screen& screen);
    // Puts the cells back on the screen, once; false when none are kept.
    bool put_back(console::Console& console);
};

// What the workshop screen shows, kept from one key to the next so that a key draws again only
// what changed: the frame once, then the pieces whose place, colours or value changed, and the
// picture's columns whose bands changed. When anything else has written on the screen since (a
// prompt, the form), the next drawing is whole.
struct ScreenMemory {
    DrawnPieces pieces;
    KeptScreen kept;
    PictureMemory picture;
    std::uint64_t changes_at_end = 0;
    bool drawn = false;

    // Whether the screen is just as the last drawing left it.
    bool shown_on(const console::Screen& screen) const {
        return drawn && screen.cell_changes() == changes_at_end;
    }
};

// The workshop screen, drawn again where it changed since the memory's drawing.
void draw_workshop(console::Console& console, ScreenMemory& shown, const Design& design,
                   const Settings& settings, const Figures& figures, const Message& message);
// The whole workshop screen.
void draw_workshop(console::Console& console, const Design& design, const Settings& settings,
                   const Figures& figures, const Message& message);

// Why a typed value was refused, on the outcome row in the warning colour, until the screen is
// drawn again.
void show_refusal(console::Console& console, std::string_view text);

// What the workshop works on: the design (Enter changes its extra watts), the active setup
// parameters, its own settings, the clock and the mains frequency.
struct Workbench {
    console::Console& console;
    ScreenMemory& shown;
    Design& design;
    const SetupParameters& active;
    Settings& settings;
    Clock clock;
    float mains_hz;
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
