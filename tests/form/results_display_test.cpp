#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc.h"
#include "console/headless_terminal.h"
#include "form/form.h"
#include "support/design_state.h"
#include "support/screen_picture.h"

namespace trasfo::form {
namespace {

using calc::calculate;
using calc::italian_mains_hz;

using console::Colours;
using testing::colour_map;
using testing::colours_at;
using testing::screen_text;
using testing::text_at;

constexpr char blank = '~';  // what the screen holds before the results are written

// The built-in radio set: 220 V primary, 10000 gauss, secondaries of 4 V 0.7 A, 6.3 V 2.2 A,
// an empty one and two of 320 V 35 mA.
design::Design radio_set() {
    design::Design design;
    design.values = {220, 10000, 4,   0.7f,   2, 6.3f, 2.2f,   2, 0,
                     0,   2,     320, 0.035f, 3, 320,  0.035f, 3};
    design.name = "ULTIMO";
    return design;
}

class CalculationOnScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int row = 1; row <= console::screen_rows; ++row) {
            console.move_cursor(row, 1);
            console.print_text(std::string(console::screen_columns, blank), console::LineEnd::no);
        }
    }
    void calculate_and_show() {
        form::show_results(console, design, calculate(design, setup, italian_mains_hz));
    }
    const console::Screen& screen() const { return console.screen(); }

    console::Console console{std::make_unique<console::HeadlessTerminal>()};
    design::Design design = radio_set();
    design::SetupParameters setup{80, 1.35f, 4.5f, 1.3f};
};

const testing::ColourLegend legend = {
    {'.', {console::colour::light_grey, console::colour::black}},
    {'c', {console::colour::cyan, console::colour::black}},
    {'g', {console::colour::light_green, console::colour::black}},
    {'r', {console::colour::light_red, console::colour::black}},
    {'l', {console::colour::light_cyan, console::colour::black}},
    {'w', {console::colour::bright_white, console::colour::blue}},
};

struct Written {
    int row;
    int column;
    std::string text;
    char colour;  // a letter of the legend
};

TEST_F(CalculationOnScreen, WritesEveryFigureOfTheRadioSetAndNothingElse) {
    const std::vector<Written> figures = {
        {22, 26, " 39.1", 'c'},    {22, 55, "20", 'c'},     {22, 59, " 46.9", 'c'},
        {1, 70, " 7.68108 ", 'g'}, {22, 64, "    ", 'g'},   {23, 59, "  9.2", 'g'},
        {3, 59, " 1072", 'c'},     {23, 26, " 4.874", 'c'}, {7, 59, " 20.4", 'c'},
        {10, 59, " 32.1", 'c'},    {13, 59, "  0.0", 'c'},  {16, 59, " 1630", 'c'},
        {19, 59, " 1630", 'c'},    {4, 26, "0.213", 'c'},   {4, 59, "0.380", 'c'},
        {5, 59, "0.410", 'c'},     {8, 59, "0.700", 'c'},   {9, 59, "0.748", 'c'},
        {11, 59, "1.200", 'c'},    {12, 59, "1.262", 'c'},  {14, 59, "0.000", 'c'},
        {15, 59, "0.000", 'c'},    {17, 59, "0.150", 'c'},  {18, 59, "0.170", 'c'},
        {20, 59, "0.150", 'c'},    {21, 59, "0.170", 'c'},  {24, 27, "  3.4", 'w'},
        {24, 59, "  9.1", 'w'},
    };
    std::vector<std::string> text(console::screen_rows,
                                  std::string(console::screen_columns, blank));
    std::vector<std::string> colours(console::screen_rows,
                                     std::string(console::screen_columns, '.'));
    for (const auto& f : figures) {
        const auto at = static_cast<std::size_t>(f.column - 1);
        text[static_cast<std::size_t>(f.row - 1)].replace(at, f.text.size(), f.text);
        colours[static_cast<std::size_t>(f.row - 1)].replace(at, f.text.size(), f.text.size(),
                                                             f.colour);
    }
    std::string expected_text, expected_colours;
    for (int row = 0; row < console::screen_rows; ++row) {
        expected_text += text[static_cast<std::size_t>(row)] + '\n';
        expected_colours += colours[static_cast<std::size_t>(row)] + '\n';
    }

    calculate_and_show();

    EXPECT_EQ(screen_text(screen()), expected_text);
    EXPECT_EQ(colour_map(screen(), legend), expected_colours);
    EXPECT_EQ(screen().colours(), (Colours{console::colour::bright_white, console::colour::blue}));
}

