#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calc/calc.h"
#include "console/headless_terminal.h"
#include "support/screen_picture.h"
#include "workshop/workshop.h"

namespace trasfo::workshop {
namespace {

using namespace console::colour;

constexpr int picture_rows = 16, picture_columns = 11;

struct PictureCase {
    const char* what;
    WindingChoice windings;
    float bt3_volts;      // 0 leaves BT 3 out
    bool only_heaters;    // AT 4 and AT 5 out
    const char* reading;  // the two mark rows read step by step, from the tongue outwards
};

// The window drawn alone, then read as a terminal without colours shows it: the first row holds
// the marks of the cells' inner steps, the second those of the outer.
struct MonochromePicture {
    design::Design design;
    Figures figures;
    std::string reading;
    explicit MonochromePicture(const PictureCase& c) {
        design::set_default_design(design);
        design.value(design::Design::voltage_field(3)) = c.bt3_volts;
        design.value(design::Design::current_field(3)) = c.bt3_volts > 0 ? 0.3f : 0;
        for (int k : {4, 5}) {
            if (c.only_heaters) {
                design.value(design::Design::voltage_field(k)) = 0;
                design.value(design::Design::current_field(k)) = 0;
            }
        }
        const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
        const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
        const CoreChoice core = automatic_pick(design, results, CoreChoice{}, c.windings);
        figures = workshop_figures(design, results, core, c.windings);
        console::Console console{std::make_unique<console::HeadlessTerminal>()};
        draw_window_picture(console, figures, 1, 1, picture_rows, picture_columns);
        const std::string inner = testing::text_at(console.screen(), 1, 1, picture_columns);
        const std::string outer = testing::text_at(console.screen(), 2, 1, picture_columns);
        for (int column = 0; column < picture_columns; ++column) {
            reading += inner[static_cast<std::size_t>(column)];
            reading += outer[static_cast<std::size_t>(column)];
        }
    }
};

// What a band is to the eye: sections of one primary are one winding, and every sheet of
// insulation is insulation.
int band_identity(Band band) {
    if (band.kind != Band::winding) {
        return 100 + static_cast<int>(band.kind);
    }
    return is_primary(band.role) ? 0 : 1 + static_cast<int>(band.role);
}

const PictureCase picture_cases[] = {
    {"the built-in design", WindingChoice{}, 0, false, "#PPPPPPP=4455122...   "},
    {"five taps, AT 4+5 and the screen",
     WindingChoice{.tap_set = 1, .joined_ht = true, .screen = true}, 0, false,
     "#PPPPPPPPPPSAAA1=2... "},
    {"BT 3 beside BT 1 and BT 2, the screen thinner than a step", WindingChoice{.screen = true},
     12.6f, false, "#PPPPPPPP44=551223... "},
    {"a heater transformer with the screen", WindingChoice{.screen = true}, 12.6f, true,
     "##PPPPPP=1=222233..   "},
};

TEST(WorkshopPicture, EveryBandCarriesItsMarkWithoutColours) {
    for (const PictureCase& c : picture_cases) {
        SCOPED_TRACE(c.what);
        const MonochromePicture picture(c);
        EXPECT_EQ(picture.reading, c.reading);
        // Two steps read alike exactly when they hold the same band.
        const int steps = 2 * picture_columns;
        for (int s = 0; s < steps; ++s) {
            for (int t = 0; t < steps; ++t) {
                const Band a = band_at(picture.figures, s, steps);
                const Band b = band_at(picture.figures, t, steps);
                EXPECT_EQ(band_identity(a) == band_identity(b),
                          picture.reading[static_cast<std::size_t>(s)] ==
                              picture.reading[static_cast<std::size_t>(t)])
                    << "steps " << s << " and " << t;
            }
        }
        // Each winding in the window shows its own mark.
        for (const Winding& w : picture.figures.listed()) {
            if (w.in_fit() && w.build_um > picture.figures.core.window_width_um / steps) {
                EXPECT_NE(picture.reading.find(look_of(w.role).mark), std::string::npos)
                    << look_of(w.role).short_name;
            }
        }
    }
}

// The built-in design's figures, changed in one of the things the bands are found from.
struct PictureChange {
    const char* what;
    void (*change)(Figures&);
};

Winding& second_winding(Figures& f) {
    return f.windings[1];
}

const PictureChange picture_changes[] = {
    {"a winding's build", [](Figures& f) { second_winding(f).build_um += 1500; }},
    {"its insulation within the same build", [](Figures& f) { second_winding(f).after_um += 600; }},
    {"its screen within the same build", [](Figures& f) { second_winding(f).screen_um += 600; }},
    {"its role", [](Figures& f) { second_winding(f).role = Role::bt3; }},
    {"a winding out of the fit", [](Figures& f) { second_winding(f).layers = 0; }},
    {"the outermost winding out of the fit",
     [](Figures& f) { f.windings[static_cast<std::size_t>(f.winding_count - 1)].layers = 0; }},
    {"the total build the allowance follows", [](Figures& f) { f.total_build_um += 6000; }},
    {"the verdict unknown", [](Figures& f) { f.verdict = Verdict::unknown; }},
    {"the window's width", [](Figures& f) { f.core.window_width_um += 2000; }},
};

Figures built_in_figures() {
    design::Design design;
    design::set_default_design(design);
    const design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
    const calc::Results results = calc::calculate(design, setup, calc::italian_mains_hz);
    return workshop_figures(design, results, automatic_pick(design, results, CoreChoice{}));
}

bool same_cells(const console::Screen& a, const console::Screen& b) {
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::screen_columns; ++column) {
            if (a.cell(row, column) != b.cell(row, column)) {
                return false;
            }
        }
    }
    return true;
}

