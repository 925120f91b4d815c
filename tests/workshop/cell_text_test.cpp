#include "workshop/cell_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace trasfo::workshop {
namespace {

TEST(CellFigure, FewerDecimalsThenTheMark) {
    struct Case {
        std::string_view field;
        float value;
        std::string_view text;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    constexpr Case cases[] = {
        {"##.##", 12.25f, "12.25"},  {"##.##", 123.4f, "123.4"},
        {"##.##", 1234.4f, " 1234"}, {"##.##", 123456.0f, "*****"},
        {"##.##", -5.5f, "-5.50"},   {"##.##", -12.5f, "-12.5"},
        {"##.##", nan, "-----"},     {"##.##", -infinity, "-----"},
        {"##.#", -11.8f, " -12"},  // a drop of 11.8 %
        {"###.#", -11.8f, "-11.8"},  {"####", 9999.0f, "9999"},
        {"####", 12345.0f, "****"},  {"####", -999.0f, "-999"},
        {"####", -1000.0f, "****"},  {"#.###", 12.5f, "12.50"},
        {"#.###", 0.45f, "0.450"},   {"###.#", 1e30f, "*****"},
        {"###.#", -1e-30f, " -0.0"},  // as the form shows it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        EXPECT_EQ(cell_figure(c.field, c.value).view(), c.text);
    }
}

// Whatever a design file or a key brings, the figure is exactly its cell's width and never
// carries the overflow sign of the form's fields.
TEST(CellFigure, AlwaysTheCellsWidthAndNeverAPercentSign) {
    constexpr std::string_view fields[] = {"#",      "##",     "###",      "#####",
                                           "#.##",   "##.##",  "###.#",    "#.###",
                                           "##.###", "####.#", "#######.#"};
    constexpr float values[] = {0.0f,
                                -0.0f,
                                0.004f,
                                0.5f,
                                9.95f,
                                99.95f,
                                999.95f,
                                -0.5f,
                                -9.96f,
                                -99999.0f,
                                1e7f,
                                -1e7f,
                                3.4e38f,
                                -3.4e38f,
                                1e-45f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()};
    for (std::string_view field : fields) {
        for (float value : values) {
            SCOPED_TRACE(testing::Message() << field << " " << value);
            const CellText text = cell_figure(field, value);
            EXPECT_EQ(text.view().size(), field.size());
            EXPECT_EQ(text.view().find('%'), std::string_view::npos);
        }
    }
}

// A format of the program's own has its figure's text and write worked out for its field: it
// puts the text its field gives through the way for any field, where it is told, in the
// colours it is told; and so does a format made while the program runs.
TEST(CellFigure, AFormatsOwnWritePutsWhatItsFieldWrites) {
    static const FieldFormat made_while_running = field_format("##.##");
    const FieldFormat* const formats[] = {
        &cell<"#">,      &cell<"###">,    &cell<" ###">,   &cell<"####">,       &cell<"#####">,
        &cell<" #####">, &cell<"######">, &cell<"#.##">,   &cell<"##.#">,       &cell<" ##.#">,
        &cell<"##.##">,  &cell<" ##.##">, &cell<"###.#">,  &cell<" ###.#">,     &cell<"#.###">,
        &cell<" #.###">, &cell<"####.#">, &cell<"P ### ">, &made_while_running,
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    std::vector<float> values = {0.0f,   -0.0f,   0.005f, 0.0049999f, 0.125f,   2.675f,
                                 9.995f, 99.95f,  999.5f, -0.004f,    -9.96f,   1e7f,
                                 -1e7f,  3.4e38f, 1e-45f, nan,        -infinity};
    for (int step = -3000; step <= 3000; ++step) {
        values.push_back(static_cast<float>(step) * 0.0371f);
        values.push_back(static_cast<float>(step) * 13.7f);
    }
    constexpr int row = 3, column = 61;  // across the screen's record of columns 64 and 65
    constexpr console::Colours colours{console::colour::cyan, console::colour::blue};
    console::Screen by_format, by_field;
    // Around the largest value that fits each field, with its sign and without, where the
    // rounding goes over the edge or stays within it.
    const auto near_the_edges = [&values](const console::NumericField& field) {
        std::vector<float> near = values;
        const int places = field.integer_positions + field.decimals;
        for (const int fitting : {places, places - 1}) {
            const double edge = (std::pow(10.0, fitting) - 0.5) / std::pow(10.0, field.decimals);
            float value = std::nextafter(std::nextafter(static_cast<float>(edge), 0.0f), 0.0f);
            for (int step = 0; step < 5; ++step, value = std::nextafter(value, infinity)) {
                near.push_back(value);
                near.push_back(-value);
            }
        }
        return near;
    };
    for (const FieldFormat* format : formats) {
        for (const float value : near_the_edges(format->field)) {
            SCOPED_TRACE(testing::Message() << format->field.integer_positions << "."
                                            << format->field.decimals << " " << value);
            put_figure(*format, by_format, row, column, colours, value);
            by_field.put_characters_at(row, column, colours,
                                       cell_figure(format->field, value).view());
            ASSERT_TRUE(std::ranges::equal(by_format.row(row), by_field.row(row)));
        }
    }
}

}  // namespace
}  // namespace trasfo::workshop