TEST_F(CalculationOnScreen, MarksExtraWattsAndShowsTheCoreInLightCyan) {
    design.extra_watts = 0.5f;
    calculate_and_show();

    EXPECT_EQ(text_at(screen(), 22, 55, 2), "22");
    EXPECT_EQ(text_at(screen(), 22, 59, 9), " 47.5~WC~");  // the form's brackets stay
    EXPECT_EQ(colours_at(screen(), 22, 65), (Colours{console::colour::light_red, 0}));
    EXPECT_EQ(colours_at(screen(), 22, 66), (Colours{console::colour::light_red, 0}));
    EXPECT_EQ(text_at(screen(), 23, 59, 5), "  9.3");
    EXPECT_EQ(colours_at(screen(), 23, 59), (Colours{console::colour::light_cyan, 0}));
    EXPECT_EQ(colours_at(screen(), 23, 63), (Colours{console::colour::light_cyan, 0}));
}

TEST_F(CalculationOnScreen, AnOverflowingWireOnlyFillPushesTheExpectedFillRight) {
    struct FillCase {
        float flux_density;
        std::string wire_only_fill;
        int expected_fill_column;
        std::string expected_fill;
    };
    const FillCase cases[] = {
        {100, "336.9", 59, "909.7"}, {10, "%3369.4", 61, "%9097.3"},  // two characters too many
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flux_density);
        SetUp();
        design.value(2) = c.flux_density;
        calculate_and_show();

        const int gap_start = 27 + static_cast<int>(c.wire_only_fill.size());
        EXPECT_EQ(text_at(screen(), 24, 27, gap_start - 27), c.wire_only_fill);
        EXPECT_EQ(text_at(screen(), 24, gap_start, c.expected_fill_column - gap_start),
                  std::string(static_cast<std::size_t>(c.expected_fill_column - gap_start), blank));
        EXPECT_EQ(text_at(screen(), 24, c.expected_fill_column,
                          static_cast<int>(c.expected_fill.size()) + 1),
                  c.expected_fill + blank);
        EXPECT_EQ(colours_at(screen(), 24, c.expected_fill_column),
                  (Colours{console::colour::bright_white, console::colour::blue}));
    }
}

// Where each figure stands and how wide its field is.
struct Figure {
    std::string_view name;
    int row;
    int column;
    int width;
};
const Figure figures[] = {
    {"delivered", 22, 26, 5},      {"margin", 22, 55, 2},         {"consumed", 22, 59, 5},
    {"indicator", 1, 70, 8},       {"core", 23, 59, 5},           {"primary turns", 3, 59, 5},
    {"turns per volt", 23, 26, 6}, {"turns 1", 7, 59, 5},         {"turns 2", 10, 59, 5},
    {"turns 3", 13, 59, 5},        {"turns 4", 16, 59, 5},        {"turns 5", 19, 59, 5},
    {"primary current", 4, 26, 5}, {"primary bare", 4, 59, 5},    {"primary enamelled", 5, 59, 5},
    {"bare 1", 8, 59, 5},          {"enamelled 1", 9, 59, 5},     {"bare 2", 11, 59, 5},
    {"enamelled 2", 12, 59, 5},    {"bare 3", 14, 59, 5},         {"enamelled 3", 15, 59, 5},
    {"bare 4", 17, 59, 5},         {"enamelled 4", 18, 59, 5},    {"bare 5", 20, 59, 5},
    {"enamelled 5", 21, 59, 5},    {"wire-only fill", 24, 27, 5}, {"expected fill", 24, 59, 5},
};

std::string dashes(const Figure& figure) {
    // The indicator is a plain number: a sign position, then the dashes.
    if (figure.name == "indicator") {
        return " -------";
    }
    return std::string(static_cast<std::size_t>(figure.width), '-');
}

struct FaultCase {
    std::string_view what;
    std::function<void(design::Design&, design::SetupParameters&)> change;
    std::set<std::string_view> dashed;
};