// A picture drawn again over the last one with its memory, the figures changed in any one thing
// its bands come from, shows what the picture drawn whole shows; and so does the way back.
TEST(WorkshopPicture, DrawnAgainWithItsMemoryItShowsTheWholeDrawing) {
    const Figures before = built_in_figures();
    ASSERT_TRUE(before.windings[1].in_fit());
    const auto whole = [](const Figures& figures) {
        auto console =
            std::make_unique<console::Console>(std::make_unique<console::HeadlessTerminal>());
        draw_window_picture(*console, figures, 1, 1, picture_rows, picture_columns);
        return console;
    };
    for (const PictureChange& c : picture_changes) {
        SCOPED_TRACE(c.what);
        const Figures after = [&] {
            Figures changed = before;
            c.change(changed);
            return changed;
        }();
        ASSERT_FALSE(same_cells(whole(before)->screen(), whole(after)->screen()))
            << "the change shows in the picture";
        console::Console console{std::make_unique<console::HeadlessTerminal>()};
        PictureMemory shown;
        for (const Figures* figures : {&before, &after, &after, &before}) {
            draw_window_picture(console, *figures, 1, 1, picture_rows, picture_columns, &shown);
            EXPECT_TRUE(same_cells(console.screen(), whole(*figures)->screen()));
        }
    }
}

// A winding's colour stands behind a half block, and is neither the labels' green, the figures'
// cyan, the free space's black nor the insulation's grey; the roles that lie side by side in
// the usual sets differ.
TEST(WorkshopPicture, WindingColoursStandApartFromTheScreensOwn) {
    for (const Role role : {Role::primary, Role::bt1, Role::bt2, Role::bt3, Role::at4, Role::at5,
                            Role::primary_section, Role::joined_ht}) {
        const int colour = look_of(role).colour;
        SCOPED_TRACE(look_of(role).short_name);
        EXPECT_LT(colour, 8);
        for (const int taken : {black, green, cyan, light_grey}) {
            EXPECT_NE(colour, taken);
        }
    }
    const Role neighbours[][2] = {
        {Role::primary, Role::at4}, {Role::at4, Role::at5},
        {Role::at5, Role::bt1},     {Role::bt1, Role::bt2},
        {Role::bt2, Role::bt3},     {Role::joined_ht, Role::bt1},
        {Role::primary, Role::bt1}, {Role::primary_section, Role::joined_ht},
    };
    for (const auto& pair : neighbours) {
        EXPECT_NE(look_of(pair[0]).colour, look_of(pair[1]).colour)
            << look_of(pair[0]).short_name << " and " << look_of(pair[1]).short_name;
    }
}

}  // namespace
}  // namespace trasfo::workshop
