// The workshop's data: the windings' names and colours, the scrapless EI laminations and the
// wire gauges.
#include <array>
#include <cassert>
#include <cmath>

#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using namespace console::colour;

// By role, in the order of the enumeration. The colours are dark ones, so that a winding can
// stand behind a half block in the picture, and none is the labels' green, the figures' cyan,
// the free space's black or the insulation's grey. Four colours are left for six secondaries
// and the primary: the windings that usually lie side by side differ, and those that share a
// colour are told apart by their marks.
constexpr std::array<RoleLook, 8> role_looks = {{
    {"Prim", "primario", 'P', red},
    {"BT 1", "BT 1", '1', blue},
    {"BT 2", "BT 2", '2', brown},
    {"BT 3", "BT 3", '3', magenta},
    {"AT 4", "AT 4", '4', magenta},
    {"AT 5", "AT 5", '5', brown},
    {"P", "primario a prese", 'P', red},
    {"AT 4+5", "AT 4+5 a presa centrale", 'A', magenta},
}};

// The bands that are not windings, by kind, in the order of the enumeration; a winding's mark
// and colour are its role's.
constexpr std::array<BandLook, 6> band_looks = {{
    {'#', light_grey, "rocchetto"},
    {'?', black, ""},
    {'=', light_grey, "isolanti"},
    {'S', brown, "schermo"},
    {'.', dark_grey, "scorta"},
    {' ', black, ""},
}};

// The universal primaries of the sets, with the voltage selector's taps.
constexpr std::array<TapSet, 6> tap_set_table = {{
    {{110, 125, 140, 160, 220}, 5},
    {{110, 125, 160, 220}, 4},
    {{125, 160, 220}, 3},
    {{110, 220}, 2},
    {{115, 230}, 2},
    {{120, 240}, 2},
}};

// The form's secondary each role winds, by role in the order of the enumeration: 0 for the
// primary and its sections, and for AT 4+5, which winds two.
constexpr std::array<int, 8> secondary_by_role = {0, 1, 2, 3, 4, 5, 0, 0};
static_assert(secondary_by_role.size() == role_looks.size());

// The scrapless EI series as IEC 60740-1 (DIN 41302 before it) lists it, each size by its
// module x, the width of the window; the tongue is 2x. Two sizes of the series are inch sizes,
// named by their rounded overall width: EI 114 is 4 1/2 in wide with a tongue of 1 1/2 in
// (x = 19.05 mm), EI 133 is 5 1/4 in wide with a tongue of 1 3/4 in (x = 22.225 mm).
constexpr std::array<Lamination, 12> lamination_table = {{
    {"EI 48", 8000},
    {"EI 54", 9000},
    {"EI 60", 10000},
    {"EI 66", 11000},
    {"EI 75", 12500},
    {"EI 84", 14000},
    {"EI 96", 16000},
    {"EI 105", 17500},
    {"EI 114", 19050},
    {"EI 120", 20000},
    {"EI 133", 22225},
    {"EI 150", 25000},
}};

// The gauges a reader outside Italy buys wire by. AWG as ASTM B258 defines it: gauge n is
// 0.127 mm x 92^((36 - n) / 39), the diameters here worked out to 0.1 micrometre. SWG as BS 3737
// gives the Imperial Standard Wire Gauge, in ten-thousandths of an inch (times 0.00254 mm).
constexpr std::array<Gauge, 45> awg_table = {{
    {0, 8.2515f},  {1, 7.3481f},  {2, 6.5437f},  {3, 5.8273f},  {4, 5.1894f},  {5, 4.6213f},
    {6, 4.1154f},  {7, 3.6649f},  {8, 3.2636f},  {9, 2.9064f},  {10, 2.5882f}, {11, 2.3048f},
    {12, 2.0525f}, {13, 1.8278f}, {14, 1.6277f}, {15, 1.4495f}, {16, 1.2908f}, {17, 1.1495f},
    {18, 1.0237f}, {19, 0.9116f}, {20, 0.8118f}, {21, 0.7229f}, {22, 0.6438f}, {23, 0.5733f},
    {24, 0.5106f}, {25, 0.4547f}, {26, 0.4049f}, {27, 0.3606f}, {28, 0.3211f}, {29, 0.2859f},
    {30, 0.2546f}, {31, 0.2268f}, {32, 0.2019f}, {33, 0.1798f}, {34, 0.1601f}, {35, 0.1426f},
    {36, 0.1270f}, {37, 0.1131f}, {38, 0.1007f}, {39, 0.0897f}, {40, 0.0799f}, {41, 0.0711f},
    {42, 0.0633f}, {43, 0.0564f}, {44, 0.0502f},
}};
constexpr std::array<int, 51> swg_ten_thousandths_inch = {
    3240, 3000, 2760, 2520, 2320, 2120, 1920, 1760, 1600, 1440, 1280, 1160, 1040,
    920,  800,  720,  640,  560,  480,  400,  360,  320,  280,  240,  220,  200,
    180,  164,  148,  136,  124,  116,  108,  100,  92,   84,   76,   68,   60,
    52,   48,   44,   40,   36,   32,   28,   24,   20,   16,   12,   10,
};