const std::set<std::string_view> all_turns = {"turns per volt", "primary turns",  "turns 1",
                                              "turns 2",        "turns 3",        "turns 4",
                                              "turns 5",        "wire-only fill", "expected fill"};

TEST_F(CalculationOnScreen, FiguresThatCannotBeComputedShowDashesAndNothingElseDoes) {
    const FaultCase cases[] = {
        {"all secondaries cleared",
         [](design::Design& d, design::SetupParameters&) {
             for (int j = 1; j <= design::secondary_count; ++j) {
                 d.value(design::Design::voltage_field(j)) = 0;
                 d.value(design::Design::current_field(j)) = 0;
             }
         },
         [] {
             auto dashed = all_turns;
             dashed.insert("margin");
             return dashed;
         }()},
        {"a primary voltage of 0",
         [](design::Design& d, design::SetupParameters&) { d.value(1) = 0; },
         {"primary current", "primary bare", "primary enamelled", "wire-only fill",
          "expected fill"}},
        {"a current density of 0",
         [](design::Design& d, design::SetupParameters&) {
             d.value(design::Design::density_field(2)) = 0;
         },
         {"bare 2", "enamelled 2", "wire-only fill", "expected fill"}},
        {"a section index of 0",
         [](design::Design&, design::SetupParameters& s) { s.section_index = 0; }, all_turns},
        {"an efficiency beyond 200 %",  // square roots of negative powers
         [](design::Design&, design::SetupParameters& s) { s.efficiency = 250; },
         [] {
             auto dashed = all_turns;
             dashed.insert({"core", "primary bare", "primary enamelled"});
             return dashed;
         }()},
        {"a winding power beyond the largest float",
         [](design::Design& d, design::SetupParameters&) {
             d.value(design::Design::voltage_field(1)) = 3e38f;
             d.value(design::Design::current_field(1)) = 2;
         },
         [] {
             auto dashed = all_turns;  // no turns on a core of no figure
             dashed.insert({"delivered", "margin", "consumed", "indicator", "core",
                            "primary current", "primary bare", "primary enamelled"});
             return dashed;
         }()},
        {"a consumed power beyond the indicator's curve",
         [](design::Design& d, design::SetupParameters&) {
             d.value(design::Design::voltage_field(1)) = 100000;
             d.value(design::Design::current_field(1)) = 100000;
         },
         {"indicator"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        design = radio_set();
        setup = {80, 1.35f, 4.5f, 1.3f};
        c.change(design, setup);
        calculate_and_show();

        for (const auto& figure : figures) {
            SCOPED_TRACE(figure.name);
            const std::string shown = text_at(screen(), figure.row, figure.column,
                                              static_cast<int>(dashes(figure).size()));
            if (c.dashed.contains(figure.name)) {
                EXPECT_EQ(shown, dashes(figure));
            } else {
                EXPECT_NE(shown, dashes(figure));
                EXPECT_EQ(shown.find("--"), std::string::npos);
            }
        }
    }
}

// The calculation of one pass as the main loop makes it: into the results, then on the form.
void design_calculation(testing::DesignState& app) {
    app.results = calculate(app.design, app.active_copy, italian_mains_hz);
    show_results(app.console, app.design, app.results);
}

TEST(DesignCalculation, AClearedThirdSecondaryShowsNoWireOfAnEarlierDesign) {
    console::Console console{std::make_unique<console::HeadlessTerminal>()};
    testing::DesignState app{console};
    app.design = radio_set();
    app.active_copy = {80, 1.35f, 4.5f, 1.3f};
    app.design.value(design::Design::voltage_field(3)) = 12;
    app.design.value(design::Design::current_field(3)) = 1;
    design_calculation(app);
    ASSERT_EQ(text_at(console.screen(), 14, 59, 5), "0.800");

    app.design.value(design::Design::voltage_field(3)) = 0;
    app.design.value(design::Design::current_field(3)) = 0;
    design_calculation(app);

    EXPECT_EQ(app.results.secondary_wires[2].bare, 0);
    EXPECT_EQ(app.results.secondary_wires[2].enamelled, 0);
    EXPECT_EQ(text_at(console.screen(), 14, 59, 5), "0.000");
    EXPECT_EQ(text_at(console.screen(), 15, 59, 5), "0.000");
}

}  // namespace
}  // namespace trasfo::form