constexpr std::array<Gauge, swg_ten_thousandths_inch.size()> swg_table = [] {
    std::array<Gauge, swg_ten_thousandths_inch.size()> table{};
    for (std::size_t n = 0; n < table.size(); ++n) {
        table[n] = {static_cast<int>(n),
                    static_cast<float>(swg_ten_thousandths_inch[n]) * 0.00254f};
    }
    return table;
}();

// The gauge whose diameter is nearest; between two as near to the tables' 0.1 micrometre, the
// thicker.
NearestGauge nearest_of(std::span<const Gauge> table, float bare_mm) {
    constexpr float as_near_mm = 0.0001f;
    const Gauge* best = &table.front();
    for (const Gauge& gauge : table) {
        const float distance = std::abs(gauge.mm - bare_mm);
        const float best_distance = std::abs(best->mm - bare_mm);
        const bool tie = std::abs(distance - best_distance) < as_near_mm;
        if ((!tie && distance < best_distance) || (tie && gauge.mm > best->mm)) {
            best = &gauge;
        }
    }
    return {best->number, best->mm < bare_mm};
}

}  // namespace

const RoleLook& look_of(Role role) noexcept {
    const auto index = static_cast<std::size_t>(role);
    assert(index < role_looks.size());
    return role_looks[index];
}

BandLook look_of(Band band) {
    if (band.kind == Band::winding) {
        const RoleLook& role = look_of(band.role);
        return {role.mark, role.colour, role.long_name};
    }
    const auto index = static_cast<std::size_t>(band.kind);
    assert(index < band_looks.size());
    return band_looks[index];
}

int secondary_of(Role role) {
    const auto index = static_cast<std::size_t>(role);
    assert(index < secondary_by_role.size());
    return secondary_by_role[index];
}

int interlayer_paper_um(int enamelled_um) {
    for (const InterlayerPaper& paper : interlayer_papers) {
        if (enamelled_um < paper.below_um) {
            return paper.paper_um;
        }
    }
    return interlayer_papers.back().paper_um;
}

NearestGauge nearest_awg(float bare_mm) {
    return nearest_of(awg_table, bare_mm);
}

NearestGauge nearest_swg(float bare_mm) {
    return nearest_of(swg_table, bare_mm);
}

std::span<const TapSet> tap_sets() {
    return tap_set_table;
}

std::string tap_set_text(const TapSet& set) {
    std::string text;
    for (int volts : set.taps()) {
        text += (text.empty() ? "" : "-") + std::to_string(volts);
    }
    return text;
}

int tap_at(const TapSet& set, float volts) {
    const auto taps = set.taps();
    for (std::size_t i = 0; i < taps.size(); ++i) {
        if (static_cast<float>(taps[i]) == volts) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::span<const Lamination> laminations() {
    return lamination_table;
}

int measured_lamination() {
    return static_cast<int>(lamination_table.size());
}

const Lamination& lamination_at(int index) {
    assert(index >= 0 && static_cast<std::size_t>(index) < lamination_table.size());
    return lamination_table[static_cast<std::size_t>(index)];
}

}  // namespace trasfo::workshop
